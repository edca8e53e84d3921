// The journal of sessions in the store's file: tables of its own beside the boxes, with a
// schema version of its own. Its changes are written inside the store's save transaction.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/journal/journalmodel.h"
#include "engine/database.h"
#include "engine/services.h"

namespace lv::app {

// The schema version this app reads and writes.
inline constexpr int kJournalSchemaVersion = 1;

class JournalStore : public StoreTables {
 public:
  // Attached to the store: its rows are the file's, saved with the store. A store without a
  // file keeps them in memory.
  explicit JournalStore(KeyValueStore& store);
  // Not attached to any store: for reading a saved file (SqliteStore::readSavedTables).
  JournalStore() = default;
  ~JournalStore() override;
  JournalStore(const JournalStore&) = delete;
  JournalStore& operator=(const JournalStore&) = delete;

  // Every row, oldest first.
  std::vector<JournalEntry> entries() const;
  // Adds a row; false when one with the same start exists or the journal is not writable.
  // Like the settings, the change is kept until the next save, which writes both together.
  bool add(const JournalEntry& e);
  bool remove(std::int64_t startUtc);
  // Persists the store's changes, the journal's among them; false when the file cannot be
  // written.
  bool save();
  // True when the journal was written by a newer version of the app: it is kept as it is,
  // neither read nor written.
  bool newerVersion() const;

  // The file's journal is looked at on its first use, not when the file opens: a start that
  // never shows the journal does not wait for it. Then the tables are created when the file
  // has none, and its rows are read once, when this version knows their schema.
  void opened(Database* db) override {
    db_ = db;
    looked_ = false;
  }
  bool pending() const override { return !added_.empty() || !removed_.empty(); }
  bool writePending(Database& db) override;
  void committed() override;

 private:
  enum class State { Unknown, Ours, Newer, Foreign };
  // Looks at the file's journal, once it is known to be this version's, its rows read.
  void examine(Database& db) const;
  // The file's journal, looked at on the journal's first use while the file is open (once:
  // a file that cannot take the tables yet gets them with the next save that succeeds).
  void ready() const {
    if (state_ != State::Unknown || !db_ || looked_) return;
    looked_ = true;
    examine(*db_);
  }
  KeyValueStore* store_ = nullptr;
  Database* db_ = nullptr;
  mutable bool looked_ = false;
  // What the file holds, as far as it has been looked at.
  mutable State state_ = State::Unknown;
  mutable bool loaded_ = false;
  mutable std::vector<JournalEntry> rows_;
  std::vector<JournalEntry> added_;
  std::set<std::int64_t> removed_;
};

// The journal as saved in a database file, without opening a store on it; newerVersion tells
// a journal this version does not read. read: lets the tables read the file (the platform's).
std::vector<JournalEntry> savedJournal(const std::function<void(StoreTables&)>& read,
                                       bool* newerVersion = nullptr);

}  // namespace lv::app
