// The meditation app on top of the engine: start-up, shared state, screens.
#pragma once
#include <memory>

#include "engine/engine.h"

namespace lv::app {

struct AppContext;

class Lumivara {
 public:
  explicit Lumivara(Engine& engine);
  ~Lumivara();
  // Start-up: runs once per process and enters the start screen.
  void start();
  AppContext& context();

 private:
  std::unique_ptr<AppContext> ctx_;
};

}  // namespace lv::app
