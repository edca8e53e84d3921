#include "platform/sqlite/sqlite_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>

#include "engine/numbers.h"
#include "platform/common/file_bytes.h"
#include "platform/common/local_time.h"
#include "platform/sqlite/stmt.h"

namespace lv {

namespace {

const char* kSchema =
    "CREATE TABLE IF NOT EXISTS box_values ("
    " box TEXT NOT NULL, key TEXT NOT NULL, value,"
    " PRIMARY KEY (box, key)) WITHOUT ROWID";

std::string stamp(const LocalTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buf;
}

bool exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::optional<StoreValue> columnValue(sqlite3_stmt* s, int col) {
  switch (sqlite3_column_type(s, col)) {
    case SQLITE_INTEGER:
      return StoreValue{static_cast<double>(sqlite3_column_int64(s, col))};
    case SQLITE_FLOAT:
      return StoreValue{sqlite3_column_double(s, col)};
    case SQLITE_TEXT:
      return StoreValue{std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, col)),
                                    static_cast<std::size_t>(sqlite3_column_bytes(s, col)))};
    default:
      return std::nullopt;
  }
}

void bindValue(sqlite3_stmt* s, int col, const StoreValue& v) {
  if (auto* d = std::get_if<double>(&v)) {
    // Whole numbers are kept as integers so the file reads naturally.
    if (std::floor(*d) == *d && std::fabs(*d) < 9e15)
      sqlite3_bind_int64(s, col, static_cast<sqlite3_int64>(*d));
    else
      sqlite3_bind_double(s, col, *d);
  } else {
    const auto& t = std::get<std::string>(v);
    sqlite3_bind_text(s, col, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
  }
}

// A stored number, or the number a decimal text spells; 0 for anything else.
double numberOf(const StoreValue& v) {
  if (auto* d = std::get_if<double>(&v)) return std::isfinite(*d) ? *d : 0;
  return decimalNumber(std::get<std::string>(v)).value_or(0);
}

// SQLite's message for the last failure on a connection, with the system's where it has one.
std::string failureReason(sqlite3* db) {
  std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
  if (int e = db ? sqlite3_system_errno(db) : 0; e != 0)
    reason += std::string(" (") + std::strerror(e) + ")";
  return reason;
}

// What a file holds, as far as the store is concerned.
enum class FileState { Ours, Bad, Unavailable };

// A header of a file format this library cannot write (or read) makes the file not ours: opened
// anyway, it would read but never take a save.
bool unsupportedFormat(const std::string& path) {
  File f = openForReading(path);
  unsigned char h[100] = {};
  if (!f || std::fread(h, 1, sizeof h, f.get()) != sizeof h) return false;
  if (std::memcmp(h, "SQLite format 3", 16) != 0) return false;  // SQLite itself rejects it
  auto known = [](unsigned char version) { return version == 1 || version == 2; };
  // The schema format number: 1 to 4 (0 in a file that holds nothing yet).
  const std::uint32_t schemaFormat = (std::uint32_t{h[44]} << 24) | (std::uint32_t{h[45]} << 16) |
                                     (std::uint32_t{h[46]} << 8) | std::uint32_t{h[47]};
  return !known(h[18]) || !known(h[19]) || schemaFormat > 4;
}

// Failures that say nothing about the file's content: a lock, a permission, the disk. Any
// other failure to read it means this SQLite cannot use it as ours.
bool passing(int err) {
  switch (err & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_NOMEM:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_FULL:
    case SQLITE_AUTH:
    case SQLITE_INTERRUPT:
      return true;
    default:
      return false;
  }
}

// A file cut short reads its last page padded with zeros, which no check can tell from data.
bool wholePages(sqlite3* db, const std::string& path) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) return true;  // in memory, or not there yet
  Stmt q(db, "PRAGMA page_size");
  if (!q || sqlite3_step(q.s) != SQLITE_ROW) return false;
  auto pageSize = static_cast<std::uintmax_t>(sqlite3_column_int64(q.s, 0));
  return pageSize > 0 && size % pageSize == 0;
}

// SQLite's own objects: names that begin with "sqlite_", in any case.
bool sqliteObject(const char* name) { return sqlite3_strnicmp(name, "sqlite_", 7) == 0; }

// The group of an app's table or index: "journal" for "journal_sessions"; empty for a name
// without one.
std::string groupOf(const std::string& name) {
  const auto cut = name.find('_');
  return cut == std::string::npos || cut == 0 ? "" : name.substr(0, cut);
}

