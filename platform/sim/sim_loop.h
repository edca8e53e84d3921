// The simulated process's event loop: what the desktop loop does between two frames, in
// virtual time and without waiting.
#pragma once
#include "engine/engine.h"
#include "platform/sim/sim_platform.h"

namespace lv::sim {

// Delivers, in time order, every timer, transition end, animation end and sound end that
// falls due up to target (sound ends as events of their own), then moves the clock there.
// engine may be null (no process running: sounds still end). Returns false when something
// stayed due that no update could consume; the clock then stops where that happened.
bool runUntil(SimClock& clock, SimAudio& audio, Engine* engine, Millis target);

}  // namespace lv::sim
