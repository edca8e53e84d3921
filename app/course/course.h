// The course screens: the start screen, the lesson of the day, the meditation session, the
// spoken introduction and the archive.
#pragma once
#include <memory>

#include "app/frame/screen.h"

namespace lv::app {

std::unique_ptr<Scene> makeMenu(AppContext& ctx);
std::unique_ptr<Scene> makeMeditation(AppContext& ctx);
std::unique_ptr<Scene> makeMeditationstart(AppContext& ctx);
std::unique_ptr<Scene> makeEinleitungstart(AppContext& ctx);
std::unique_ptr<Scene> makeArchiv(AppContext& ctx);

}  // namespace lv::app
