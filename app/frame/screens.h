// The screen registry: every screen name with the factory that builds it.
#pragma once
#include "app/core/context.h"

namespace lv::app {

void registerScreens(AppContext& ctx);

}  // namespace lv::app
