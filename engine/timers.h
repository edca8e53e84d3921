// Timers on the engine clock, with absolute deadlines: the k-th firing of a repeating timer
// is due at start + k * interval, however late the previous one was delivered.
#pragma once
#include <functional>
#include <map>
#include <optional>

#include "engine/types.h"

namespace lv {

class TimerQueue {
 public:
  using Id = int;
  // fn receives the number of this firing, from 1.
  using Callback = std::function<void(int firing)>;

  Id after(Millis now, Millis delay, std::function<void()> fn);
  // count 0 repeats until cancelled. An interval below 1 ms for a repeating timer is a
  // programming error (std::invalid_argument).
  Id every(Millis now, Millis interval, int count, Callback fn);
  void cancel(Id id);
  bool pending(Id id) const { return timers_.count(id) != 0; }

  std::optional<Millis> nextDeadline() const;
  // Fires the earliest timer if it is due at or before now; false when none was due.
  bool fireNext(Millis now);

 private:
  struct Timer {
    Millis start, interval;
    int count, fired = 0;
    Callback fn;
    Millis due() const { return start + interval * (fired + 1); }
  };
  std::map<Id, Timer> timers_;
  Id nextId_ = 1;
};

}  // namespace lv
