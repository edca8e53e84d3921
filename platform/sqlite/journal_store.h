// The journal of sessions in the settings file: tables of its own beside box_values, with a
// schema version of its own. Its changes are written inside the store's save transaction.
#pragma once
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/journal.h"

struct sqlite3;

namespace lv {

// The schema version this app reads and writes.
inline constexpr int kJournalSchemaVersion = 1;

// True for the name of a table or index that belongs to the journal (of any version).
bool isJournalObject(const std::string& name);

// The journal as saved in a database file, without opening a store on it; newerVersion tells
// a journal this version does not read.
std::vector<JournalEntry> readSavedJournal(const std::string& path, bool* newerVersion = nullptr);

class JournalStore : public SessionJournal {
 public:
  // save: persists the journal's pending changes through the store's save.
  explicit JournalStore(std::function<bool()> save) : save_(std::move(save)) {}

  std::vector<JournalEntry> entries() const override;
  bool add(const JournalEntry& e) override;
  bool remove(std::int64_t startUtc) override;
  bool save() override { return save_(); }
  bool newerVersion() const override;

  // The store opened its file (null: closed it). The file's journal is looked at on its first
  // use, not here: a start that never shows the journal does not wait for it. Then the tables
  // are created when the file has none, and its rows are read once, when this version knows
  // their schema.
  void opened(sqlite3* db) {
    db_ = db;
    looked_ = false;
  }
  bool pending() const { return !added_.empty() || !removed_.empty(); }
  // Inside the store's transaction; false rolls the whole save back.
  bool writePending(sqlite3* db);
  // The transaction committed: the pending changes are now the file's.
  void committed();

 private:
  enum class State { Unknown, Ours, Newer, Foreign };
  // Looks at the file's journal, once it is known to be this version's, its rows read.
  void examine(sqlite3* db) const;
  // The file's journal, looked at on the journal's first use while the file is open (once:
  // a file that cannot take the tables yet gets them with the next save that succeeds).
  void ready() const {
    if (state_ != State::Unknown || !db_ || looked_) return;
    looked_ = true;
    examine(db_);
  }
  std::function<bool()> save_;
  sqlite3* db_ = nullptr;
  mutable bool looked_ = false;
  // What the file holds, as far as it has been looked at.
  mutable State state_ = State::Unknown;
  mutable bool loaded_ = false;
  mutable std::vector<JournalEntry> rows_;
  std::vector<JournalEntry> added_;
  std::set<std::int64_t> removed_;
};

}  // namespace lv
