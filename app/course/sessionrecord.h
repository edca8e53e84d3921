// The running session's record: while a session runs, the store holds what it was (its start,
// plan and gongs) and the last instant it was known alive, so that a session whose process or
// page dies before its end is credited at the next start, once, as its cancel button would
// have credited it then.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "app/journal/journalmodel.h"

namespace lv::app {

struct AppContext;

// The record lives in a box of its own, so the settings box keeps its keys.
namespace sessionKeys {
inline constexpr const char* box = "session";
inline constexpr const char* start = "start";    // UTC seconds of the start; 0: none running
inline constexpr const char* alive = "alive";    // UTC seconds when it was last known running
inline constexpr const char* local = "local";    // the start's local time, as civil seconds
inline constexpr const char* offset = "offset";  // that local time's offset from UTC, minutes
inline constexpr const char* planned = "planned";
inline constexpr const char* gongs = "gongs";
inline constexpr const char* gong = "gong";
inline constexpr const char* music = "music";  // the piece, or "" without music
inline constexpr const char* introduction = "introduction";
}  // namespace sessionKeys

// How often a running session says it is alive. Saved at every 30 s of the session, the last
// instant a killed session is known to have run credits what its cancel would have credited
// at the kill: the minutes are rounded to the nearest one, so only the half minutes count.
inline constexpr Millis kAliveIntervalMs = 30000;

// What a session is, as its journal row needs it.
struct RunningSession {
  std::int64_t startUtc = 0;
  SessionStart start;
  int planned = 5;
  int gongs = 1;
  std::string gong = "1";
  std::string music;  // empty: no music
  bool introduction = false;
};

// The session that begins now with the appState's choices; its record is saved at once.
RunningSession beginSession(AppContext& ctx, int planned, int gongs);
// The session is still running now: saved, so that a kill keeps it.
void keepAlive(AppContext& ctx);
// The minutes a session credits when it ends after `seconds` of its wall-clock time without
// reaching its end: rounded to the nearest minute, never fewer than none nor more than planned.
int elapsedCredit(std::int64_t seconds, int planned);
// Adds the minutes to the total and the session's row to the journal (none for 0 minutes), and
// ends the record; the caller's next save writes all three together, so nothing is credited
// twice. ending: "end", "cancel" or "interrupted".
void creditSession(AppContext& ctx, const RunningSession& s, int minutes, const char* ending);
// Ends the record without crediting (the back key); saved by the caller's next save.
void endSession(AppContext& ctx);
// At start-up: a record that no app ended is a session whose process died; it is credited up
// to its last instant alive, with the ending "interrupted", and ended. Returns the minutes
// credited (0 within its first half minute), nothing when there was no such record; the
// caller saves.
std::optional<int> creditInterruptedSession(AppContext& ctx);

}  // namespace lv::app
