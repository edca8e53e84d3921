// The journal's screens: the month calendar and the session added by hand.
#pragma once
#include <memory>

#include "app/frame/screen.h"

namespace lv::app {

std::unique_ptr<Scene> makeJournal(AppContext& ctx);
std::unique_ptr<Scene> makeJournalnachtrag(AppContext& ctx);

}  // namespace lv::app
