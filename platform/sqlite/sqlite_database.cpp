/*
 * Runs one SQL statement at a time on a connection it neither opens nor closes, and copies the
 * result into the engine's own value types.
 */
#include "platform/sqlite/sqlite_database.h"

#include <sqlite3.h>

#include "platform/sqlite/stmt.h"

namespace lv {

// Without a connection, or when the statement cannot be prepared, the result is false. If a later
// step fails, rows already copied stay in the list.
bool SqliteDatabase::run(const std::string& sql, const std::vector<DbValue>& params,
                         std::vector<DbRow>* rows) {
  if (!db_) return false;
  Stmt q(db_, sql.c_str());
  if (!q) return false;
  for (std::size_t i = 0; i < params.size(); ++i) {
    const int at = static_cast<int>(i) + 1;
    const DbValue& v = params[i];
    if (auto* n = std::get_if<std::int64_t>(&v))
      sqlite3_bind_int64(q.s, at, *n);
    else if (auto* d = std::get_if<double>(&v))
      sqlite3_bind_double(q.s, at, *d);
    else if (auto* t = std::get_if<std::string>(&v))
      sqlite3_bind_text(q.s, at, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
    else
      sqlite3_bind_null(q.s, at);
  }
  while (true) {
    const int step = sqlite3_step(q.s);
    if (step == SQLITE_DONE) return true;
    if (step != SQLITE_ROW) return false;
    // The statement is still stepped to its end when no rows are wanted, as stopping at the first
    // row could leave its work undone.
    if (!rows) continue;
    DbRow row;
    for (int c = 0; c < sqlite3_column_count(q.s); ++c) {
      switch (sqlite3_column_type(q.s, c)) {
        case SQLITE_INTEGER:
          row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(q.s, c)));
          break;
        case SQLITE_FLOAT:
          row.emplace_back(sqlite3_column_double(q.s, c));
          break;
        case SQLITE_NULL:
          row.emplace_back(std::monostate{});
          break;
        default:
          row.emplace_back(q.text(c));
      }
    }
    rows->push_back(std::move(row));
  }
}

// SQLite turns autocommit off from BEGIN until the COMMIT or ROLLBACK.
bool SqliteDatabase::inTransaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

}  // namespace lv
