// The desktop benchmark's instruments (--idle-report, --idle-from): frames drawn in all and from
// a moment on, the CPU the process used from that moment, its peak memory, printed as one line
// of JSON when the run ends.
#pragma once
#include <optional>
#include <ostream>
#include <string>

#include "engine/types.h"
#include "platform/common/frame_loop.h"

namespace lv::sdl {

class IdleReport {
 public:
  // reportAfterMs < 0: no report; frames are counted all the same.
  IdleReport(int reportAfterMs, int idleFromMs)
      : reportAfterMs_(reportAfterMs), idleFromMs_(idleFromMs) {}

  bool wanted() const { return reportAfterMs_ >= 0; }
  long frames() const { return frames_; }
  void frameShown(Millis now);
  // The loop wakes when the report is due and when the idle part begins, whose CPU count starts
  // at the first wake from then on.
  void addWakeTimes(WakeTime& wake, Millis now);
  // Whether the run has lasted as long as the report asked.
  bool over(Millis now) const { return wanted() && now >= reportAfterMs_; }
  void print(std::ostream& out) const;
  // Which renderer drew ("gl" or "software"), for the report to name.
  void setRenderer(std::string name) { renderer_ = std::move(name); }

 private:
  int reportAfterMs_;
  int idleFromMs_;
  long frames_ = 0, idleFrames_ = 0;
  std::optional<double> idleCpuFrom_;  // CPU seconds when the idle part began
  std::string renderer_;
};

}  // namespace lv::sdl
