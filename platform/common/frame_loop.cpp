#include "platform/common/frame_loop.h"

#include <algorithm>
#include <climits>

namespace lv {

int waitMillis(std::optional<Millis> until, Millis now) {
  if (!until) return -1;
  return static_cast<int>(std::clamp<Millis>(*until - now, 0, INT_MAX));
}

bool FrameLoop::frameWanted() const {
  return engine_.needsRedraw() || windowDirty_ || redrawEveryFrame_;
}

void FrameLoop::run(LoopPlatform& platform) {
  for (;;) {
    engine_.update();
    if (!platform.afterUpdate()) return;

    // A hidden window draws nothing; time keeps running on timers, not on frames. Shown again,
    // it is drawn at once, as it looks at that moment.
    const bool hidden = platform.hidden();
    if (hidden != hidden_) {
      hidden_ = hidden;
      windowDirty_ = true;
    }
    if (!hidden && frameWanted() && engine_.now() >= lastFrame_ + kFrameMs) {
      // Cleared first: what the platform marks while drawing asks for the next frame.
      windowDirty_ = false;
      lastFrame_ = engine_.now();
      if (!platform.drawFrame()) return;
    }

    // Without anything due the wait lasts until the next event: a screen where nothing moves
    // costs no frames, and a ring turning slowly a frame each time it visibly moves.
    WakeTime wake;
    if (!hidden) {
      if (frameWanted()) wake.at(lastFrame_ + kFrameMs);
      if (auto frame = engine_.nextFrame()) wake.at(std::max(*frame, lastFrame_ + kFrameMs));
    }
    wake.at(engine_.nextDeadline());
    platform.addWakeTimes(wake);
    platform.wait(wake.when());
  }
}

}  // namespace lv
