// The help and info screens: the help menu, the author page, the more-apps page and the
// books page.
#pragma once
#include <memory>

#include "app/frame/screen.h"

namespace lv::app {

std::unique_ptr<Scene> makeHelp(AppContext& ctx);
std::unique_ptr<Scene> makeAutor(AppContext& ctx);
std::unique_ptr<Scene> makeWeitereapps(AppContext& ctx);
// Laid out from ctx.buecher when set, otherwise from the books the app ships.
std::unique_ptr<Scene> makeMultitext(AppContext& ctx);

}  // namespace lv::app
