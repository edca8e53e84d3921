// The journal's files: CSV of the sessions, a JSON backup of the settings and the journal, a
// calendar file with a daily reminder, and the import of the first two, which merges or
// refuses the whole file.
#pragma once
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

// RFC 4180: CRLF line ends, one header row, one row per session.
std::string journalCsv(const std::vector<JournalEntry>& rows);
// The settings box, the journal's own settings and every session.
std::string backupJson(AppContext& ctx, const std::vector<JournalEntry>& rows);
// RFC 5545: a daily event at the reminder time from today on, with an alarm at its start.
std::string reminderCalendar(int minutesAfterMidnight, const LocalTime& today,
                             const std::string& summary);

struct ImportData {
  std::vector<JournalEntry> rows;
  std::map<std::string, StoreValue> settings;  // from a backup only
  std::map<std::string, int> journalSettings;
};
// Reads a CSV or a backup; nothing with the reason (a translation key) when any part of it is
// damaged, foreign or impossible (a session in the future, a duration out of range).
// nowUtc: the present instant, seconds since 1970 UTC.
std::optional<ImportData> parseImport(const std::string& text, std::int64_t nowUtc,
                                      std::string& reason);
// Parses and merges: new sessions join the journal (one already there by its start is kept as
// it is); a backup's settings replace the current ones, except that the total never falls.
// Returns the line the screen shows.
std::string importText(AppContext& ctx, const std::string& text, const std::string& language);

// "2026-03-05T08:00:00+01:00" (or "...Z") into a local time and its offset.
bool parseIsoTime(const std::string& s, LocalTime& t, int& offsetMinutes);

}  // namespace lv::app
