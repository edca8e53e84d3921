// Start-up: runs once per process start, before any screen exists, and enters "menu".
#pragma once
#include "app/core/context.h"

namespace lv::app {

void startUp(AppContext& ctx);
// Steps 5 to 10 of start-up: the box's values into the appState, defaults filled in, the
// course day advanced and the archive bounded. Run again once an unread file has been read.
void readSettings(AppContext& ctx);

// Body-text colour components.
inline constexpr float kBodyRed = 0.38f, kBodyGreen = 0.31f, kBodyBlue = 0.14f;

}  // namespace lv::app
