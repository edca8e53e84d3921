// The journal's files: CSV of the sessions, a JSON backup of the settings and the journal, a
// calendar file with a daily reminder, and the import of the first two, which takes the whole
// file in one save or refuses it whole.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/journal/journalmodel.h"

namespace lv::app {

struct AppContext;

inline constexpr const char* kCsvHeader =
    "start,planned_minutes,credited_minutes,gongs,gong,music,introduction,ending";
// Files above this size are refused unread: decades of daily sessions stay far below it.
inline constexpr std::size_t kLargestImport = 8 * 1024 * 1024;
// The zones the world has: UTC-12:00 to UTC+14:00; an offset beyond 14 hours is no place's.
inline constexpr int kLargestOffsetMinutes = 14 * 60;

// RFC 4180: CRLF line ends, one header row, one row per session.
std::string journalCsv(const std::vector<JournalEntry>& rows);
// The settings box, the journal's own settings and every session.
std::string backupJson(AppContext& ctx, const std::vector<JournalEntry>& rows);

struct Reminder {
  int minutesAfterMidnight = kDefaultReminder;
  LocalTime today;          // the first day it rings
  std::int64_t nowUtc = 0;  // the export's instant
  std::string uid;          // the same for every export of one install
  std::string summary;
};
// RFC 5545: a daily event at the reminder time from today on, in floating local time (it
// keeps its hour when the phone travels), free rather than busy, with an alarm at its start.
std::string reminderCalendar(const Reminder& r);

struct ImportData {
  std::vector<JournalEntry> rows;              // in order of their start
  std::map<std::string, StoreValue> settings;  // from a backup only
  std::map<std::string, int> journalSettings;
};
// Reads a CSV or a backup; nothing with the reason (a translation key) when any part of it is
// damaged, foreign or impossible (a session that ends in the future, a duration out of range,
// two different sessions at one instant, a member the format does not have).
// nowUtc: the present instant, seconds since 1970 UTC.
std::optional<ImportData> parseImport(const std::string& text, std::int64_t nowUtc,
                                      std::string& reason);

struct ImportResult {
  bool imported = false;  // false: nothing changed
  int added = 0;          // new sessions
  std::string message;    // the line the screen shows, in the app's language
};
// Parses and merges, all in one save: new sessions join the journal (one already there by its
// start is kept as it is); a backup's settings are read as start-up reads the box, except
// that the total never falls and the day-of-month marker stays. Refused whole, changing
// nothing, when the file is refused, the journal is one this version cannot write, or the
// save fails.
[[nodiscard]] ImportResult importJournal(AppContext& ctx, const std::string& text);

// "2026-03-05T08:00:00+01:00" (or "...Z") into a local time and its offset, within
// ±kLargestOffsetMinutes.
bool parseIsoTime(const std::string& s, LocalTime& t, int& offsetMinutes);

}  // namespace lv::app