// Ours is a file that holds nothing but the box_values table with its three columns, keyed by
// box and key, and the app's table groups (a GROUP_schema table and more GROUP_ tables and
// indexes, which the app checks itself), or nothing at all yet. Anything else belongs to
// someone else. hasTable: the file holds box_values already.
bool ourSchema(sqlite3* db, bool& hasTable) {
  hasTable = false;
  {
    // Filtered here rather than by LIKE: one SQL path fewer to run cold at start.
    Stmt q(db, "SELECT type, name FROM sqlite_schema");
    if (!q) return false;
    std::set<std::string> groups, grouped;
    while (sqlite3_step(q.s) == SQLITE_ROW) {
      auto* type = reinterpret_cast<const char*>(sqlite3_column_text(q.s, 0));
      auto* name = reinterpret_cast<const char*>(sqlite3_column_text(q.s, 1));
      if (!name || sqliteObject(name)) continue;
      if (!type) return false;
      const std::string kind = type, object = name;
      if (kind == "table" && object == "box_values") {
        hasTable = true;
        continue;
      }
      const std::string group = groupOf(object);
      if (group.empty() || (kind != "table" && kind != "index")) return false;
      if (kind == "table" && object == group + "_schema") groups.insert(group);
      grouped.insert(group);
    }
    for (const std::string& g : grouped)
      if (!groups.count(g)) return false;
  }
  if (!hasTable) return true;
  Stmt info(db, "PRAGMA table_info(box_values)");
  if (!info) return false;
  const std::pair<const char*, int> expected[] = {{"box", 1}, {"key", 2}, {"value", 0}};
  std::size_t n = 0;
  while (sqlite3_step(info.s) == SQLITE_ROW) {
    auto* name = reinterpret_cast<const char*>(sqlite3_column_text(info.s, 1));
    if (n >= 3 || !name || std::string(name) != expected[n].first ||
        sqlite3_column_int(info.s, 5) != expected[n].second)
      return false;
    ++n;
  }
  return n == 3;
}

// Nothing there yet, or a file of no bytes: nothing to check before the table is made.
bool emptyOrMissing(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec) return size == 0;
  return !std::filesystem::exists(path, ec) && !ec;
}

// The table made in a file that was empty before the open, without the checks an existing
// file goes through. Under the write lock no other connection can fill the file, so one still
// empty then holds nothing to check. False, with nothing done, when the file is not empty by
// then (another process made it meanwhile, or a journal was played back into it) or anything
// fails: the full checks then tell what the file is.
bool createdFresh(sqlite3* db, const std::string& path) {
  if (!exec(db, "BEGIN IMMEDIATE")) return false;
  std::error_code ec;
  if (std::filesystem::file_size(path, ec) == 0 && !ec && exec(db, kSchema) && exec(db, "COMMIT"))
    return true;
  exec(db, "ROLLBACK");
  return false;
}

// Opens a file and proves it is a sound database with our table; null otherwise, with `state`
// telling a bad file (damaged or not ours) from one that cannot be opened at all.
// commits: counts every transaction the connection commits, from the table's creation on.
sqlite3* openChecked(const std::string& path, const std::function<void(sqlite3*)>& patience,
                     bool durable, FileState& state, std::string& reason, std::uint64_t& commits) {
  state = FileState::Unavailable;
  const bool wasEmpty = emptyOrMissing(path);
  if (!wasEmpty && unsupportedFormat(path)) {
    state = FileState::Bad;
    return nullptr;
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    reason = failureReason(db);
    sqlite3_close(db);
    return nullptr;
  }
  patience(db);
  sqlite3_commit_hook(
      db,
      [](void* count) {
        ++*static_cast<std::uint64_t*>(count);
        return 0;  // never turns the commit into a rollback
      },
      &commits);
  // Before anything is written, the creation of the table included.
  if (!durable) exec(db, "PRAGMA synchronous = OFF");
  if (wasEmpty && createdFresh(db, path)) {
    state = FileState::Ours;
    return db;
  }
  bool ok = false;
  bool bad = false;
  {
    // The full check: the file is a few pages, and the quick one passes rows out of key order.
    Stmt check(db, "PRAGMA integrity_check");
    int step = check ? sqlite3_step(check.s) : SQLITE_ERROR;
    if (step == SQLITE_ROW) {
      auto* r = reinterpret_cast<const char*>(sqlite3_column_text(check.s, 0));
      ok = r && std::string(r) == "ok";
      bad = !ok;
    } else {
      bad = !passing(sqlite3_errcode(db));
    }
  }
  bool hasTable = false;
  if (ok && (!wholePages(db, path) || !ourSchema(db, hasTable))) {
    ok = false;
    bad = true;
  }
  if (ok && !hasTable && !exec(db, kSchema)) {
    ok = false;
    bad = !passing(sqlite3_errcode(db));
  }
  if (!ok) {
    reason = bad ? "damaged or not a settings file" : failureReason(db);
    sqlite3_close(db);
    if (bad) state = FileState::Bad;
    return nullptr;
  }
  state = FileState::Ours;
  return db;
}

}  // namespace

