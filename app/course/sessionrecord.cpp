#include "app/course/sessionrecord.h"

#include <algorithm>
#include <cmath>

#include "app/core/context.h"
#include "app/journal/journalstore.h"

namespace lv::app {

namespace {

KeyValueBox& recordBox(AppContext& ctx) { return ctx.services.store.box(sessionKeys::box); }

std::optional<double> numberIn(const KeyValueBox& box, const char* key) {
  auto v = box.get(key);
  if (!v) return std::nullopt;
  return numericValue(*v);
}

std::string textIn(const KeyValueBox& box, const char* key) {
  auto v = box.get(key);
  return v ? decimalText(*v) : "";
}

void writeWhole(KeyValueBox& box, const char* key, std::int64_t v) {
  box.set(key, StoreValue{static_cast<double>(v)});
}

// The record as a start-up finds it; nothing when none runs or it cannot be a session's.
std::optional<RunningSession> readRecord(const KeyValueBox& box) {
  auto start = numberIn(box, sessionKeys::start);
  if (!start || *start <= 0) return std::nullopt;
  RunningSession s;
  s.startUtc = static_cast<std::int64_t>(*start);
  s.planned =
      static_cast<int>(std::clamp(numberIn(box, sessionKeys::planned).value_or(0), 0.0, 120.0));
  s.gongs = static_cast<int>(std::clamp(numberIn(box, sessionKeys::gongs).value_or(0), 0.0, 120.0));
  s.gong = textIn(box, sessionKeys::gong);
  s.music = textIn(box, sessionKeys::music);
  s.introduction = numberIn(box, sessionKeys::introduction).value_or(0) == 1;
  const double offset =
      std::clamp(numberIn(box, sessionKeys::offset).value_or(0), -14 * 60.0, 14 * 60.0);
  s.start.utcOffsetMinutes = static_cast<int>(offset);
  // Without its local time the start instant in its own zone is the best guess.
  const double local = numberIn(box, sessionKeys::local).value_or(*start + offset * 60);
  s.start.local = civilTime(static_cast<std::int64_t>(local));
  return s;
}

}  // namespace

RunningSession beginSession(AppContext& ctx, int planned, int gongs) {
  const AppState& st = ctx.state;
  RunningSession s;
  s.startUtc = ctx.services.clock.wallSeconds();
  s.start = sessionStart(ctx.services.clock);
  s.planned = planned;
  s.gongs = gongs;
  s.gong = decimalText(st.gong.value_or(StoreValue(1.0)));
  if (st.spielMusik.value_or(0) == 1) s.music = decimalText(st.musik.value_or(StoreValue(1.0)));
  // The lesson screen's rule for whether the introduction came first.
  s.introduction = st.einleitungen.value_or(0) == 1 && st.language == "de_DE";

  KeyValueBox& box = recordBox(ctx);
  writeWhole(box, sessionKeys::start, s.startUtc);
  writeWhole(box, sessionKeys::alive, s.startUtc);
  writeWhole(box, sessionKeys::local, civilSeconds(s.start.local));
  writeWhole(box, sessionKeys::offset, s.start.utcOffsetMinutes);
  writeWhole(box, sessionKeys::planned, planned);
  writeWhole(box, sessionKeys::gongs, gongs);
  box.set(sessionKeys::gong, StoreValue{s.gong});
  box.set(sessionKeys::music, StoreValue{s.music});
  writeWhole(box, sessionKeys::introduction, s.introduction ? 1 : 0);
  ctx.box.save();
  return s;
}

void keepAlive(AppContext& ctx) {
  writeWhole(recordBox(ctx), sessionKeys::alive, ctx.services.clock.wallSeconds());
  ctx.box.save();
}

int elapsedCredit(std::int64_t seconds, int planned) {
  // A clock set back or forward meanwhile neither lowers the total nor inflates it.
  const long long rounded = std::llround(static_cast<double>(seconds) / 60.0);
  return static_cast<int>(std::clamp<long long>(rounded, 0, planned));
}

void creditSession(AppContext& ctx, const RunningSession& s, int minutes, const char* ending) {
  // Added to the total as the file holds it, so another writer's minutes stay.
  ctx.box.addMinutes(minutes);
  if (minutes > 0) {
    JournalEntry e;
    e.start = s.start.local;
    e.utcOffsetMinutes = s.start.utcOffsetMinutes;
    e.plannedMinutes = s.planned;
    e.creditedMinutes = minutes;
    e.gongs = s.gongs;
    e.gong = s.gong;
    e.music = s.music;
    e.introduction = s.introduction;
    e.ending = ending;
    // A row with the same start (a clock set back onto an earlier session) is not kept twice.
    ctx.journal.add(e);
  }
  endSession(ctx);
}

void endSession(AppContext& ctx) {
  KeyValueBox& box = recordBox(ctx);
  if (numberIn(box, sessionKeys::start).value_or(0) != 0) writeWhole(box, sessionKeys::start, 0);
}

std::optional<int> creditInterruptedSession(AppContext& ctx) {
  KeyValueBox& box = recordBox(ctx);
  auto s = readRecord(box);
  if (!s) return std::nullopt;
  // Up to the last instant it was known to run; no later instant is known.
  const auto alive = static_cast<std::int64_t>(numberIn(box, sessionKeys::alive).value_or(0));
  const int minutes = elapsedCredit(alive - s->startUtc, s->planned);
  creditSession(ctx, *s, minutes, "interrupted");
  return minutes;
}

}  // namespace lv::app
