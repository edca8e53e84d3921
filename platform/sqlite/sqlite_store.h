// The persistent key-value store on SQLite: named boxes whose writes stay in memory until
// save(), which commits them in one transaction.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/services.h"
#include "platform/sqlite/sqlite_database.h"

struct sqlite3;

namespace lv {

class SqliteStore;

class SqliteBox : public KeyValueBox {
 public:
  std::optional<StoreValue> get(const std::string& key) const override;
  void set(const std::string& key, const StoreValue& value) override;
  void add(const std::string& key, double delta, double minimum, double maximum) override;
  bool save() override;
  std::map<std::string, StoreValue> all() const override { return values_; }

 private:
  friend class SqliteStore;
  SqliteBox(SqliteStore& store, std::string name) : store_(store), name_(std::move(name)) {}
  SqliteStore& store_;
  std::string name_;
  std::map<std::string, StoreValue> values_;
  std::map<std::string, StoreValue> saved_;  // what the file held at the last read or save
  std::set<std::string> unsaved_;
  struct Addition {
    double delta = 0, minimum = 0, maximum = 0;
  };
  std::map<std::string, Addition> additions_;  // added since the last save, not set
};

class SqliteStore : public KeyValueStore {
 public:
  // Opens or creates the database. A damaged file, or one that is not this store's, is renamed
  // aside (never deleted) with the time in its name; an unwritable location leaves the store
  // working in memory only, trying the file again at every save. The first failed save of a run
  // is reported in one line on standard error.
  // A file that exists but cannot be read yet (locked by another process) is never written
  // over: every save first tries to read it, and fails until it can.
  // localTime dates the name of a file set aside ("settings.sqlite.damaged-20260305-080000");
  // without it the system's local time is used. busyTimeoutMs: how long a save waits for
  // another connection's lock before it fails. durable false: the file lives in memory and is
  // copied elsewhere by its owner (the browser's IndexedDB), so SQLite never syncs it; in the
  // browser a sync would wait for an IndexedDB copy, and one that aborts never answers.
  // busyWait: how the store waits out another connection's lock, in steps of some ms, up to
  // busyTimeoutMs in all; without it, SQLite's own sleep (a simulation passes its own, which
  // takes no real time).
  explicit SqliteStore(std::string path, std::function<LocalTime()> localTime = {},
                       int busyTimeoutMs = 2000, bool durable = true,
                       std::function<void(int ms)> busyWait = {});
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  KeyValueBox& box(const std::string& name) override;
  bool save() override;
  void revert() override;
  void attach(StoreTables& tables) override;
  void detach(StoreTables& tables) override;
  bool unread() const override { return unread_; }
  bool retryRead() override;
  // The file's contents are not here yet: its owner fetches them from elsewhere (the browser's
  // kept copy) and puts them in its place later. The store lets go of the file and, as with
  // one another process holds, keeps every write in memory and saves nothing until it has
  // read it; it tries only once `arrived` says the contents are in place.
  void awaitContents(const std::string& why, std::function<bool()> arrived);
  StoreTrouble trouble() const override { return {setAside_, unread_, lastSaveFailed_}; }

  // False when the store runs on memory only.
  bool persistent() const { return db_ != nullptr; }
  // True when the latest save did not reach the file.
  bool lastSaveFailed() const { return lastSaveFailed_; }
  // Where a damaged file was moved, if one was.
  const std::string& setAside() const { return setAside_; }
  const std::string& path() const { return path_; }
  // How many transactions this store has committed to its file (saves, the app's tables,
  // a fresh file's table): unchanged, the file is as it was.
  std::uint64_t commits() const { return commits_; }

  // Reads a box as saved in a database file, without opening a store on it.
  static std::map<std::string, StoreValue> readSaved(const std::string& path,
                                                     const std::string& box);
  // Lets tables read a database file as it is saved, without opening a store on it: opened()
  // with the file read-only, then opened(null).
  static void readSavedTables(const std::string& path, StoreTables& tables);

 private:
  friend class SqliteBox;
  bool openDatabase();
  void closeDatabase();
  bool load(SqliteBox& box);
  void merge(SqliteBox& box);
  // The boxes' writes and the tables' changes, in one transaction.
  bool write(const std::vector<SqliteBox*>& boxes);
  bool hasChanges(const std::vector<SqliteBox*>& boxes) const;
  void reportOnce(const std::string& what);
  void bePatient(sqlite3* db);
  bool commit(const std::vector<SqliteBox*>& boxes, std::string& reason);
  void tell(Database* db);
  std::string path_;
  std::function<LocalTime()> localTime_;
  int busyTimeoutMs_;
  bool durable_;
  std::function<void(int ms)> busyWait_;
  sqlite3* db_ = nullptr;
  std::string setAside_;
  std::string openFailure_;  // why the file could not be opened, when it could not
  bool lastSaveFailed_ = false;
  bool reportedFailure_ = false;
  bool unread_ = false;            // the file exists but could not be read yet
  std::function<bool()> arrived_;  // while awaiting the file's contents: whether they are here
  std::uint64_t commits_ = 0;
  std::map<std::string, std::unique_ptr<SqliteBox>> boxes_;
  std::vector<StoreTables*> tables_;
  std::unique_ptr<SqliteDatabase> database_;  // over db_ while it is open
};

}  // namespace lv
