/*
 * Keeps the journal in memory as rows sorted by start and carries its changes into the store's own
 * save. The first use after a file is opened examines its tables, decides whether this code may
 * touch them, and loads the rows once. Adding and removing change the rows at once and note the
 * difference in two pending lists. A save writes those lists through writePending(); committed()
 * then clears them, while reverted() goes back to the rows last read or saved.
 */
#include "app/journal/journalstore.h"

#include <algorithm>
#include <cstdio>

namespace lv::app {

namespace {

// The version lives in a table of its own, so the file's user_version stays the settings'.
const char* const kCreate[] = {
    "CREATE TABLE journal_schema (version INTEGER NOT NULL)",
    "INSERT INTO journal_schema (version) VALUES (1)",
    "CREATE TABLE journal_sessions ("
    " start_utc INTEGER PRIMARY KEY, start_local TEXT NOT NULL, utc_offset INTEGER NOT NULL,"
    " planned INTEGER NOT NULL, credited INTEGER NOT NULL, gongs INTEGER NOT NULL,"
    " gong TEXT NOT NULL, music TEXT NOT NULL, introduction INTEGER NOT NULL,"
    " ending TEXT NOT NULL)"};

// In the order of the CREATE statement: examine() compares names position by position, so the two
// lists must change together, or a table made here would be judged Foreign.
const char* const kColumns[] = {"start_utc",    "start_local", "utc_offset", "planned",
                                "credited",     "gongs",       "gong",       "music",
                                "introduction", "ending"};

// A query that fails counts as no table.
bool tableExists(Database& db, const char* name) {
  std::vector<DbRow> rows;
  return db.run("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1",
                {std::string(name)}, &rows) &&
         !rows.empty();
}

std::string localText(const LocalTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buf;
}

// Accepts just the 19 characters localText() writes, such as 2027-01-04T19:00:00. A seventh
// conversion, into tail, would mean text after the seconds. On failure t may be partly filled, so
// the caller must drop it.
bool parseLocal(const std::string& s, LocalTime& t) {
  char tail = 0;
  if (s.size() != 19 || std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &t.year, &t.month,
                                    &t.day, &t.hour, &t.minute, &t.second, &tail) != 6)
    return false;
  return validTime(t);
}

// A column's whole number as the file holds it; nothing for any other kind of value.
std::optional<std::int64_t> whole(const DbValue& v) {
  if (auto* n = std::get_if<std::int64_t>(&v)) return *n;
  return std::nullopt;
}

// A number outside the int range gives nothing instead of being cut to a wrong value.
std::optional<int> small(const DbValue& v) {
  auto n = whole(v);
  if (!n || *n < -2147483647 - 1 || *n > 2147483647) return std::nullopt;
  return static_cast<int>(*n);
}

// Null for any other kind of value; otherwise it points into v and is valid only as long as v is.
const std::string* text(const DbValue& v) { return std::get_if<std::string>(&v); }

}  // namespace

JournalStore::JournalStore(KeyValueStore& store) : store_(&store) { store.attach(*this); }

// store_ is null in the journal savedJournal() makes, which was never attached. An attached
// journal must go before its store.
JournalStore::~JournalStore() {
  if (store_) store_->detach(*this);
}

bool JournalStore::save() { return store_ && store_->save(); }

