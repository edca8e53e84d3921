// The meditation app on top of the engine: start-up, shared state, screens.
#pragma once
#include <memory>

#include "engine/engine.h"

namespace lv::app {

struct AppContext;
struct AppState;
class JournalStore;
class ScreenNavigator;

class Lumivara {
 public:
  explicit Lumivara(Engine& engine);
  // Tears the screens down before the state and services they use.
  ~Lumivara();
  // Start-up: runs once per process and enters the start screen.
  void start();
  AppContext& context();
  // An orderly end (window closed, SIGTERM): the current screen's leaving moments, then a
  // save. The app shows no screen afterwards.
  void quit();
  const ScreenNavigator& navigator() const { return *nav_; }

 private:
  Engine& engine_;
  std::unique_ptr<AppState> state_;
  std::unique_ptr<ScreenNavigator> nav_;
  std::unique_ptr<JournalStore> journal_;
  std::unique_ptr<AppContext> ctx_;
};

}  // namespace lv::app
