#include "app/frame/screennavigator.h"

#include <algorithm>
#include <stdexcept>

namespace lv::app {

ScreenNavigator::ScreenNavigator(Engine& engine, const AppState& state)
    : engine_(engine), state_(state) {}

void ScreenNavigator::setScreens(std::vector<ScreenRoute> routes) {
  routes_ = std::move(routes);
  for (const auto& r : routes_) engine_.scenes().registerScene(r.name, r.factory);
}

std::optional<std::string> ScreenNavigator::returnTo(const std::string& screen) const {
  auto it = std::find_if(routes_.begin(), routes_.end(),
                         [&screen](const ScreenRoute& r) { return r.name == screen; });
  if (it == routes_.end()) throw std::logic_error("no screen named \"" + screen + "\"");
  // A route without a rule is treated like a rule that returns nothing.
  return it->back ? it->back(state_) : std::nullopt;
}

void ScreenNavigator::configure() {
  // Until a switch is reported there is no target, so the back key quits.
  backTarget_.reset();
  // The target is decided as each screen is entered, from the state at that moment.
  engine_.scenes().onSwitch([this](const std::string& name) { backTarget_ = returnTo(name); });
}

void ScreenNavigator::gotoScreen(const std::string& name, Transition t) {
  engine_.scenes().request(name, t);
}

void ScreenNavigator::installBackKeyHandler() {
  engine_.setKeyHandler([this](const KeyEvent& e) { return handleKey(e); });
}

bool ScreenNavigator::handleKey(const KeyEvent& e) {
  if (e.key == Key::Other || e.pressed) return false;
  // A screen that plays something may end it its own way; elsewhere Stop is the back key.
  if (Scene* s = engine_.scenes().current(); e.key == Key::Stop && s && s->mediaStop()) return true;
  if (backTarget_)
    gotoScreen(*backTarget_, Transition::none());
  else
    engine_.services().system.requestQuit();
  return true;
}

}  // namespace lv::app
