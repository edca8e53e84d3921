#include "platform/sim/sim_loop.h"

#include <algorithm>

#include "platform/common/frame_loop.h"

namespace lv::sim {

bool runUntil(SimClock& clock, SimAudio& audio, Engine* engine, Millis target) {
  int stalls = 0;
  for (;;) {
    // The same earliest wake as the windowed loop's, without frames: nothing is drawn here.
    WakeTime wake;
    if (engine) wake.at(engine->nextDeadline());
    wake.at(audio.nextEnd());
    const std::optional<Millis> next = wake.when();
    if (!next || *next > target) break;
    Millis at = std::max(*next, clock.now());
    clock.advanceTo(at);
    for (auto& cb : audio.endDue(at)) {
      if (engine)
        engine->dispatch(cb);
      else
        cb();
    }
    if (engine) engine->update();
    // Something due that update() cannot consume would hold virtual time for ever.
    bool stuck = engine && engine->nextDeadline() && *engine->nextDeadline() <= at &&
                 !(audio.nextEnd() && *audio.nextEnd() <= at);
    stalls = stuck ? stalls + 1 : 0;
    if (stalls > 1000) return false;
  }
  clock.advanceTo(target);
  if (engine) engine->update();
  return true;
}

}  // namespace lv::sim
