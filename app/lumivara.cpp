#include "app/lumivara.h"

#include "app/core/context.h"
#include "app/core/startup.h"
#include "app/frame/screens.h"

namespace lv::app {

Lumivara::Lumivara(Engine& engine) : ctx_(std::make_unique<AppContext>(engine)) {
  registerScreens(*ctx_);
}

Lumivara::~Lumivara() = default;

void Lumivara::start() {
  startUp(*ctx_);
  // The switch to the start screen is carried out now, before any event arrives.
  ctx_->engine.scenes().flush(ctx_->engine.now());
}

AppContext& Lumivara::context() { return *ctx_; }

}  // namespace lv::app
