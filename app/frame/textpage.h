// The text pages "helpscreens" and "zwischentext": a header bar titled helpUeberschrift over
// the text of the file helpDatei.
#pragma once
#include <memory>

#include "app/frame/screen.h"

namespace lv::app {

std::unique_ptr<Scene> makeHelpscreens(AppContext& ctx);
std::unique_ptr<Scene> makeZwischentext(AppContext& ctx);

}  // namespace lv::app
