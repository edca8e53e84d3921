// lumivara: the desktop app on SDL2.
#include <iostream>
#include <string>
#include <vector>

#include "app/lumivara.h"
#include "platform/sdl/desktop_app.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string message;
  bool help = false;
  auto options = lv::sdl::parseDesktopOptions(args, message, help);
  if (help) {
    std::cout << lv::sdl::kDesktopUsage;
    return 0;
  }
  if (!options) {
    std::cerr << "lumivara: " << message << "\n" << lv::sdl::kDesktopUsage;
    return 2;
  }
  return lv::sdl::runDesktop(*options, [](lv::Engine& engine) {
    auto app = std::make_shared<lv::app::Lumivara>(engine);
    app->start();
    return std::shared_ptr<void>(app);
  });
}
