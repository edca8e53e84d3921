#include "engine/timers.h"

#include <stdexcept>

namespace lv {

TimerQueue::Id TimerQueue::after(Millis now, Millis delay, std::function<void()> fn) {
  Id id = nextId_++;
  timers_.emplace(id, Timer{now, delay < 0 ? 0 : delay, 1, 0, [f = std::move(fn)](int) { f(); }});
  return id;
}

TimerQueue::Id TimerQueue::every(Millis now, Millis interval, int count, Callback fn) {
  // A repeating timer at 0 ms would be due for ever and hold the loop in one update.
  if (interval < 1 && count != 1)
    throw std::invalid_argument("a repeating timer needs an interval of at least 1 ms");
  if (count < 0) throw std::invalid_argument("a timer's count cannot be negative");
  Id id = nextId_++;
  timers_.emplace(id, Timer{now, interval, count, 0, std::move(fn)});
  return id;
}

void TimerQueue::cancel(Id id) { timers_.erase(id); }

std::optional<Millis> TimerQueue::nextDeadline() const {
  std::optional<Millis> best;
  for (const auto& [id, t] : timers_)
    if (!best || t.due() < *best) best = t.due();
  return best;
}

bool TimerQueue::fireNext(Millis now) {
  // Earliest due first; among equal deadlines, the older timer first.
  auto best = timers_.end();
  for (auto it = timers_.begin(); it != timers_.end(); ++it)
    if (best == timers_.end() || it->second.due() < best->second.due()) best = it;
  if (best == timers_.end() || best->second.due() > now) return false;
  Id id = best->first;
  Timer& t = best->second;
  int firing = ++t.fired;
  Callback fn = t.fn;  // the callback may cancel its own timer
  if (t.count > 0 && t.fired >= t.count) timers_.erase(id);
  fn(firing);
  return true;
}

}  // namespace lv
