// The practice journal's model: one row per credited session, what a session adds to it,
// which practice day a session belongs to, and the month and week sums that the journal
// screen shows.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/core/settingsbox.h"
#include "engine/calendar.h"
#include "engine/services.h"

namespace lv::app {

struct AppContext;

struct JournalEntry {
  LocalTime start;           // the local date and time the session began
  int utcOffsetMinutes = 0;  // that local time's offset from UTC
  int plannedMinutes = 0;
  int creditedMinutes = 0;
  int gongs = 0;              // intermediate gongs
  std::string gong;           // the gong's number, "1".."8"
  std::string music;          // the piece's number, or empty without music
  bool introduction = false;  // the spoken introduction ran before it
  std::string ending;         // one of kEndings

  // The instant the session began, seconds since 1970 UTC: the row's identity, so that the
  // same session is never kept twice, whatever zone it was recorded in.
  std::int64_t startUtc() const;
  bool operator==(const JournalEntry& o) const;
};

// Where a row goes when kept sorted; the iterator of a row with the same start, if any.
std::vector<JournalEntry>::iterator journalSlot(std::vector<JournalEntry>& rows,
                                                std::int64_t startUtc);

// A cancelled session credits its elapsed minutes rounded to the nearest, so its row may end up
// to half a minute after the moment it really ended.
inline constexpr int kCreditRoundingSeconds = 30;
// True when the session would end after now (UTC seconds), beyond that rounding: no such row
// is added by hand or imported.
bool endsInTheFuture(const JournalEntry& e, std::int64_t nowUtc);

// The journal's own settings live in a box of their own, so the settings box keeps its keys.
namespace journalKeys {
inline constexpr const char* box = "journal";
inline constexpr const char* dayStart = "dayStart";  // minutes after midnight, 0..360
inline constexpr const char* reminder = "reminder";  // minutes after midnight, 0..1439
// The reminder's calendar identity, made once per install, so that a calendar replaces the
// reminder it has when the file is imported again.
inline constexpr const char* reminderUid = "reminderUid";
}  // namespace journalKeys
inline constexpr int kDefaultDayStart = 3 * 60;
inline constexpr int kDefaultReminder = 7 * 60;
inline constexpr int kLatestDayStart = 6 * 60;
inline constexpr int kDayStartStep = 30, kReminderStep = 15;

// The journal box's settings, read as the settings box's are; a backup brings both back.
inline constexpr Setting kJournalSettings[] = {
    {journalKeys::dayStart, SettingKind::Whole, 0, kLatestDayStart, kDefaultDayStart, true},
    {journalKeys::reminder, SettingKind::Whole, 0, 24 * 60 - 1, kDefaultReminder, true},
};

// How a session ended, as its row says: at its end, by the cancel button (or a quit), by its
// app ending first (credited at the next start up to its last instant alive), or added by hand.
inline constexpr std::array<const char*, 4> kEndings = {"end", "cancel", "interrupted", "manual"};
bool knownEnding(const std::string& ending);

struct SessionStart {
  LocalTime local;
  int utcOffsetMinutes = 0;
};
SessionStart sessionStart(const Clock& clock);

int dayStartMinutes(KeyValueStore& store);
int reminderMinutes(KeyValueStore& store);

// The practice day of a local start: a session before the day start belongs to the day before,
// so one after midnight counts for the evening it began.
Date practiceDay(const LocalTime& start, int dayStartMinutes);
// The practice day that is today at this local time.
Date practiceToday(const LocalTime& now, int dayStartMinutes);

struct MonthView {
  int year = 2026, month = 1;
  std::vector<int> minutesByDay;  // [0] unused, [1..days in month]
  int daysMeditated = 0;
  int minutes = 0;
  std::vector<JournalEntry> sessions;  // the month's, oldest first
};
MonthView monthView(const std::vector<JournalEntry>& rows, int year, int month,
                    int dayStartMinutes);

// Minutes of this week (Monday to Sunday, practice days) and of each of the four before it:
// [0] this week, [1] the week before, ... [4].
std::array<int, 5> weekMinutes(const std::vector<JournalEntry>& rows, Date today,
                               int dayStartMinutes);

// "2026-03-05T08:00:00+01:00"
std::string isoTime(const JournalEntry& e);
// "08:00"
std::string clockText(int minutesAfterMidnight);

}  // namespace lv::app
