// The store's file seen as a database, for tables an app keeps there beside the boxes: the
// engine runs the app's statements inside the store's saves and knows nothing of what the
// tables hold.
#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace lv {

// A column's value as the file holds it: NULL, a whole number, a real number or a text.
using DbValue = std::variant<std::monostate, std::int64_t, double, std::string>;
using DbRow = std::vector<DbValue>;

class Database {
 public:
  virtual ~Database() = default;
  // Runs one statement with its parameters bound to ?1, ?2, ... in order; every row it gives
  // is appended to rows when rows is given. False when it fails.
  virtual bool run(const std::string& sql, const std::vector<DbValue>& params = {},
                   std::vector<DbRow>* rows = nullptr) = 0;
  // True inside a transaction (a save's).
  virtual bool inTransaction() const = 0;
};

// Tables of an app's own in the store's file. Their names begin with a group name and '_',
// and the group has a table GROUP_schema, so the store knows them for the app's own
// ("notes_schema", "notes_pages"). Attached to a store, they are told when its file
// opens and closes, and their changes are written inside every save's transaction.
class StoreTables {
 public:
  virtual ~StoreTables() = default;
  // The store opened its file (null: closed it, or it works without one).
  virtual void opened(Database* db) = 0;
  // Changes the next save must write.
  virtual bool pending() const = 0;
  // Writes them inside the save's transaction; false rolls the whole save back.
  virtual bool writePending(Database& db) = 0;
  // The save committed: what was pending is the file's now.
  virtual void committed() = 0;
  // The store dropped every change since the last save that reached the file (see
  // KeyValueStore::revert): so do the tables.
  virtual void reverted() = 0;
};

}  // namespace lv
