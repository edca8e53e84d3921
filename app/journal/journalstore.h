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
  // Not attached to any store: for reading a saved file (see savedJournal).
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
  [[nodiscard]] bool save();

  // What the file's journal is to this version of the app.
  enum class Layout {
    Ours,     // this version's schema, or none yet (it makes the tables with its first row)
    Newer,    // written by a newer version of the app
    Foreign,  // the version this app writes, in a form it did not write (another column)
  };
  // Looking needs no write: the tables are made only by a save that writes a row.
  Layout layout() const;
  // Rows can be added and removed: only in a journal of this version's layout. Any other is
  // kept as it is, neither read nor written.
  bool writable() const { return layout() == Layout::Ours; }
  bool newerVersion() const { return layout() == Layout::Newer; }

  // The file's journal is looked at on its first use, not when the file opens: a start that
  // never shows the journal does not wait for it.
  void opened(Database* db) override {
    db_ = db;
    looked_ = false;
  }
  bool pending() const override { return !added_.empty() || !removed_.empty(); }
  bool writePending(Database& db) override;
  void committed() override;
  void reverted() override;

 private:
  enum class State { Unknown, Absent, Ours, Newer, Foreign };
  // Reads what the file's journal is, and its rows when this version knows their schema;
  // writes nothing.
  void examine(Database& db) const;
  void ready() const {
    if (!db_ || looked_) return;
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
  // The rows as the file held them at the last read or save, for a revert.
  mutable std::vector<JournalEntry> savedRows_;
  std::vector<JournalEntry> added_;
  std::set<std::int64_t> removed_;
};

// The journal as saved in a database file, without opening a store on it; newerVersion tells
// a journal this version does not read. read: lets the tables read the file (the platform's).
std::vector<JournalEntry> savedJournal(const std::function<void(StoreTables&)>& read,
                                       bool* newerVersion = nullptr);

}  // namespace lv::app