SqliteStore::SqliteStore(std::string path, std::function<LocalTime()> localTime, int busyTimeoutMs,
                         bool durable, std::function<void(int ms)> busyWait)
    : path_(std::move(path)),
      localTime_(localTime ? std::move(localTime)
                           : [] { return systemLocalTime(std::time(nullptr)); }),
      busyTimeoutMs_(busyTimeoutMs),
      durable_(durable),
      busyWait_(std::move(busyWait)) {
  openDatabase();
  std::error_code ec;
  if (!db_ && std::filesystem::exists(path_, ec)) {
    // Another process holds it, or it cannot be read for now: its values are not known, so
    // nothing may be saved over them.
    unread_ = true;
    reportOnce("settings file " + path_ + " cannot be read yet (" + openFailure_ +
               "); nothing is saved until it can be read");
  }
}

void SqliteStore::bePatient(sqlite3* db) {
  if (!busyWait_) {
    sqlite3_busy_timeout(db, busyTimeoutMs_);
    return;
  }
  // The same patience, spent through the wait the owner gave.
  sqlite3_busy_handler(
      db,
      [](void* self, int tries) {
        constexpr int kStepMs = 10;
        auto* store = static_cast<SqliteStore*>(self);
        if (tries * kStepMs >= store->busyTimeoutMs_) return 0;
        store->busyWait_(kStepMs);
        return 1;
      },
      this);
}

void SqliteStore::reportOnce(const std::string& what) {
  if (reportedFailure_) return;
  reportedFailure_ = true;
  std::fprintf(stderr, "lumivara: %s\n", what.c_str());
}

void SqliteStore::awaitContents(const std::string& why, std::function<bool()> arrived) {
  closeDatabase();
  unread_ = true;
  arrived_ = std::move(arrived);
  openFailure_ = why;
  // What was read meanwhile came from a stand-in, not from the user's file; this run's own
  // writes stay, to go on top of the file's values once it is read.
  for (auto& [name, box] : boxes_) {
    std::erase_if(box->values_, [&b = *box](const auto& v) { return !b.unsaved_.count(v.first); });
    box->saved_.clear();
  }
  reportOnce("settings file " + path_ + " cannot be read yet (" + why +
             "); nothing is saved until it can be read");
}

bool SqliteStore::retryRead() {
  if (!unread_) return true;
  if (arrived_ && !arrived_()) return false;
  arrived_ = nullptr;
  // No waiting for the lock: the app retries on its own, and must not stall meanwhile.
  const int patient = busyTimeoutMs_;
  busyTimeoutMs_ = 0;
  closeDatabase();
  openDatabase();
  busyTimeoutMs_ = patient;
  if (!db_) return false;
  bePatient(db_);
  unread_ = false;
  for (auto& [name, box] : boxes_) merge(*box);
  return true;
}

// What the file holds, with this run's writes on top: a value set replaces the file's, an
// addition is added to it.
void SqliteStore::merge(SqliteBox& box) {
  std::map<std::string, StoreValue> written;
  for (const auto& key : box.unsaved_) written[key] = box.values_.at(key);
  box.values_.clear();
  load(box);
  box.saved_ = box.values_;
  for (auto& [key, v] : written) box.values_[key] = v;
  for (const auto& [key, a] : box.additions_) {
    auto it = box.values_.find(key);
    double base = it == box.values_.end() ? 0 : numberOf(it->second);
    box.values_[key] = StoreValue{std::clamp(base + a.delta, a.minimum, a.maximum)};
  }
}

SqliteStore::~SqliteStore() { closeDatabase(); }

void SqliteStore::tell(Database* db) {
  for (StoreTables* t : tables_) t->opened(db);
}

void SqliteStore::attach(StoreTables& tables) {
  tables_.push_back(&tables);
  tables.opened(database_.get());
}

void SqliteStore::detach(StoreTables& tables) {
  tables_.erase(std::remove(tables_.begin(), tables_.end(), &tables), tables_.end());
  tables.opened(nullptr);
}

