// The settings store on SQLite: kinds kept, saves atomic, bad files set aside, no loss.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>

#include "platform/sqlite/sqlite_store.h"
#include "scenario_support.h"

namespace {

using lv::SqliteStore;
using lv::StoreValue;

TEST(Store, KeepsTheKindEachValueWasWrittenAs) {
  lvtest::TempStore db;
  {
    SqliteStore store(db.path());
    auto& box = store.box("settings");
    box.set("gong", std::string("3"));
    box.set("musik", 3.0);
    box.set("gamma", 0.25);
    box.set("name", std::string("Grüße"));
    ASSERT_TRUE(box.save());
  }
  SqliteStore again(db.path());
  auto& box = again.box("settings");
  EXPECT_EQ(box.get("gong"), StoreValue(std::string("3")));
  EXPECT_EQ(box.get("musik"), StoreValue(3.0));
  EXPECT_EQ(box.get("gamma"), StoreValue(0.25));
  EXPECT_EQ(box.get("name"), StoreValue(std::string("Grüße")));
  EXPECT_FALSE(box.get("missing").has_value());
  // Boxes are separate name spaces.
  EXPECT_FALSE(again.box("other").get("gong").has_value());
}

TEST(Store, ReadsSeeUnsavedWritesButTheFileOnlySaves) {
  lvtest::TempStore db;
  SqliteStore store(db.path());
  auto& box = store.box("settings");
  box.set("dauer", 5.0);
  ASSERT_TRUE(box.save());
  box.set("dauer", 20.0);
  box.set("anzahl", 3.0);
  EXPECT_EQ(box.get("dauer"), StoreValue(20.0));
  auto saved = db.saved();
  EXPECT_EQ(saved.at("dauer"), StoreValue(5.0));
  EXPECT_EQ(saved.count("anzahl"), 0u);
}

TEST(Store, KillBetweenWritesAndSaveLosesOnlyTheUnsaved) {
  lvtest::TempStore db;
  auto options = lvtest::defaultOptions();
  options.store = db.path();
  // What start-up saved survives a kill: the second start sees the first one's box.
  auto out = lvtest::runScript(
      "start\n"
      "kill\n"
      "start\n"
      "state\n"
      "store\n",
      options);
  ASSERT_EQ(out.status, 0);
  EXPECT_EQ(lvtest::field(out.lines[1], "maxArchiv"), "1");
  {
    SqliteStore store(db.path());
    auto& box = store.box("settings");
    box.set("dauer", 45.0);  // written, never saved: the process ends here
  }
  auto saved = db.saved();
  EXPECT_EQ(saved.at("dauer"), StoreValue(5.0));
  EXPECT_EQ(saved.at("tag"), StoreValue(1.0));
}

TEST(Store, DamagedFileIsSetAsideAndTheAppStartsWithDefaults) {
  lvtest::TempStore db;
  {
    std::ofstream f(db.path(), std::ios::binary);
    f << "this is not a database, just some bytes that happen to lie here";
  }
  auto options = lvtest::defaultOptions();
  options.store = db.path();
  auto out = lvtest::runScript("start\nstore\nscreen\n", options);
  ASSERT_EQ(out.status, 0);
  EXPECT_EQ(lvtest::field(out.lines[0], "dauer"), "5");
  EXPECT_EQ(out.lines[1], "{\"screen\":\"menu\"}");
  int setAside = 0;
  for (const auto& entry : std::filesystem::directory_iterator(db.dir())) {
    std::string name = entry.path().filename().string();
    if (name.rfind("settings.sqlite.damaged-20260305-080000", 0) == 0) {
      ++setAside;
      std::ifstream f(entry.path());
      std::string content((std::istreambuf_iterator<char>(f)), {});
      EXPECT_EQ(content.rfind("this is not a database", 0), 0u);
    }
  }
  EXPECT_EQ(setAside, 1);
}

TEST(Store, UnwritableLocationRunsOnMemory) {
  lvtest::TempStore db;
  std::string path = (db.dir() / "no-such-folder" / "settings.sqlite").string();
  SqliteStore store(path);
  auto& box = store.box("settings");
  box.set("dauer", 10.0);
  EXPECT_FALSE(box.save());
  EXPECT_FALSE(store.persistent());
  EXPECT_EQ(box.get("dauer"), StoreValue(10.0));
}

TEST(Store, SaveIsOneTransaction) {
  // Another connection holding a write lock makes the save fail as a whole: nothing of it
  // reaches the file, and the values stay unsaved in memory for a later save.
  lvtest::TempStore db;
  db.seed({{"a", 1.0}, {"b", 1.0}});
  SqliteStore store(db.path());
  auto& box = store.box("settings");
  box.set("a", 2.0);
  box.set("b", 2.0);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db.path().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_FALSE(box.save());
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  auto saved = db.saved();
  EXPECT_EQ(saved.at("a"), StoreValue(1.0));
  EXPECT_EQ(saved.at("b"), StoreValue(1.0));
  EXPECT_TRUE(box.save());
  saved = db.saved();
  EXPECT_EQ(saved.at("a"), StoreValue(2.0));
  EXPECT_EQ(saved.at("b"), StoreValue(2.0));
}

}  // namespace
