// The course screens built so far: the start screen, the lesson of the day and the archive.
#pragma once
#include <memory>

#include "app/frame/screen.h"

namespace lv::app {

std::unique_ptr<Scene> makeMenu(AppContext& ctx);
std::unique_ptr<Scene> makeMeditation(AppContext& ctx);
std::unique_ptr<Scene> makeArchiv(AppContext& ctx);

}  // namespace lv::app
