#include "platform/sqlite/sqlite_store.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace lv {

namespace {

const char* kSchema =
    "CREATE TABLE IF NOT EXISTS box_values ("
    " box TEXT NOT NULL, key TEXT NOT NULL, value,"
    " PRIMARY KEY (box, key)) WITHOUT ROWID";

LocalTime systemLocalTime() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string stamp(const LocalTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buf;
}

// A statement that is finalised however the function leaves.
struct Stmt {
  sqlite3_stmt* s = nullptr;
  Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
  ~Stmt() { sqlite3_finalize(s); }
  explicit operator bool() const { return s != nullptr; }
};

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

// Opens a file and proves it is a sound database with our table; null otherwise.
sqlite3* openChecked(const std::string& path, bool& damaged) {
  damaged = false;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 2000);
  bool ok = false;
  {
    Stmt check(db, "PRAGMA quick_check");
    int step = check ? sqlite3_step(check.s) : SQLITE_ERROR;
    if (step == SQLITE_ROW) {
      auto* r = reinterpret_cast<const char*>(sqlite3_column_text(check.s, 0));
      ok = r && std::string(r) == "ok";
      damaged = !ok;
    } else {
      int err = sqlite3_errcode(db);
      damaged = err == SQLITE_NOTADB || err == SQLITE_CORRUPT;
    }
  }
  if (ok && !exec(db, kSchema)) {
    int err = sqlite3_errcode(db);
    ok = false;
    damaged = err == SQLITE_NOTADB || err == SQLITE_CORRUPT;
  }
  if (!ok) {
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

}  // namespace

SqliteStore::SqliteStore(std::string path, std::function<LocalTime()> localTime)
    : path_(std::move(path)), localTime_(localTime ? std::move(localTime) : systemLocalTime) {
  openDatabase();
}

SqliteStore::~SqliteStore() { closeDatabase(); }

void SqliteStore::closeDatabase() {
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

bool SqliteStore::openDatabase() {
  bool damaged = false;
  db_ = openChecked(path_, damaged);
  if (!db_ && damaged) {
    // Keep the damaged file for whoever wants to look at it, and start afresh.
    namespace fs = std::filesystem;
    const std::string base = path_ + ".damaged-" + stamp(localTime_());
    std::string aside = base;
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec); ++n) aside = base + "-" + std::to_string(n);
    fs::rename(path_, aside, ec);
    if (!ec) {
      setAside_ = aside;
      for (const char* suffix : {"-journal", "-wal", "-shm"}) fs::remove(path_ + suffix, ec);
      db_ = openChecked(path_, damaged);
    }
  }
  return db_ != nullptr;
}

KeyValueBox& SqliteStore::box(const std::string& name) {
  auto it = boxes_.find(name);
  if (it != boxes_.end()) return *it->second;
  auto b = std::unique_ptr<SqliteBox>(new SqliteBox(*this, name));
  load(*b);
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

bool SqliteStore::write(SqliteBox& box) {
  if (!db_) return false;
  if (box.unsaved_.empty()) return true;
  // One transaction: after a crash the file holds the old or the new state, never a mix.
  if (!exec(db_, "BEGIN IMMEDIATE")) return false;
  bool ok = true;
  {
    Stmt up(db_, "INSERT OR REPLACE INTO box_values (box, key, value) VALUES (?, ?, ?)");
    ok = static_cast<bool>(up);
    for (const auto& key : box.unsaved_) {
      if (!ok) break;
      sqlite3_reset(up.s);
      sqlite3_bind_text(up.s, 1, box.name_.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(up.s, 2, key.c_str(), -1, SQLITE_TRANSIENT);
      bindValue(up.s, 3, box.values_.at(key));
      ok = sqlite3_step(up.s) == SQLITE_DONE;
    }
  }
  if (ok && exec(db_, "COMMIT")) {
    box.unsaved_.clear();
    return true;
  }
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
}

bool SqliteBox::save() { return store_.write(*this); }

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

}  // namespace lv
