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
  bool newerVersion() const override { return state_ == State::Newer; }

  // The store opened its file: the journal's tables are created when the file has none, and
  // its rows are read once, when this version knows their schema.
  void opened(sqlite3* db);
  bool pending() const { return !added_.empty() || !removed_.empty(); }
  // Inside the store's transaction; false rolls the whole save back.
  bool writePending(sqlite3* db);
  // The transaction committed: the pending changes are now the file's.
  void committed();

 private:
  enum class State { Unknown, Ours, Newer, Foreign };
  std::function<bool()> save_;
  State state_ = State::Unknown;
  bool loaded_ = false;
  std::vector<JournalEntry> rows_;
  std::vector<JournalEntry> added_;
  std::set<std::int64_t> removed_;
};

}  // namespace lv
