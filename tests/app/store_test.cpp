// The settings store on SQLite: kinds kept, saves atomic, bad files set aside, no loss.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <fstream>
#include <functional>
#include <thread>

#include "app/core/settingsbox.h"
#include "platform/sqlite/sqlite_store.h"
#include "scenario_support.h"

namespace {

using lv::SqliteStore;
using lv::StoreValue;
using lvtest::field;

std::string bytesOf(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), {});
}

void sql(const std::string& path, const char* statements) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK) << statements;
  sqlite3_close(db);
}

// Two starts of the app on the file at db's path, each listing the store, and what they said.
struct TwoStarts {
  lvtest::Output out;
  std::string err;
};

TwoStarts startTwiceOn(const lvtest::TempStore& db) {
  auto options = lvtest::defaultOptions();
  options.store = db.path();
  testing::internal::CaptureStderr();
  auto out = lvtest::runScript("start\nstore\nrestart\nstore\n", options);
  return {std::move(out), testing::internal::GetCapturedStderr()};
}

int filesIn(const std::filesystem::path& dir) {
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++files;
  return files;
}

// A box as a user's earlier runs left it: course day 9, 500 minutes meditated.
const std::map<std::string, StoreValue> kUsedBox = {
    {"anzahl", 3.0},    {"dauer", 20.0},          {"einleitungen", 0.0},
    {"gamma", 0.5},     {"gesamtMinuten", 500.0}, {"gong", std::string("3")},
    {"maxArchiv", 9.0}, {"musik", 2.0},           {"spielMusik", 1.0},
    {"tag", 9.0},       {"tagImMonat", 4.0}};

const char* const kFirstRunStore =
    "{\"store\":{\"anzahl\":1,\"dauer\":5,\"einleitungen\":1,\"gamma\":0.7,\"gesamtMinuten\":0,"
    "\"gong\":1,\"maxArchiv\":0,\"musik\":1,\"spielMusik\":0,\"tag\":1,\"tagImMonat\":5}}";

struct BadFileCase {
  const char* name;
  std::function<void(const std::string& path)> spoil;  // applied to a file holding kUsedBox
};

std::ostream& operator<<(std::ostream& o, const BadFileCase& c) { return o << c.name; }

void cutShort(const std::string& path, std::uintmax_t bytes) {
  std::filesystem::resize_file(path, std::filesystem::file_size(path) - bytes);
}

const BadFileCase badFileCases[] = {
    // A cut inside the last page reads as zeros: garbage keys or lost rows that pass every check.
    {"CutBy1", [](const std::string& p) { cutShort(p, 1); }},
    {"CutBy6", [](const std::string& p) { cutShort(p, 6); }},
    {"CutBy13", [](const std::string& p) { cutShort(p, 13); }},
    // Written by a newer file format: it reads, but never takes a save.
    {"NewerFileFormat",
     [](const std::string& p) {
       std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
       f.seekp(18);
       f.put('\x03');
     }},
    {"OlderFileFormat",
     [](const std::string& p) {
       std::ofstream f(p, std::ios::binary | std::ios::trunc);
       f << "** This file contains an SQLite 2.1 database **" << std::string(8144, '\0');
     }},
    // The schema format number's low byte: SQLite refuses the file as an unsupported format.
    {"SchemaFormatByte",
     [](const std::string& p) {
       std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
       f.seekg(47);
       char c = 0;
       f.get(c);
       f.seekp(47);
       f.put(static_cast<char>(c ^ 0x01));
     }},
    // Whole pages and a good header, but rows out of key order: only the full check sees it.
    {"RowsOutOfKeyOrder",
     [](const std::string& p) {
       sql(p,
           "PRAGMA writable_schema = ON;"
           "UPDATE sqlite_schema SET sql = replace(sql, 'PRIMARY KEY (box, key)',"
           " 'PRIMARY KEY (box, key DESC)') WHERE name = 'box_values'");
     }},
    {"TableWithOtherColumns",
     [](const std::string& p) {
       std::filesystem::remove(p);
       sql(p,
           "CREATE TABLE box_values (name TEXT, val);"
           "INSERT INTO box_values VALUES ('gesamtMinuten', 500)");
     }},
    // Without the key every save adds rows, and a read may find an older one.
    {"TableWithoutItsKey",
     [](const std::string& p) {
       std::filesystem::remove(p);
       sql(p,
           "CREATE TABLE box_values (box, key, value, note);"
           "INSERT INTO box_values VALUES ('settings', 'gesamtMinuten', 500, NULL)");
     }},
    {"View",
     [](const std::string& p) {
       std::filesystem::remove(p);
       sql(p,
           "CREATE TABLE t (box, key, value);"
           "INSERT INTO t VALUES ('settings', 'gesamtMinuten', 500);"
           "CREATE VIEW box_values AS SELECT * FROM t");
     }},
};

class BadStoreFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadStoreFile, IsKeptAsideAndTheAppStartsOnAFreshOne) {
  lvtest::TempStore db;
  db.seed(kUsedBox);
  ASSERT_EQ(std::filesystem::file_size(db.path()) % 4096, 0u);
  GetParam().spoil(db.path());
  const std::string original = bytesOf(db.path());
  auto [out, err] = startTwiceOn(db);
  ASSERT_EQ(out.status, 0);
  ASSERT_EQ(out.lines.size(), 2u);
  // On defaults, saved into a fresh file that takes the next save too.
  EXPECT_EQ(out.lines[0], kFirstRunStore);
  EXPECT_EQ(field(out.lines[1], "maxArchiv"), "1");
  EXPECT_EQ(field(out.lines[1], "saveFailed"), "<unset>");
  // The bad file is kept as it was, once, under the dated name, and the user is told where.
  const auto aside = db.dir() / "settings.sqlite.damaged-20260305-080000";
  EXPECT_EQ(bytesOf(aside), original);
  EXPECT_EQ(filesIn(db.dir()), 2);
  EXPECT_NE(err.find("kept as " + aside.string()), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Store, BadStoreFile, ::testing::ValuesIn(badFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct UnwritableCase {
  const char* name;
  bool folder;  // the folder is read-only, the file itself writable
};

std::ostream& operator<<(std::ostream& o, const UnwritableCase& c) { return o << c.name; }

class UnwritableStore : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(UnwritableStore, ReadsRunsOnInMemoryAndSaysSoOnce) {
  lvtest::TempStore db;
  db.seed(kUsedBox);
  const std::string original = bytesOf(db.path());
  if (GetParam().folder) {
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(db.path().c_str(), 65534, 65534), 0);
    }
    ::chmod(db.dir().c_str(), 0555);
  } else {
    ::chmod(db.path().c_str(), 0444);
  }
  auto options = lvtest::defaultOptions();
  options.store = db.path();
  lvtest::Output out;
  std::string err;
  {
    lvtest::WithoutPrivileges user;
    if (!user.active()) {
      ::chmod(db.dir().c_str(), 0755);
      GTEST_SKIP() << "cannot act as an ordinary user";
    }
    testing::internal::CaptureStderr();
    // Start-up saves, and so does the lesson's start button: both fail.
    out = lvtest::runScript(
        "start\nstore\nstate\ntap Ich will meditieren!\nwait 150\ntap starten1-de_DE.png\n"
        "wait 400\nstate\nstore\n",
        options);
    err = testing::internal::GetCapturedStderr();
  }
  ::chmod(db.dir().c_str(), 0755);
  ASSERT_EQ(out.status, 0) << out.lines.back();
  auto stores = out.with("\"store\"");
  ASSERT_EQ(stores.size(), 2u);
  for (const auto& s : stores) {
    EXPECT_EQ(field(s, "saveFailed"), "true") << s;
    EXPECT_EQ(field(s, "gesamtMinuten"), "500") << s;
    EXPECT_EQ(field(s, "tag"), "9") << s;
  }
  // The stored values were read, and the new day goes on in memory.
  auto states = out.with("\"state\"");
  EXPECT_EQ(field(states[0], "mediTag"), "10");
  EXPECT_EQ(field(states[0], "medDauer"), "20");
  EXPECT_EQ(field(states[1], "mediTag"), "10");
  EXPECT_EQ(bytesOf(db.path()), original);
  // One line for the run, naming the file and why.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(err.rfind("lumivara: settings not saved to " + db.path() + ": ", 0), 0u) << err;
  EXPECT_NE(err.find("readonly"), std::string::npos) << err;
}

const UnwritableCase unwritableCases[] = {{"ReadOnlyFile", false}, {"ReadOnlyFolder", true}};

INSTANTIATE_TEST_SUITE_P(Store, UnwritableStore, ::testing::ValuesIn(unwritableCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Store, AFailedSaveIsTriedAgainAtTheNext) {
  lvtest::TempStore db;
  db.seed({{"tag", 9.0}});
  ::chmod(db.path().c_str(), 0444);
  std::unique_ptr<SqliteStore> store;
  {
    lvtest::WithoutPrivileges user;
    if (!user.active()) GTEST_SKIP() << "cannot act as an ordinary user";
    store = std::make_unique<SqliteStore>(db.path());
    auto& box = store->box("settings");
    EXPECT_EQ(box.get("tag"), StoreValue(9.0));
    box.set("tag", 10.0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(box.save());
    EXPECT_FALSE(box.save());
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    EXPECT_TRUE(store->lastSaveFailed());
  }
  // The file became writable while the app ran: the next save brings everything in memory.
  ::chmod(db.path().c_str(), 0644);
  auto& box = store->box("settings");
  box.set("dauer", 30.0);
  EXPECT_TRUE(box.save());
  EXPECT_FALSE(store->lastSaveFailed());
  auto saved = db.saved();
  EXPECT_EQ(saved.at("tag"), StoreValue(10.0));
  EXPECT_EQ(saved.at("dauer"), StoreValue(30.0));
}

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

// What a file holds: its schema objects other than SQLite's own, and whether it passes the
// full check.
std::string schemaOf(const std::string& path) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_exec(
        db,
        "SELECT type || ' ' || name FROM sqlite_schema WHERE name NOT LIKE 'sqlite%'"
        " UNION ALL SELECT integrity_check FROM pragma_integrity_check",
        [](void* to, int, char** row, char**) {
          *static_cast<std::string*>(to) += std::string(row[0] ? row[0] : "NULL") + ";";
          return 0;
        },
        &out, nullptr);
  }
  sqlite3_close(db);
  return out;
}

struct FreshFileCase {
  const char* name;
  bool emptyFileThere;  // a file of no bytes lies at the path; otherwise none does
};

std::ostream& operator<<(std::ostream& o, const FreshFileCase& c) { return o << c.name; }

class FreshStoreFile : public ::testing::TestWithParam<FreshFileCase> {};

TEST_P(FreshStoreFile, GetsTheTableAndTheFirstRunsValues) {
  lvtest::TempStore db;
  if (GetParam().emptyFileThere) std::ofstream(db.path(), std::ios::binary).flush();
  auto [out, err] = startTwiceOn(db);
  ASSERT_EQ(out.status, 0);
  ASSERT_EQ(out.lines.size(), 2u);
  EXPECT_EQ(out.lines[0], kFirstRunStore);
  // The next start reads them back from the file and saves on top.
  EXPECT_EQ(field(out.lines[1], "maxArchiv"), "1");
  EXPECT_EQ(db.saved().at("maxArchiv"), StoreValue(1.0));
  EXPECT_EQ(schemaOf(db.path()), "table box_values;ok;");
  // Nothing was set aside, nothing said.
  EXPECT_EQ(filesIn(db.dir()), 1);
  EXPECT_EQ(err, "");
}

const FreshFileCase freshFileCases[] = {{"NoFile", false}, {"FileOfNoBytes", true}};

INSTANTIATE_TEST_SUITE_P(Store, FreshStoreFile, ::testing::ValuesIn(freshFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Store, AnEmptyFileAnotherProcessFillsWhileItIsOpenedIsStillChecked) {
  // Empty when the store looks at it, someone else's by the time the store gets the file's
  // lock: it is set aside like any file not ours, never taken for a fresh one.
  lvtest::TempStore db;
  std::ofstream(db.path(), std::ios::binary).flush();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db.path().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other,
                         "BEGIN EXCLUSIVE; CREATE TABLE notes (text);"
                         " INSERT INTO notes VALUES ('not settings')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  ASSERT_EQ(std::filesystem::file_size(db.path()), 0u);
  // The other process commits while the store waits for the lock.
  std::thread committer([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
  });
  testing::internal::CaptureStderr();
  SqliteStore store(
      db.path(), [] { return lv::LocalTime{2026, 3, 5, 8, 0, 0}; }, 60000);
  std::string err = testing::internal::GetCapturedStderr();
  committer.join();
  ASSERT_FALSE(store.setAside().empty()) << err;
  EXPECT_EQ(schemaOf(store.setAside()), "table notes;ok;");
  EXPECT_TRUE(store.persistent());
  EXPECT_FALSE(store.unread());
  auto& box = store.box("settings");
  EXPECT_TRUE(box.all().empty());
  box.set("dauer", 10.0);
  EXPECT_TRUE(box.save());
  EXPECT_EQ(db.saved().at("dauer"), StoreValue(10.0));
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
  SqliteStore store(db.path(), {}, 10);  // the other connection's lock is not waited out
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

TEST(Store, ASaveSavesEveryBoxInOneTransaction) {
  // A session's minutes (settings) and the end of its running record (session) are saved
  // together or not at all, so that no start-up can credit the session a second time.
  lvtest::TempStore db;
  db.seed({{"gesamtMinuten", 100.0}});
  SqliteStore store(db.path(), {}, 10);
  auto& settings = store.box("settings");
  auto& session = store.box("session");
  settings.add("gesamtMinuten", 2, 0, 1e9);
  session.set("start", 0.0);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db.path().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_FALSE(store.save());
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(db.saved().at("gesamtMinuten"), StoreValue(100.0));
  EXPECT_TRUE(SqliteStore::readSaved(db.path(), "session").empty());
  const auto commits = store.commits();
  EXPECT_TRUE(store.save());
  EXPECT_EQ(store.commits(), commits + 1);
  EXPECT_EQ(db.saved().at("gesamtMinuten"), StoreValue(102.0));
  EXPECT_EQ(SqliteStore::readSaved(db.path(), "session").at("start"), StoreValue(0.0));
  // Nothing is left for a box's own save.
  EXPECT_TRUE(session.save());
  EXPECT_EQ(store.commits(), commits + 1);
}

TEST(Store, ContentsFetchedElsewhereAreAwaitedThenTakenWithThisRunsWritesOnTop) {
  // The browser's kept copy could not be read at the start: the store lets go of the file it
  // opened (a stand-in), saves nothing while the contents are away, and once they are in
  // place takes them, with what this run set on top and the minutes it added added.
  lvtest::TempStore db, kept;
  kept.seed({{"gesamtMinuten", 37.0}, {"tag", 12.0}, {"dauer", 5.0}});
  testing::internal::CaptureStderr();
  SqliteStore store(db.path());
  bool arrived = false;
  store.awaitContents("kept elsewhere", [&arrived] { return arrived; });
  auto& box = store.box("settings");
  EXPECT_TRUE(box.all().empty());
  box.set("dauer", 10.0);
  box.add("gesamtMinuten", 5, 0, INT_MAX);
  EXPECT_FALSE(box.save());
  EXPECT_FALSE(store.save());
  EXPECT_TRUE(store.unread());
  EXPECT_TRUE(store.trouble().unread);
  EXPECT_TRUE(db.saved().empty());
  // In place, but not said to be: still nothing is read or written.
  std::filesystem::copy_file(kept.path(), db.path(),
                             std::filesystem::copy_options::overwrite_existing);
  EXPECT_FALSE(store.retryRead());
  EXPECT_EQ(db.saved().at("dauer"), StoreValue(5.0));
  arrived = true;
  EXPECT_TRUE(box.save());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(store.unread());
  auto file = db.saved();
  EXPECT_EQ(file.at("gesamtMinuten"), StoreValue(42.0));
  EXPECT_EQ(file.at("dauer"), StoreValue(10.0));
  EXPECT_EQ(file.at("tag"), StoreValue(12.0));
  EXPECT_EQ(box.get("tag"), StoreValue(12.0));
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("cannot be read yet (kept elsewhere)"), std::string::npos) << err;
}

}  // namespace

namespace {

// A text in the file is read as a number one way, whoever reads it: the settings box (which a
// screen shows) and the store's addition to the total (which a session makes) agree.
TEST(Store, AStoredTextIsTheSameNumberToEveryReader) {
  struct Case {
    const char* text;
    std::optional<double> number;
  } cases[] = {{"12", 12},
               {"+7", 7},
               {"600.5", 600.5},
               {"1e3", std::nullopt},
               {"0x10", std::nullopt},
               {" 12", std::nullopt},
               {"12abc", std::nullopt},
               {"inf", std::nullopt}};
  for (const Case& c : cases) {
    lvtest::TempStore db;
    {
      SqliteStore store(db.path());
      store.box("settings").set("gesamtMinuten", std::string(c.text));
      ASSERT_TRUE(store.save());
    }
    EXPECT_EQ(lv::app::numericValue(StoreValue(std::string(c.text))), c.number) << c.text;
    SqliteStore store(db.path());
    store.box("settings").add("gesamtMinuten", 5, 0, 2147483647);
    ASSERT_TRUE(store.save());
    EXPECT_EQ(db.saved().at("gesamtMinuten"), StoreValue(c.number.value_or(0) + 5)) << c.text;
  }
}

// A change whose save failed can be taken back whole: the boxes hold what the file holds.
TEST(Store, ARevertTakesBackEveryChangeSinceTheLastSave) {
  lvtest::TempStore db;
  SqliteStore store(db.path());
  auto& box = store.box("settings");
  box.set("tag", 3.0);
  ASSERT_TRUE(store.save());
  box.set("tag", 9.0);
  box.set("gong", std::string("4"));
  box.add("gesamtMinuten", 50, 0, 2147483647);
  store.box("journal").set("reminder", 480.0);
  store.revert();
  EXPECT_EQ(box.get("tag"), StoreValue(3.0));
  EXPECT_FALSE(box.get("gong"));
  EXPECT_FALSE(box.get("gesamtMinuten"));
  EXPECT_FALSE(store.box("journal").get("reminder"));
  ASSERT_TRUE(store.save());
  EXPECT_EQ(db.saved(), (std::map<std::string, StoreValue>{{"tag", 3.0}}));
}

}  // namespace
