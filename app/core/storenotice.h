// storeNotice: what went wrong with the settings file in this run, told once on the start
// screen in the screen's language, until the user taps it away.
#pragma once
#include <string>

#include "engine/services.h"

namespace lv::app {

// The notice for what is wrong now and has not been tapped away yet; empty when nothing is.
std::string storeNoticeText(const StoreTrouble& now, const StoreTrouble& dismissed,
                            const std::string& language);

}  // namespace lv::app
