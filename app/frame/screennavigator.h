// screenNavigator: named screens, their back targets, the hardware back key and the
// current-screen query. There is no history: back targets are fixed per screen.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/appstate.h"
#include "engine/engine.h"

namespace lv::app {

// The app's transitions by kind of move.
namespace moves {
inline Transition deeper() { return Transition::slideLeft(100); }
inline Transition back() { return Transition::slideRight(100); }
inline Transition toMeditation() { return Transition::crossFade(300); }
inline Transition introToSession() { return Transition::crossFade(200); }
inline Transition cancelSession() { return Transition::crossFade(300); }
}  // namespace moves

class ScreenNavigator {
 public:
  using Factory = std::function<std::unique_ptr<Scene>()>;
  ScreenNavigator(Engine& engine, AppState& state);

  // The seventeen screens of the app.
  static const std::vector<std::string>& screenNames();
  // The hardware back key's target of a screen, or nothing (the start screen).
  static std::optional<std::string> returnTo(const std::string& screen, const AppState& state);

  // Every screen is built afresh on entry and torn down when left; no back target yet.
  void configure();
  void registerScreen(const std::string& name, Factory factory);
  // Asks for a screen by name; carried out when the current handler has returned.
  void gotoScreen(const std::string& name, Transition t);
  // The screen most recently switched to.
  const std::string& current() const { return engine_.scenes().currentName(); }
  const std::optional<std::string>& backTarget() const { return backTarget_; }
  void installBackKeyHandler();
  // The back key acts on release only; everything else is left to the platform.
  bool handleKey(const KeyEvent& e);

 private:
  Engine& engine_;
  AppState& state_;
  std::optional<std::string> backTarget_;
};

}  // namespace lv::app
