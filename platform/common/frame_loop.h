// The main loop every windowed platform runs around the engine: wait until the earliest of the
// next event, the next timer and the next visible change; hand what came to the engine; draw
// when something visibly changed, at most once a frame interval and never while the window
// cannot be seen. A platform supplies only how it waits and what its window does.
#pragma once
#include <optional>

#include "engine/engine.h"

namespace lv {

// The earliest of the moments a wait has to end at; none: wait for an event alone.
class WakeTime {
 public:
  void at(Millis when) {
    if (!when_ || when < *when_) when_ = when;
  }
  void at(std::optional<Millis> when) {
    if (when) at(*when);
  }
  std::optional<Millis> when() const { return when_; }

 private:
  std::optional<Millis> when_;
};

// Milliseconds from `now` until `until`, for a wait call: 0 when it has passed, -1 for none.
int waitMillis(std::optional<Millis> until, Millis now);

// What a platform does for the loop. Its calls come in this order on every pass: afterUpdate,
// hidden, drawFrame (only when a frame is due), addWakeTimes, wait.
class LoopPlatform {
 public:
  virtual ~LoopPlatform() = default;
  // After each engine update: the platform's own requests (a quit, the back gesture, a resized
  // viewport). False ends the loop.
  virtual bool afterUpdate() = 0;
  // Whether the window cannot be seen (hidden, minimized, the page in the background).
  virtual bool hidden() = 0;
  // Draws the engine's frame into the window and shows it. False ends the loop (this was the
  // frame the run was for: a screenshot, a start-up timing).
  virtual bool drawFrame() = 0;
  // Moments of the platform's own the wait must end at (a sound poll, a benchmark's report).
  virtual void addWakeTimes(WakeTime& wake) { (void)wake; }
  // Waits until an event arrives or the clock reaches `until` (none: until an event), then hands
  // every event that came to the engine.
  virtual void wait(std::optional<Millis> until) = 0;
};

class FrameLoop {
 public:
  // A visible change waits at least this long after the frame before, so a burst of events
  // costs one frame, not one each.
  static constexpr Millis kFrameMs = 16;

  explicit FrameLoop(Engine& engine) : engine_(engine) {}

  // The naive loop a benchmark compares with: a frame every frame interval, changed or not.
  void setRedrawEveryFrame(bool on) { redrawEveryFrame_ = on; }
  // The window's content has to be drawn again although the engine's has not changed (it was
  // resized, exposed, raised; its renderer was reset).
  void markWindowDirty() { windowDirty_ = true; }

  // Runs until the platform ends it.
  void run(LoopPlatform& platform);

 private:
  bool frameWanted() const;

  Engine& engine_;
  bool redrawEveryFrame_ = false;
  bool windowDirty_ = true;
  bool hidden_ = false;
  Millis lastFrame_ = -kFrameMs;
};

}  // namespace lv
