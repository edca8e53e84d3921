// The app in a browser page: the SDL canvas filling the viewport, the page's services, and an
// event loop that yields to the page between events and draws only when something changed.
#pragma once
#include "platform/sdl/desktop_app.h"

namespace lv::web {

// Runs as long as the page shows the app (a quit leaves the page); returns the exit code.
int runWeb(const sdl::AppFactory& startApp);

}  // namespace lv::web
