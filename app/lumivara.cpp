#include "app/lumivara.h"

#include "app/core/context.h"
#include "app/core/startup.h"
#include "app/frame/screennavigator.h"
#include "app/screens.h"

namespace lv::app {

Lumivara::Lumivara(Engine& engine)
    : engine_(engine),
      state_(std::make_unique<AppState>()),
      nav_(std::make_unique<ScreenNavigator>(engine, *state_)),
      ctx_(std::make_unique<AppContext>(engine, *state_, *nav_)) {
  nav_->setScreens(screenRoutes(*ctx_));
}

Lumivara::~Lumivara() {
  // Screens, their timers and the key handler refer to the context: they go first.
  engine_.reset();
}

void Lumivara::start() {
  startUp(*ctx_);
  // The switch to the start screen is carried out now, before any event arrives.
  ctx_->engine.scenes().flush(ctx_->engine.now());
}

AppContext& Lumivara::context() { return *ctx_; }

}  // namespace lv::app
