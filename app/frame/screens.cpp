#include "app/frame/screens.h"

#include "app/frame/standin.h"

namespace lv::app {

void registerScreens(AppContext& ctx) {
  // Screens not built yet are stand-ins that show their name and their ways on and back.
  for (const auto& name : ScreenNavigator::screenNames())
    ctx.nav.registerScreen(name, [&ctx, name] { return makeStandIn(ctx, name); });
}

}  // namespace lv::app
