// screenNavigator: named screens, their back targets, the hardware back key and the
// current-screen query. There is no history: back targets are fixed per screen.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/appstate.h"
#include "app/core/navigator.h"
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

// One screen as navigation knows it: its name, how it is built and where the back key leads
// from it (nothing: the back key quits the app).
struct ScreenRoute {
  using Factory = std::function<std::unique_ptr<Scene>()>;
  using BackRule = std::function<std::optional<std::string>(const AppState&)>;
  std::string name;
  Factory factory;
  BackRule back;
};

class ScreenNavigator : public Navigator {
 public:
  ScreenNavigator(Engine& engine, const AppState& state);

  // Registers the app's screens; a name asked for later that is not among them is a
  // programming error.
  void setScreens(std::vector<ScreenRoute> routes);
  // The hardware back key's target of a screen, or nothing (the start screen).
  std::optional<std::string> returnTo(const std::string& screen) const;

  void configure() override;
  void gotoScreen(const std::string& name, Transition t) override;
  const std::string& current() const override { return engine_.scenes().currentName(); }
  void installBackKeyHandler() override;
  const std::optional<std::string>& backTarget() const { return backTarget_; }
  // The back key acts on release only; everything else is left to the platform.
  bool handleKey(const KeyEvent& e);

 private:
  Engine& engine_;
  const AppState& state_;
  std::vector<ScreenRoute> routes_;
  std::optional<std::string> backTarget_;
};

}  // namespace lv::app