void JournalStore::examine(Database& db) const {
  if (!tableExists(db, "journal_schema") && !tableExists(db, "journal_sessions")) {
    // A store from before the journal, or one without a row yet: its first row's save makes
    // the tables. What was recorded meanwhile stays pending in memory.
    state_ = State::Absent;
    return;
  }
  // Once reached, a verdict of Ours, Newer or Foreign is not worked out again while either table
  // exists.
  if (state_ == State::Unknown || state_ == State::Absent) {
    std::vector<DbRow> v;
    db.run("SELECT max(version) FROM journal_schema", {}, &v);
    // An empty version table yields NULL, and a missing one no row; both become version 0 and so
    // Foreign.
    const int version = !v.empty() && !v[0].empty() ? small(v[0][0]).value_or(0) : 0;
    // With schema version 1, a stored 2 is Newer. A stored 1 starts as Foreign and becomes Ours
    // only if the column names match below.
    state_ = version > kJournalSchemaVersion ? State::Newer : State::Foreign;
    if (version == kJournalSchemaVersion) {
      std::vector<DbRow> info;
      db.run("PRAGMA table_info(journal_sessions)", {}, &info);
      bool same = info.size() == std::size(kColumns);
      for (std::size_t n = 0; same && n < info.size(); ++n) {
        const std::string* name = info[n].size() > 1 ? text(info[n][1]) : nullptr;
        same = name && *name == kColumns[n];
      }
      if (same) state_ = State::Ours;
    }
    if (state_ == State::Foreign)
      std::fprintf(stderr,
                   "lumivara: the journal in the settings file is not readable; kept as it is\n");
  }
  // The rows are read once: reading again would bring back rows removed in memory but not yet
  // deleted from the file.
  if (state_ != State::Ours || loaded_) return;
  loaded_ = true;
  std::vector<DbRow> found;
  db.run(
      "SELECT start_local, utc_offset, planned, credited, gongs, gong, music, introduction,"
      " ending, start_utc FROM journal_sessions ORDER BY start_utc",
      {}, &found);
  std::vector<JournalEntry> read;
  for (const DbRow& r : found) {
    // The indexes below follow the SELECT, not the table: start_utc comes last, at 9. A row with
    // one unusable value is skipped, and the others still load.
    if (r.size() != 10) continue;
    JournalEntry e;
    auto offset = small(r[1]), planned = small(r[2]), credited = small(r[3]), gongs = small(r[4]),
         introduction = small(r[7]);
    auto startUtc = whole(r[9]);
    const std::string *local = text(r[0]), *gong = text(r[5]), *music = text(r[6]),
                      *ending = text(r[8]);
    if (!local || !parseLocal(*local, e.start) || !offset || !planned || !credited || !gongs ||
        !introduction || !startUtc || !gong || !music || !ending)
      continue;
    e.utcOffsetMinutes = *offset;
    e.plannedMinutes = *planned;
    e.creditedMinutes = *credited;
    e.gongs = *gongs;
    e.gong = *gong;
    e.music = *music;
    e.introduction = *introduction != 0;
    e.ending = *ending;
    // A row whose key is not its own start is not this app's: skipped, never shown wrong.
    if (e.startUtc() != *startUtc) continue;
    read.push_back(std::move(e));
  }
  // Taken before the pending rows are merged in, so that a revert drops those.
  savedRows_ = read;
  // Rows recorded while the file could not be opened stay pending and join the file's.
  for (auto& e : rows_) {
    auto at = journalSlot(read, e.startUtc());
    if (at == read.end() || at->startUtc() != e.startUtc()) read.insert(at, e);
  }
  rows_ = std::move(read);
}

JournalStore::Layout JournalStore::layout() const {
  ready();
  // Unknown and Absent fall under Ours, which lets sessions be recorded before a file is open or
  // has tables.
  switch (state_) {
    case State::Newer:
      return Layout::Newer;
    case State::Foreign:
      return Layout::Foreign;
    default:
      return Layout::Ours;
  }
}

std::vector<JournalEntry> JournalStore::entries() const {
  if (!writable()) return {};
  return rows_;
}

bool JournalStore::add(const JournalEntry& e) {
  if (!writable()) return false;
  // The slot keeps rows_ sorted by start, which the lookups here, in remove() and in examine()
  // rely on.
  auto at = journalSlot(rows_, e.startUtc());
  if (at != rows_.end() && at->startUtc() == e.startUtc()) return false;
  rows_.insert(at, e);
  added_.push_back(e);
  return true;
}