void SqliteStore::closeDatabase() {
  tell(nullptr);
  database_.reset();
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

bool SqliteStore::openDatabase() {
  FileState state;
  db_ = openChecked(
      path_, [this](sqlite3* db) { bePatient(db); }, durable_, state, openFailure_, commits_);
  if (!db_ && state == FileState::Bad) {
    // Keep the bad file for whoever wants to look at it, and start afresh. Its journal goes
    // with it: left behind, it would be played back into the fresh file.
    namespace fs = std::filesystem;
    const std::string base = path_ + ".damaged-" + stamp(localTime_());
    std::string aside = base;
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec) || fs::exists(aside + "-journal", ec); ++n)
      aside = base + "-" + std::to_string(n);
    fs::rename(path_, aside, ec);
    if (!ec) {
      setAside_ = aside;
      std::fprintf(
          stderr,
          "lumivara: settings file %s is damaged or not ours; kept as %s, starting afresh\n",
          path_.c_str(), aside.c_str());
      for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::error_code gone;
        if (!fs::exists(path_ + suffix, gone)) continue;
        fs::rename(path_ + suffix, aside + suffix, gone);
        if (gone) fs::remove(path_ + suffix, gone);
      }
      db_ = openChecked(
          path_, [this](sqlite3* db) { bePatient(db); }, durable_, state, openFailure_, commits_);
    } else {
      openFailure_ = "damaged or not a settings file, and it cannot be set aside: " + ec.message();
    }
  }
  if (db_) {
    database_ = std::make_unique<SqliteDatabase>(db_);
    tell(database_.get());
  }
  return db_ != nullptr;
}

KeyValueBox& SqliteStore::box(const std::string& name) {
  auto it = boxes_.find(name);
  if (it != boxes_.end()) return *it->second;
  auto b = std::unique_ptr<SqliteBox>(new SqliteBox(*this, name));
  load(*b);
  b->saved_ = b->values_;
  return *boxes_.emplace(name, std::move(b)).first->second;
}

bool SqliteStore::load(SqliteBox& box) {
  if (!db_) return false;
  Stmt q(db_, "SELECT key, value FROM box_values WHERE box = ?");
  if (!q) return false;
  sqlite3_bind_text(q.s, 1, box.name_.c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(q.s) == SQLITE_ROW) {
    auto* k = reinterpret_cast<const char*>(sqlite3_column_text(q.s, 0));
    if (auto v = columnValue(q.s, 1); k && v) box.values_[k] = *v;
  }
  return true;
}

bool SqliteStore::hasChanges(const std::vector<SqliteBox*>& boxes) const {
  for (const SqliteBox* box : boxes)
    if (!box->unsaved_.empty() || !box->additions_.empty()) return true;
  return std::any_of(tables_.begin(), tables_.end(),
                     [](const StoreTables* t) { return t->pending(); });
}

void SqliteStore::revert() {
  for (auto& [name, box] : boxes_) {
    box->values_ = box->saved_;
    box->unsaved_.clear();
    box->additions_.clear();
  }
  for (StoreTables* t : tables_) t->reverted();
}

bool SqliteStore::save() {
  std::vector<SqliteBox*> all;
  for (auto& [name, box] : boxes_) all.push_back(box.get());
  return write(all);
}

bool SqliteStore::write(const std::vector<SqliteBox*>& boxes) {
  if (unread_ && !retryRead()) {
    lastSaveFailed_ = true;
    reportOnce("settings not saved to " + path_ + ": it cannot be read yet (" + openFailure_ + ")");
    return false;
  }
  if (!hasChanges(boxes) && db_) return true;
  // A location that could not be written before may be writable now: try afresh each time.
  if (!db_ || sqlite3_db_readonly(db_, "main") == 1) {
    closeDatabase();
    openDatabase();
  }
  std::string reason;
  bool ok = db_ && commit(boxes, reason);
  if (!db_) reason = openFailure_;
  lastSaveFailed_ = !ok;
  // Once per run: the app goes on with the values in memory and tries again at the next save.
  if (!ok) reportOnce("settings not saved to " + path_ + ": " + reason);
  return ok;
}

