// The desktop app: the SDL window around the engine, run by the shared frame loop.
#pragma once
#include <functional>
#include <memory>

#include "platform/sdl/desktop_options.h"

namespace lv {
class Engine;
}

namespace lv::sdl {

// Builds and starts the app on the engine; the object returned lives as long as the loop.
// Only main knows the app: the platform runs whatever it is handed.
using AppFactory = std::function<std::shared_ptr<void>(Engine&)>;

// Runs the app until its window closes or it quits, then ends the process with its exit code
// as soon as what the quit must keep is written. Returns only when no window could be opened.
int runDesktop(const DesktopOptions& options, const AppFactory& startApp);

}  // namespace lv::sdl
