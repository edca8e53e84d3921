/*
 * Keeps the list of sessions in memory, sorted by start time, and mirrors it to two tables in the
 * settings database. The first query or change runs examine(), which creates or verifies the
 * tables and loads their rows. After that, changes go to rows_ at once and are queued in added_
 * and removed_. A save calls writePending() inside its open transaction and committed() after
 * COMMIT, so a rolled back save leaves the queues intact for the next one.
 */
#include "platform/sqlite/journal_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

#include "platform/sqlite/stmt.h"

namespace lv {

namespace {

// The version lives in a table of its own, so the file's user_version stays the settings'.
const char* kCreate =
    "CREATE TABLE journal_schema (version INTEGER NOT NULL);"
    "INSERT INTO journal_schema (version) VALUES (1);"
    "CREATE TABLE journal_sessions ("
    " start_utc INTEGER PRIMARY KEY, start_local TEXT NOT NULL, utc_offset INTEGER NOT NULL,"
    " planned INTEGER NOT NULL, credited INTEGER NOT NULL, gongs INTEGER NOT NULL,"
    " gong TEXT NOT NULL, music TEXT NOT NULL, introduction INTEGER NOT NULL,"
    " ending TEXT NOT NULL)";

// Same order as the columns in kCreate, because examine() compares them by position. A change to
// one must be made in the other.
const char* kColumns[] = {"start_utc", "start_local", "utc_offset", "planned",      "credited",
                          "gongs",     "gong",        "music",      "introduction", "ending"};

bool tableExists(sqlite3* db, const char* name) {
  Stmt q(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?");
  if (!q.s) return false;
  sqlite3_bind_text(q.s, 1, name, -1, SQLITE_STATIC);
  return q.row();
}

// Zero padding gives the 19 characters parseLocal() insists on: 5 March 2026, 8:00 becomes
// 2026-03-05T08:00:00.
std::string localText(const LocalTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buf;
}

bool parseLocal(const std::string& s, LocalTime& t) {
  char tail = 0;
  // The trailing %c catches leftovers: 2026-3-05T08:00:00x also has 19 characters, but converts
  // seven fields instead of six and is refused.
  if (s.size() != 19 || std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &t.year, &t.month,
                                    &t.day, &t.hour, &t.minute, &t.second, &tail) != 6)
    return false;
  // The month is checked before daysInMonth() is called with it. 2026-02-30 fails here, as 30 is
  // above 28.
  return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= daysInMonth(t.year, t.month) &&
         t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 &&
         t.second < 60;
}

}  // namespace

// Searching backwards from position 0 can match only at the start of the name, so my_journal_x is
// not accepted.
bool isJournalObject(const std::string& name) { return name.rfind("journal_", 0) == 0; }

void JournalStore::examine(sqlite3* db) const {
  if (state_ == State::Unknown) {
    if (!tableExists(db, "journal_schema") && !tableExists(db, "journal_sessions")) {
      // A store from before the journal gains it; on a file that cannot take it yet, the
      // journal is created with the next save that succeeds.
      // Inside a save's transaction the tables join it; otherwise they get one of their own.
      const bool own = sqlite3_get_autocommit(db) != 0;
      auto run = [db](const char* sql) {
        return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
      };
      // SQLite does not nest BEGIN, so it is issued only outside a transaction. Likewise only a
      // transaction begun here is rolled back here; a save's belongs to its caller.
      if (!own || run("BEGIN IMMEDIATE")) {
        if (run(kCreate) && (!own || run("COMMIT")))
          state_ = State::Ours;
        else if (own)
          run("ROLLBACK");
      }
      if (state_ == State::Unknown) return;
    } else {
      Stmt v(db, "SELECT max(version) FROM journal_schema");
      // An empty version table yields NULL, which reads as 0 and so ends up as Foreign.
      const int version = v.row() ? sqlite3_column_int(v.s, 0) : 0;
      // Foreign is provisional for the current version: it becomes Ours only if all ten columns
      // match in name and order, with none missing or extra.
      state_ = version > kJournalSchemaVersion ? State::Newer : State::Foreign;
      if (version == kJournalSchemaVersion) {
        Stmt info(db, "PRAGMA table_info(journal_sessions)");
        std::size_t n = 0;
        bool same = true;
        while (info.row()) same = same && n < std::size(kColumns) && info.text(1) == kColumns[n++];
        if (same && n == std::size(kColumns)) state_ = State::Ours;
      }
      if (state_ == State::Foreign)
        std::fprintf(stderr,
                     "lumivara: the journal in the settings file is not readable; kept as it is\n");
    }
  }
  // loaded_ outlives a return to Unknown, so when writePending() has to recreate the tables, rows_
  // is not read over again.
  if (state_ != State::Ours || loaded_) return;
  loaded_ = true;
  Stmt q(db,
         "SELECT start_local, utc_offset, planned, credited, gongs, gong, music, introduction,"
         " ending, start_utc FROM journal_sessions ORDER BY start_utc");
  std::vector<JournalEntry> read;
  while (q.row()) {
    JournalEntry e;
    if (!parseLocal(q.text(0), e.start)) continue;
    e.utcOffsetMinutes = sqlite3_column_int(q.s, 1);
    e.plannedMinutes = sqlite3_column_int(q.s, 2);
    e.creditedMinutes = sqlite3_column_int(q.s, 3);
    e.gongs = sqlite3_column_int(q.s, 4);
    e.gong = q.text(5);
    e.music = q.text(6);
    e.introduction = sqlite3_column_int(q.s, 7) != 0;
    e.ending = q.text(8);
    // The key must agree with the start computed from the row's own fields, since remove() and the
    // DELETE find a session by that value. A row that disagrees is left out of the list but stays
    // in the file.
    if (e.startUtc() != sqlite3_column_int64(q.s, 9)) continue;
    read.push_back(std::move(e));
  }
  // Rows recorded while the file could not be opened stay pending and join the file's.
  for (auto& e : rows_) {
    auto at = journalSlot(read, e.startUtc());
    if (at == read.end() || at->startUtc() != e.startUtc()) read.insert(at, e);
  }
  rows_ = std::move(read);
}

// Even this query can create the tables, as ready() may run examine().
bool JournalStore::newerVersion() const {
  ready();
  return state_ == State::Newer;
}

std::vector<JournalEntry> JournalStore::entries() const {
  ready();
  // Unknown still returns rows_, so sessions recorded before the file could be opened are visible.
  if (state_ == State::Newer || state_ == State::Foreign) return {};
  return rows_;
}

bool JournalStore::add(const JournalEntry& e) {
  ready();
  if (state_ == State::Newer || state_ == State::Foreign) return false;
  auto at = journalSlot(rows_, e.startUtc());
  // The start time is the table's primary key, so a second session with the same start is refused.
  if (at != rows_.end() && at->startUtc() == e.startUtc()) return false;
  rows_.insert(at, e);
  added_.push_back(e);
  return true;
}

bool JournalStore::remove(std::int64_t startUtc) {
  ready();
  if (state_ == State::Newer || state_ == State::Foreign) return false;
  auto at = journalSlot(rows_, startUtc);
  if (at == rows_.end() || at->startUtc() != startUtc) return false;
  rows_.erase(at);
  auto pendingAdd = std::find_if(added_.begin(), added_.end(),
                                 [&](const JournalEntry& a) { return a.startUtc() == startUtc; });
  // A queued insert is simply dropped. If a loaded session was removed, added again and removed
  // once more, its start is still in removed_, so the file's row goes too.
  if (pendingAdd != added_.end())
    added_.erase(pendingAdd);
  else
    removed_.insert(startUtc);
  return true;
}

bool JournalStore::writePending(sqlite3* db) {
  if (!pending()) return true;
  // Tables made inside a save that was then rolled back are gone again.
  if (state_ == State::Ours && !tableExists(db, "journal_sessions")) state_ = State::Unknown;
  if (state_ == State::Unknown) examine(db);
  // Returning true lets the settings commit without the journal; the queues survive because
  // committed() clears them only for Ours.
  if (state_ != State::Ours) return true;  // never touch a journal this version cannot read
  // Deletes run before inserts, so a session removed and then added again with the same start ends
  // up in the file.
  for (std::int64_t t : removed_) {
    Stmt del(db, "DELETE FROM journal_sessions WHERE start_utc = ?");
    if (!del.s) return false;
    sqlite3_bind_int64(del.s, 1, t);
    if (sqlite3_step(del.s) != SQLITE_DONE) return false;
  }
  for (const JournalEntry& e : added_) {
    Stmt ins(db,
             "INSERT OR REPLACE INTO journal_sessions (start_utc, start_local, utc_offset,"
             " planned, credited, gongs, gong, music, introduction, ending)"
             " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    if (!ins.s) return false;
    const std::string local = localText(e.start);
    sqlite3_bind_int64(ins.s, 1, e.startUtc());
    sqlite3_bind_text(ins.s, 2, local.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(ins.s, 3, e.utcOffsetMinutes);
    sqlite3_bind_int(ins.s, 4, e.plannedMinutes);
    sqlite3_bind_int(ins.s, 5, e.creditedMinutes);
    sqlite3_bind_int(ins.s, 6, e.gongs);
    sqlite3_bind_text(ins.s, 7, e.gong.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins.s, 8, e.music.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(ins.s, 9, e.introduction ? 1 : 0);
    sqlite3_bind_text(ins.s, 10, e.ending.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(ins.s) != SQLITE_DONE) return false;
  }
  return true;
}

// Opens read-only, so a file without a journal gains no tables and gives an empty list, as does a
// file that cannot be opened.
std::vector<JournalEntry> readSavedJournal(const std::string& path, bool* newerVersion) {
  sqlite3* db = nullptr;
  JournalStore journal([] { return false; });
  std::vector<JournalEntry> rows;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    journal.opened(db);
    rows = journal.entries();
  }
  if (newerVersion) *newerVersion = journal.newerVersion();
  journal.opened(nullptr);
  // SQLite can hand out a connection even when opening fails, so the close is unconditional; on
  // null it does nothing.
  sqlite3_close(db);
  return rows;
}

void JournalStore::committed() {
  if (state_ != State::Ours) return;
  added_.clear();
  removed_.clear();
}

}  // namespace lv