bool SqliteStore::commit(const std::vector<SqliteBox*>& boxes, std::string& reason) {
  auto failed = [&] {
    reason = failureReason(db_);
    return false;
  };
  if (!hasChanges(boxes)) return true;
  // One transaction: after a crash the file holds the old or the new state, never a mix.
  if (!exec(db_, "BEGIN IMMEDIATE")) return failed();
  bool ok = true;
  std::map<std::pair<std::string, std::string>, StoreValue> added;
  {
    Stmt up(db_, "INSERT OR REPLACE INTO box_values (box, key, value) VALUES (?, ?, ?)");
    ok = static_cast<bool>(up);
    for (SqliteBox* box : boxes) {
      for (const auto& key : box->unsaved_) {
        if (!ok) break;
        sqlite3_reset(up.s);
        sqlite3_bind_text(up.s, 1, box->name_.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(up.s, 2, key.c_str(), -1, SQLITE_TRANSIENT);
        bindValue(up.s, 3, box->values_.at(key));
        ok = sqlite3_step(up.s) == SQLITE_DONE;
      }
    }
  }
  for (SqliteBox* box : boxes) {
    if (!ok || box->additions_.empty()) continue;
    // Added to what the file holds now, which another process may have changed since; read
    // and written under this transaction's lock, so nothing comes in between.
    Stmt now(db_, "SELECT value FROM box_values WHERE box = ?1 AND key = ?2");
    Stmt put(db_, "INSERT OR REPLACE INTO box_values (box, key, value) VALUES (?1, ?2, ?3)");
    ok = now && put;
    for (const auto& [key, a] : box->additions_) {
      if (!ok) break;
      sqlite3_reset(now.s);
      sqlite3_bind_text(now.s, 1, box->name_.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(now.s, 2, key.c_str(), -1, SQLITE_TRANSIENT);
      const int step = sqlite3_step(now.s);
      ok = step == SQLITE_ROW || step == SQLITE_DONE;
      std::optional<StoreValue> held;
      if (step == SQLITE_ROW) held = columnValue(now.s, 0);
      const StoreValue sum{
          std::clamp((held ? numberOf(*held) : 0) + a.delta, a.minimum, a.maximum)};
      sqlite3_reset(put.s);
      sqlite3_bind_text(put.s, 1, box->name_.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(put.s, 2, key.c_str(), -1, SQLITE_TRANSIENT);
      bindValue(put.s, 3, sum);
      ok = ok && sqlite3_step(put.s) == SQLITE_DONE;
      if (ok) added[{box->name_, key}] = sum;
    }
  }
  // The app's tables join the same transaction: a crash keeps both or neither.
  for (StoreTables* t : tables_)
    if (ok && t->pending()) ok = t->writePending(*database_);
  if (ok && exec(db_, "COMMIT")) {
    // Memory holds what the file holds, other writers' additions included.
    for (auto& [at, v] : added) boxes_.at(at.first)->values_[at.second] = v;
    for (SqliteBox* box : boxes) {
      box->unsaved_.clear();
      box->additions_.clear();
      box->saved_ = box->values_;
    }
    for (StoreTables* t : tables_) t->committed();
    return true;
  }
  failed();
  exec(db_, "ROLLBACK");
  return false;
}

std::optional<StoreValue> SqliteBox::get(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void SqliteBox::set(const std::string& key, const StoreValue& value) {
  values_[key] = value;
  unsaved_.insert(key);
  additions_.erase(key);
}

void SqliteBox::add(const std::string& key, double delta, double minimum, double maximum) {
  auto it = values_.find(key);
  double base = it == values_.end() ? 0 : numberOf(it->second);
  values_[key] = StoreValue{std::clamp(base + delta, minimum, maximum)};
  // A value set and not saved yet carries the sum itself.
  if (unsaved_.count(key)) return;
  Addition& a = additions_[key];
  a.delta += delta;
  a.minimum = minimum;
  a.maximum = maximum;
}

bool SqliteBox::save() { return store_.write({this}); }

std::map<std::string, StoreValue> SqliteStore::readSaved(const std::string& path,
                                                         const std::string& box) {
  std::map<std::string, StoreValue> out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    Stmt q(db, "SELECT key, value FROM box_values WHERE box = ?");
    if (q) {
      sqlite3_bind_text(q.s, 1, box.c_str(), -1, SQLITE_TRANSIENT);
      while (sqlite3_step(q.s) == SQLITE_ROW) {
        auto* k = reinterpret_cast<const char*>(sqlite3_column_text(q.s, 0));
        if (auto v = columnValue(q.s, 1); k && v) out[k] = *v;
      }
    }
  }
  sqlite3_close(db);
  return out;
}

void SqliteStore::readSavedTables(const std::string& path, StoreTables& tables) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    SqliteDatabase database(db);
    tables.opened(&database);
    tables.opened(nullptr);
  }
  sqlite3_close(db);
}

}  // namespace lv
