// A prepared SQLite statement, finalised however the function that made it leaves: the one
// wrapper the store and its database view use.
#pragma once
#include <sqlite3.h>

#include <cstddef>
#include <string>
#include <type_traits>

namespace lv {

class Stmt {
 public:
  // Without a statement (the SQL failed to prepare) when false.
  Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
  ~Stmt() { sqlite3_finalize(s); }
  // A copy would finalise the same statement twice.
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  explicit operator bool() const { return s != nullptr; }
  // Steps to the next row; false at the end, on an error, or without a statement.
  bool row() { return s && sqlite3_step(s) == SQLITE_ROW; }
  // A column of the current row as text; empty for NULL.
  std::string text(int col) const {
    auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(s, col))) : "";
  }

  sqlite3_stmt* s = nullptr;
};

static_assert(!std::is_copy_constructible_v<Stmt> && !std::is_copy_assignable_v<Stmt>);

}  // namespace lv
