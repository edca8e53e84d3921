/*
 * Turns journal rows into the sums and texts the journal shows. Month and week sums both take a
 * row's date from practiceDay, so a session is booked under the same day in each. Identity and
 * order rest on the UTC instant instead, which journalSlot and endsInTheFuture get from startUtc.
 * The rows are only read here, and sums use credited minutes, not planned ones.
 */
#include "app/journal/journalmodel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/core/context.h"
#include "app/journal/journalstore.h"

namespace lv::app {

bool knownEnding(const std::string& ending) {
  for (const char* known : kEndings)
    if (ending == known) return true;
  return false;
}

// 08:00 at offset +60 gives 07:00 UTC; the cast widens before multiplying.
std::int64_t JournalEntry::startUtc() const {
  return civilSeconds(start) - static_cast<std::int64_t>(utcOffsetMinutes) * 60;
}

bool JournalEntry::operator==(const JournalEntry& o) const {
  const LocalTime& a = start;
  const LocalTime& b = o.start;
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second && utcOffsetMinutes == o.utcOffsetMinutes &&
         plannedMinutes == o.plannedMinutes && creditedMinutes == o.creditedMinutes &&
         gongs == o.gongs && gong == o.gong && music == o.music && introduction == o.introduction &&
         ending == o.ending;
}

// The rows must already be sorted by startUtc, as this is a binary search. Without a match it
// returns the next later row or end(), so check both before taking it as found.
std::vector<JournalEntry>::iterator journalSlot(std::vector<JournalEntry>& rows,
                                                std::int64_t startUtc) {
  return std::lower_bound(rows.begin(), rows.end(), startUtc,
                          [](const JournalEntry& e, std::int64_t t) { return e.startUtc() < t; });
}

SessionStart sessionStart(const Clock& clock) {
  return {clock.localTime(), clock.utcOffsetMinutes()};
}

namespace {

int minutesSetting(KeyValueStore& store, const Setting& s) {
  return static_cast<int>(
      readSetting(s, store.box(journalKeys::box).get(s.key)).value_or(s.fallback));
}

}  // namespace

bool endsInTheFuture(const JournalEntry& e, std::int64_t nowUtc) {
  return e.startUtc() + static_cast<std::int64_t>(e.creditedMinutes) * 60 >
         nowUtc + kCreditRoundingSeconds;
}

// The index must follow the order of kJournalSettings: day start first, reminder second.
int dayStartMinutes(KeyValueStore& store) { return minutesSetting(store, kJournalSettings[0]); }

int reminderMinutes(KeyValueStore& store) { return minutesSetting(store, kJournalSettings[1]); }

// With a day start of 180, 02:59 counts for the day before and 03:00 for its own date.
Date practiceDay(const LocalTime& start, int dayStartMinutes) {
  const Date d{start.year, start.month, start.day};
  return start.hour * 60 + start.minute < dayStartMinutes ? addDays(d, -1) : d;
}

Date practiceToday(const LocalTime& now, int dayStartMinutes) {
  return practiceDay(now, dayStartMinutes);
}

MonthView monthView(const std::vector<JournalEntry>& rows, int year, int month,
                    int dayStartMinutes) {
  MonthView v;
  v.year = year;
  v.month = month;
  // One extra slot lets the day of the month be the index.
  v.minutesByDay.assign(static_cast<std::size_t>(daysInMonth(year, month)) + 1, 0);
  for (const JournalEntry& e : rows) {
    const Date d = practiceDay(e.start, dayStartMinutes);
    if (d.year != year || d.month != month) continue;
    v.minutesByDay[static_cast<std::size_t>(d.day)] += e.creditedMinutes;
    v.minutes += e.creditedMinutes;
    v.sessions.push_back(e);
  }
  // Counted after summing, so two sessions on one day count once and a day with zero minutes not
  // at all.
  for (std::size_t i = 1; i < v.minutesByDay.size(); ++i)
    if (v.minutesByDay[i] > 0) ++v.daysMeditated;
  return v;
}

std::array<int, 5> weekMinutes(const std::vector<JournalEntry>& rows, Date today,
                               int dayStartMinutes) {
  std::array<int, 5> out{};
  // Relies on weekday() giving 0 for Monday.
  const Date monday = addDays(today, -weekday(today.year, today.month, today.day));
  for (const JournalEntry& e : rows) {
    const Date d = practiceDay(e.start, dayStartMinutes);
    if (d > today) continue;
    for (int w = 0; w < 5; ++w) {
      // Half-open ranges keep weeks from overlapping: for Thursday 5 March 2026, w = 1 covers 23
      // February up to, but excluding, 2 March.
      if (d >= addDays(monday, -7 * w) && d < addDays(monday, 7 - 7 * w)) {
        out[static_cast<std::size_t>(w)] += e.creditedMinutes;
        break;
      }
    }
  }
  return out;
}

std::string isoTime(const JournalEntry& e) {
  const LocalTime& t = e.start;
  // The sign is printed separately, so -90 becomes "-01:30".
  const int off = std::abs(e.utcOffsetMinutes);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year, t.month, t.day,
                t.hour, t.minute, t.second, e.utcOffsetMinutes < 0 ? '-' : '+', off / 60, off % 60);
  return buf;
}

std::string clockText(int m) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", m / 60 % 24, m % 60);
  return buf;
}

}  // namespace lv::app
