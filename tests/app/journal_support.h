// The journal's tests: a seeded journal, the way to its screen, and reading what the app
// printed and saved.
#pragma once
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/journal/journalstore.h"
#include "platform/sqlite/sqlite_store.h"
#include "scenario_support.h"

namespace lvtest::journal {

using lv::app::JournalEntry;

inline JournalEntry row(lv::LocalTime t, int offset, int minutes, const char* ending = "end") {
  JournalEntry e;
  e.start = t;
  e.utcOffsetMinutes = offset;
  e.plannedMinutes = minutes;
  e.creditedMinutes = minutes;
  e.gongs = 1;
  e.gong = "2";
  e.ending = ending;
  return e;
}

// Three sessions in March (one after midnight, counted for the evening before) and one in
// February; the clock stands at 2026-03-05 08:00 (+01:00).
inline void seedJournal(const lvtest::TempStore& db) {
  db.seed({{"tagImMonat", 5.0}, {"tag", 3.0}, {"gesamtMinuten", 100.0}});
  lv::SqliteStore store(db.path());
  lv::app::JournalStore journal(store);
  journal.add(row({2026, 3, 3, 7, 0, 0}, 60, 10));
  journal.add(row({2026, 3, 3, 19, 0, 0}, 60, 20, "cancel"));
  journal.add(row({2026, 3, 5, 0, 30, 0}, 60, 5));
  journal.add(row({2026, 2, 10, 21, 15, 0}, 60, 25));
  EXPECT_TRUE(journal.save());
}

inline constexpr const char* kToJournal =
    "start\nenter statistik\nwait 600\ntap Journal\nwait 600\n";

inline Output run(const lvtest::TempStore& db, const std::string& script,
                  const char* locale = "de_DE") {
  auto o = lvtest::defaultOptions();
  o.store = db.path();
  o.locale = locale;
  return lvtest::runScript(script, o);
}

inline std::string sqlText(const std::string& path, const char* query) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, query, -1, &s, nullptr);
    while (s && sqlite3_step(s) == SQLITE_ROW) {
      auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      out += std::string(t ? t : "NULL") + "\n";
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return out;
}

inline void sql(const std::string& path, const char* statements) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK) << statements;
  sqlite3_close(db);
}

// The text elements of a shown screen whose text is exactly this.
inline std::vector<std::string> shown(const Output& out, const std::string& text) {
  return out.with("\"text\":\"" + text + "\"");
}

inline std::string tempFile(const lvtest::TempStore& db, const std::string& name,
                            const std::string& text) {
  const std::string path = (db.dir() / name).string();
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

inline std::string exported(const Output& out, const std::string& name) {
  for (const auto& l : out.with("\"document\":\"" + name + "\"")) {
    // The text as printed, unescaped enough for the files' own characters.
    std::string t = l.substr(l.find("\"text\":\"") + 8);
    t.pop_back();
    t.pop_back();
    std::string o;
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i] == '\\' && i + 1 < t.size()) {
        const char e = t[++i];
        o += e == 'n' ? '\n' : e == 'r' ? '\r' : e;
      } else {
        o += t[i];
      }
    }
    return o;
  }
  return "";
}

}  // namespace lvtest::journal
