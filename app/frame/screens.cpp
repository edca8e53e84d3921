#include "app/frame/screens.h"

#include <map>

#include "app/course/course.h"
#include "app/frame/standin.h"
#include "app/frame/textpage.h"

namespace lv::app {

void registerScreens(AppContext& ctx) {
  using Maker = std::unique_ptr<Scene> (*)(AppContext&);
  static const std::map<std::string, Maker> built = {
      {"menu", makeMenu},           {"meditation", makeMeditation},
      {"archiv", makeArchiv},       {"helpscreens", makeHelpscreens},
      {"zwischentext", makeZwischentext}};
  // Screens not built yet are stand-ins that show their name and their ways on and back.
  for (const auto& name : ScreenNavigator::screenNames()) {
    if (auto it = built.find(name); it != built.end())
      ctx.nav.registerScreen(name, [&ctx, make = it->second] { return make(ctx); });
    else
      ctx.nav.registerScreen(name, [&ctx, name] { return makeStandIn(ctx, name); });
  }
}

}  // namespace lv::app
