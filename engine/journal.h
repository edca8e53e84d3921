// The practice journal: one row per credited session, kept beside the settings, owned by the
// user (shown, corrected, exported and imported by the app).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/types.h"

namespace lv {

struct JournalEntry {
  LocalTime start;           // the local date and time the session began
  int utcOffsetMinutes = 0;  // that local time's offset from UTC
  int plannedMinutes = 0;
  int creditedMinutes = 0;
  int gongs = 0;              // intermediate gongs
  std::string gong;           // the gong's number, "1".."8"
  std::string music;          // the piece's number, or empty without music
  bool introduction = false;  // the spoken introduction ran before it
  std::string ending;         // "end", "cancel", "interrupted" or "manual" (added by hand)

  // The instant the session began, seconds since 1970 UTC: the row's identity, so that the
  // same session is never kept twice, whatever zone it was recorded in.
  std::int64_t startUtc() const;
  bool operator==(const JournalEntry& o) const;
};

// Seconds since 1970 of a calendar time taken as if it were UTC, and back.
std::int64_t civilSeconds(const LocalTime& t);
LocalTime civilTime(std::int64_t seconds);
// Day of the week, 0 Monday .. 6 Sunday.
int weekday(int year, int month, int day);
int daysInMonth(int year, int month);

class SessionJournal {
 public:
  virtual ~SessionJournal() = default;
  // Every row, oldest first.
  virtual std::vector<JournalEntry> entries() const = 0;
  // Adds a row; false when one with the same start exists or the journal is not writable.
  // Like the settings, the change is kept until the next save, which writes both together.
  virtual bool add(const JournalEntry& e) = 0;
  virtual bool remove(std::int64_t startUtc) = 0;
  // Persists the journal's changes (and only them); false when the file cannot be written.
  virtual bool save() = 0;
  // True when the journal was written by a newer version of the app: it is kept as it is,
  // neither read nor written.
  virtual bool newerVersion() const { return false; }
};

// A journal in memory only, for a store without a file of its own.
class MemoryJournal : public SessionJournal {
 public:
  std::vector<JournalEntry> entries() const override { return rows_; }
  bool add(const JournalEntry& e) override;
  bool remove(std::int64_t startUtc) override;
  bool save() override { return true; }

 private:
  std::vector<JournalEntry> rows_;
};

// Where a row goes when kept sorted; the iterator of a row with the same start, if any.
std::vector<JournalEntry>::iterator journalSlot(std::vector<JournalEntry>& rows,
                                                std::int64_t startUtc);

}  // namespace lv