bool JournalStore::remove(std::int64_t startUtc) {
  if (!writable()) return false;
  auto at = journalSlot(rows_, startUtc);
  if (at == rows_.end() || at->startUtc() != startUtc) return false;
  rows_.erase(at);
  // A row not yet saved just leaves the pending list; one from the file needs a DELETE. Adding
  // start 100 and removing it before a save therefore leaves nothing to write.
  auto pendingAdd = std::find_if(added_.begin(), added_.end(),
                                 [&](const JournalEntry& a) { return a.startUtc() == startUtc; });
  if (pendingAdd != added_.end())
    added_.erase(pendingAdd);
  else
    removed_.insert(startUtc);
  return true;
}

bool JournalStore::writePending(Database& db) {
  if (!pending()) return true;
  // Looked at again inside the save: another process may have made the tables meanwhile,
  // or a save that made them may have been rolled back.
  if (state_ == State::Ours && !tableExists(db, "journal_sessions")) state_ = State::Absent;
  examine(db);
  // examine() has just run, so ready() need not repeat it for the open file.
  looked_ = db_ != nullptr;
  if (state_ == State::Absent) {
    // Inside the save's transaction: gone again with it if it fails.
    for (const char* sql : kCreate)
      if (!db.run(sql)) return false;
    state_ = State::Ours;
    // The new tables hold no rows, and those in memory are already complete.
    loaded_ = true;
  }
  // Returning true lets the rest of the save go on; committed() then leaves the pending lists
  // alone.
  if (state_ != State::Ours) return true;  // never touch a journal this version cannot read
  // Deletions go first: a row removed and added again with the same start is in both lists, and
  // must end up in the table.
  for (std::int64_t t : removed_)
    if (!db.run("DELETE FROM journal_sessions WHERE start_utc = ?1", {t})) return false;
  for (const JournalEntry& e : added_) {
    const DbRow values = {e.startUtc(),
                          localText(e.start),
                          std::int64_t{e.utcOffsetMinutes},
                          std::int64_t{e.plannedMinutes},
                          std::int64_t{e.creditedMinutes},
                          std::int64_t{e.gongs},
                          e.gong,
                          e.music,
                          std::int64_t{e.introduction ? 1 : 0},
                          e.ending};
    if (!db.run("INSERT OR REPLACE INTO journal_sessions (start_utc, start_local, utc_offset,"
                " planned, credited, gongs, gong, music, introduction, ending)"
                " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                values))
      return false;
  }
  return true;
}

void JournalStore::committed() {
  // In any other state nothing was written, so the changes stay pending.
  if (state_ != State::Ours) return;
  added_.clear();
  removed_.clear();
  savedRows_ = rows_;
}

// state_ stays as it is, even if tables just made were rolled back; writePending() checks for them
// again.
void JournalStore::reverted() {
  rows_ = savedRows_;
  added_.clear();
  removed_.clear();
}

std::vector<JournalEntry> savedJournal(const std::function<void(StoreTables&)>& read,
                                       bool* newerVersion) {
  // The reader passes on only opened() and reports nothing pending. Rows and flag are copied out
  // there, since the journal keeps a bare pointer to the database. A file that cannot be opened
  // gives no rows and false, a newer journal no rows and true.
  JournalStore journal;
  std::vector<JournalEntry> rows;
  bool newer = false;
  // Read while the file is open.
  struct Reader : StoreTables {
    JournalStore& j;
    std::vector<JournalEntry>& rows;
    bool& newer;
    Reader(JournalStore& j, std::vector<JournalEntry>& r, bool& n) : j(j), rows(r), newer(n) {}
    void opened(Database* db) override {
      j.opened(db);
      if (!db) return;
      rows = j.entries();
      newer = j.newerVersion();
    }
    bool pending() const override { return false; }
    bool writePending(Database&) override { return true; }
    void committed() override {}
    void reverted() override {}
  } reader(journal, rows, newer);
  read(reader);
  if (newerVersion) *newerVersion = newer;
  return rows;
}

}  // namespace lv::app
