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

// The lesson's title as the archive lists it (its line of the titles file); empty when the
// file has no such line.
std::string lessonTitle(const AppContext& ctx, int day);
// The day whose lesson the lesson screen shows and the session follows: the archive's day when
// the lesson was opened from the archive, else the course day.
int lessonDay(const AppContext& ctx);

}  // namespace lv::app
