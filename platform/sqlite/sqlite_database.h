// The engine's view of a database, on an open SQLite connection.
#pragma once
#include "engine/database.h"

struct sqlite3;

namespace lv {

class SqliteDatabase : public Database {
 public:
  explicit SqliteDatabase(sqlite3* db) : db_(db) {}
  bool run(const std::string& sql, const std::vector<DbValue>& params = {},
           std::vector<DbRow>* rows = nullptr) override;
  bool inTransaction() const override;

 private:
  sqlite3* db_;
};

}  // namespace lv
