// The journal's screens: the month calendar, the session added by hand and the journal's
// settings.
#pragma once
#include <memory>

#include "app/frame/screen.h"

namespace lv::app {

std::unique_ptr<Scene> makeJournal(AppContext& ctx);
std::unique_ptr<Scene> makeJournalnachtrag(AppContext& ctx);
std::unique_ptr<Scene> makeJournaleinstellungen(AppContext& ctx);

}  // namespace lv::app
