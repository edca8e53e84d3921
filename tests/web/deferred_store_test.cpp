// The page's store while SQLite's code is on its way: what the app writes meanwhile reaches the
// file as it would have straight away, nothing touches the file before the code is there, and
// settings to read open the file at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/database.h"
#include "platform/sqlite/sqlite_store.h"
#include "platform/web/deferred_store.h"

namespace {

using lv::KeyValueStore;
using lv::SqliteStore;
using lv::StoreValue;
using lv::web::DeferredStore;

struct TempDir {
  TempDir() {
    char name[] = "/tmp/lumivara-deferred-XXXXXX";
    path = mkdtemp(name);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string file(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

// One write of the app, as a box takes it.
struct Write {
  const char* box;
  const char* key;
  enum { Set, Add, Save, Revert } kind;
  StoreValue value;
  double delta = 0, minimum = 0, maximum = 0;
};
Write set(const char* box, const char* key, StoreValue v) {
  return {box, key, Write::Set, std::move(v)};
}
Write add(const char* box, const char* key, double delta, double minimum, double maximum) {
  return {box, key, Write::Add, StoreValue{0.0}, delta, minimum, maximum};
}
Write save() { return {"", "", Write::Save, StoreValue{0.0}}; }
Write revert() { return {"", "", Write::Revert, StoreValue{0.0}}; }

void writeAll(KeyValueStore& store, const std::vector<Write>& writes) {
  for (const Write& w : writes) {
    switch (w.kind) {
      case Write::Set:
        store.box(w.box).set(w.key, w.value);
        break;
      case Write::Add:
        store.box(w.box).add(w.key, w.delta, w.minimum, w.maximum);
        break;
      case Write::Save:
        EXPECT_TRUE(store.save());
        break;
      case Write::Revert:
        store.revert();
        break;
    }
  }
}

struct Case {
  const char* what;
  std::vector<Write> writes;
};

TEST(DeferredStore, WritesMadeBeforeSqliteComesReachTheFileAsMadeAtOnce) {
  const Case cases[] = {
      {"start-up's defaults and its save",
       {set("lumivara", "gamma", 0.7), set("lumivara", "maxArchiv", 0.0), save()}},
      {"a value set twice", {set("lumivara", "dauer", 5.0), set("lumivara", "dauer", 7.0), save()}},
      {"additions held within their bounds",
       {add("lumivara", "gesamtMinuten", 30, 0, 100), add("lumivara", "gesamtMinuten", 90, 0, 100),
        add("lumivara", "gesamtMinuten", -500, 0, 100),
        add("lumivara", "gesamtMinuten", 12, 0, 100), save()}},
      {"an addition to a value set meanwhile, and to a decimal text",
       {set("lumivara", "tag", 3.0), add("lumivara", "tag", 2, 1, 150),
        set("lumivara", "zahl", std::string("12.5")), add("lumivara", "zahl", 1, 0, 99), save()}},
      {"texts and two boxes, saved twice",
       {set("lumivara", "gong", std::string("3")), save(), set("session", "start", 1.5e12),
        set("session", "plan", std::string("10 1")), save()}},
      {"writes after the last save",
       {set("lumivara", "dauer", 20.0), save(), set("lumivara", "anzahl", 2.0)}},
      {"writes dropped since the last save, then others saved",
       {set("lumivara", "dauer", 20.0), add("lumivara", "gesamtMinuten", 10, 0, 100), save(),
        set("lumivara", "dauer", 30.0), add("lumivara", "gesamtMinuten", 5, 0, 100),
        set("session", "start", 1.5e12), revert(), add("lumivara", "gesamtMinuten", 1, 0, 100),
        set("lumivara", "gong", std::string("2")), save()}},
      {"writes dropped before any save", {set("lumivara", "dauer", 20.0), revert()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // Straight away, as without the split.
    SqliteStore direct(dir.file("direct.sqlite"));
    writeAll(direct, c.writes);
    // Before SQLite's code has come, then once it is here.
    bool ready = false;
    std::unique_ptr<SqliteStore> real;
    DeferredStore held(
        [&]() -> KeyValueStore& {
          EXPECT_TRUE(ready) << "the file opened before SQLite's code came";
          real = std::make_unique<SqliteStore>(dir.file("held.sqlite"));
          return *real;
        },
        [&] { return ready; }, false);
    writeAll(held, c.writes);
    EXPECT_FALSE(held.poll());
    EXPECT_FALSE(std::filesystem::exists(dir.file("held.sqlite")));
    // Read as the store reads them.
    for (const char* box : {"lumivara", "session"})
      EXPECT_EQ(held.box(box).all(), direct.box(box).all()) << box;
    ready = true;
    EXPECT_TRUE(held.poll());
    EXPECT_TRUE(held.save());
    EXPECT_TRUE(direct.save());
    for (const char* box : {"lumivara", "session"}) {
      EXPECT_EQ(SqliteStore::readSaved(dir.file("held.sqlite"), box),
                SqliteStore::readSaved(dir.file("direct.sqlite"), box))
          << box;
      EXPECT_EQ(held.box(box).all(), direct.box(box).all()) << box;
    }
  }
}

TEST(DeferredStore, WritesAfterSqliteHasComeGoStraightToTheFile) {
  TempDir dir;
  bool ready = false;
  std::unique_ptr<SqliteStore> real;
  DeferredStore store(
      [&]() -> KeyValueStore& {
        real = std::make_unique<SqliteStore>(dir.file("s.sqlite"));
        return *real;
      },
      [&] { return ready; }, false);
  lv::KeyValueBox& box = store.box("lumivara");
  box.set("dauer", 5.0);
  ready = true;
  ASSERT_TRUE(store.poll());
  // A save that has not been asked for yet is not made for the held writes alone...
  EXPECT_TRUE(SqliteStore::readSaved(dir.file("s.sqlite"), "lumivara").empty());
  // ...and the box the app kept from before writes to the file now.
  box.add("gesamtMinuten", 10, 0, 1000);
  EXPECT_TRUE(box.save());
  auto saved = SqliteStore::readSaved(dir.file("s.sqlite"), "lumivara");
  EXPECT_EQ(saved["dauer"], StoreValue{5.0});
  EXPECT_EQ(saved["gesamtMinuten"], StoreValue{10.0});
  EXPECT_EQ(&store.box("lumivara"), &box);
}

TEST(DeferredStore, SettingsToReadOpenTheFileAtOnce) {
  TempDir dir;
  {
    SqliteStore earlier(dir.file("s.sqlite"));
    earlier.box("lumivara").set("tag", 9.0);
    EXPECT_TRUE(earlier.save());
  }
  std::unique_ptr<SqliteStore> real;
  DeferredStore store(
      [&]() -> KeyValueStore& {
        real = std::make_unique<SqliteStore>(dir.file("s.sqlite"));
        return *real;
      },
      [] { return true; }, true);
  EXPECT_TRUE(store.open());
  EXPECT_EQ(store.box("lumivara").get("tag"), StoreValue{9.0});
}

// A store kept elsewhere (the page's copy to IndexedDB) that learns of trouble after its save.
struct KeptElsewhere : SqliteStore {
  using SqliteStore::SqliteStore;
  void onTroubleChanged(std::function<void()> l) override { listener = std::move(l); }
  std::function<void()> listener;
};

TEST(DeferredStore, TroubleLearntLaterReachesTheListenerSetBeforeSqliteCame) {
  TempDir dir;
  bool ready = false;
  std::unique_ptr<KeptElsewhere> real;
  DeferredStore store(
      [&]() -> KeyValueStore& {
        real = std::make_unique<KeptElsewhere>(dir.file("s.sqlite"));
        return *real;
      },
      [&] { return ready; }, false);
  int told = 0;
  store.onTroubleChanged([&] { ++told; });
  ready = true;
  ASSERT_TRUE(store.poll());
  ASSERT_TRUE(real->listener);
  real->listener();
  EXPECT_EQ(told, 1);
  // Let go of at the app's end, also once the real store is there.
  store.onTroubleChanged({});
  EXPECT_FALSE(real->listener);
}

// The app's own tables in the file (the journal's): told there is no file while the code is on
// its way, then given the file, their pending rows saved with the held writes.
class Rows : public lv::StoreTables {
 public:
  void opened(lv::Database* db) override { seen.push_back(db != nullptr); }
  bool pending() const override { return !written; }
  bool writePending(lv::Database& db) override {
    return db.run("CREATE TABLE rows_schema (version INTEGER)") &&
           db.run("CREATE TABLE rows_list (n INTEGER)") &&
           db.run("INSERT INTO rows_list VALUES (7)");
  }
  void committed() override { written = true; }
  void reverted() override {}
  std::vector<bool> seen;
  bool written = false;
};

TEST(DeferredStore, TablesAttachedMeanwhileJoinTheFirstSave) {
  TempDir dir;
  bool ready = false;
  std::unique_ptr<SqliteStore> real;
  DeferredStore store(
      [&]() -> KeyValueStore& {
        real = std::make_unique<SqliteStore>(dir.file("s.sqlite"));
        return *real;
      },
      [&] { return ready; }, false);
  Rows rows;
  store.attach(rows);
  store.box("lumivara").set("dauer", 5.0);
  EXPECT_TRUE(store.save());
  EXPECT_EQ(rows.seen, std::vector<bool>{false});
  ready = true;
  store.poll();
  EXPECT_EQ(rows.seen, (std::vector<bool>{false, true}));
  EXPECT_TRUE(rows.written);
  EXPECT_EQ(SqliteStore::readSaved(dir.file("s.sqlite"), "lumivara")["dauer"], StoreValue{5.0});
  store.detach(rows);
  EXPECT_EQ(rows.seen.back(), false);
}

}  // namespace
