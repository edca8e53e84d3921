#include "app/frame/screennavigator.h"

#include <map>

namespace lv::app {

ScreenNavigator::ScreenNavigator(Engine& engine, AppState& state)
    : engine_(engine), state_(state) {}

const std::vector<std::string>& ScreenNavigator::screenNames() {
  static const std::vector<std::string> names = {
      "menu",    "zwischentext", "meditation", "einleitungstart", "meditationstart",
      "archiv",  "einstellungen", "einleitungen", "sound",        "musik",
      "statistik", "bewerten",   "help",       "helpscreens",     "autor",
      "weitereapps", "multitext"};
  return names;
}

std::optional<std::string> ScreenNavigator::returnTo(const std::string& screen,
                                                     const AppState& state) {
  static const std::map<std::string, std::string> fixed = {
      {"zwischentext", "menu"},        {"einleitungstart", "meditation"},
      {"meditationstart", "meditation"}, {"archiv", "menu"},
      {"einstellungen", "menu"},       {"einleitungen", "einstellungen"},
      {"sound", "einstellungen"},      {"musik", "einstellungen"},
      {"statistik", "einstellungen"},  {"bewerten", "einstellungen"},
      {"help", "menu"},                {"helpscreens", "help"},
      {"autor", "help"},               {"weitereapps", "help"},
      {"multitext", "help"}};
  if (screen == "meditation") return state.kommtVonArchiv.value_or(0) == 1 ? "archiv" : "menu";
  auto it = fixed.find(screen);
  if (it == fixed.end()) return std::nullopt;
  return it->second;
}

void ScreenNavigator::configure() {
  backTarget_.reset();
  // The target is decided as each screen is entered, from the state at that moment.
  engine_.scenes().onSwitch([this](const std::string& name) { backTarget_ = returnTo(name, state_); });
}

void ScreenNavigator::registerScreen(const std::string& name, Factory factory) {
  engine_.scenes().registerScene(name, std::move(factory));
}

void ScreenNavigator::gotoScreen(const std::string& name, Transition t) {
  engine_.scenes().request(name, t);
}

void ScreenNavigator::installBackKeyHandler() {
  engine_.setKeyHandler([this](const KeyEvent& e) { return handleKey(e); });
}

bool ScreenNavigator::handleKey(const KeyEvent& e) {
  if (e.key != Key::Back || e.pressed) return false;
  if (backTarget_)
    gotoScreen(*backTarget_, Transition::none());
  else
    engine_.services().system.requestQuit();
  return true;
}

}  // namespace lv::app
