// What the settings store promises beyond a single clean run: a file another process holds is
// never written over, two writers keep each other's minutes, the total is held at its top, a
// quit saves what the screen would, and a failed save leaves nothing open behind it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <climits>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/core/context.h"
#include "app/lumivara.h"
#include "scenario_support.h"

namespace {

using lv::SqliteStore;
using lv::StoreValue;
using lvtest::field;

using Runner = lvtest::StepRunner;

lv::sim::ScenarioOptions on(const lvtest::TempStore& db) {
  auto o = lvtest::defaultOptions();
  o.store = db.path();
  return o;
}

// A box as years of practice leave it; the day of the month is the runner's, so the course
// day does not move at start-up.
const std::map<std::string, StoreValue> kPractised = {
    {"tag", 12.0},  {"maxArchiv", 12.0}, {"gesamtMinuten", 37.0},
    {"dauer", 5.0}, {"anzahl", 0.0},     {"gong", std::string("3")},
    {"musik", 2.0}, {"spielMusik", 0.0}, {"einleitungen", 0.0},
    {"gamma", 0.7}, {"tagImMonat", 5.0}};

// A five-minute session to its end.
constexpr const char* kSession = "enter meditationstart\nwait 300500\n";

using lvtest::Lock;

TEST(StorePromises, AFileLockedAtStartUpIsReadLaterAndNeverOverwrittenWithDefaults) {
  lvtest::TempStore db;
  db.seed(kPractised);
  Runner run(on(db));
  Lock lock(db.path());
  testing::internal::CaptureStderr();
  auto during = run(std::string("start\nstate\nshow\n") + kSession + "screen\n");
  lock.release();
  auto file = db.saved();
  // Nothing was saved over the file while it could not be read.
  EXPECT_EQ(file.at("tag"), StoreValue(12.0));
  EXPECT_EQ(file.at("gesamtMinuten"), StoreValue(37.0));
  auto after = run("wait 1500\nstate\nstore\nrestart\nstate\n");
  std::string err = testing::internal::GetCapturedStderr();
  // Said once, on standard error and on the start screen.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("cannot be read yet"), std::string::npos) << err;
  bool noticed = false;
  for (const auto& l : during) noticed |= l.find("nicht gelesen werden") != std::string::npos;
  EXPECT_TRUE(noticed);
  // Read once the lock went: the user's values, with the session's minutes added.
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(field(after[0], "mediTag"), "12");
  EXPECT_EQ(field(after[0], "maxArchiv"), "12");
  EXPECT_EQ(field(after[1], "gesamtMinuten"), "42");
  EXPECT_EQ(field(after[1], "tag"), "12");
  EXPECT_EQ(field(after[1], "maxArchiv"), "12");
  EXPECT_EQ(field(after[1], "gong"), "\"3\"");
  EXPECT_EQ(field(after[1], "musik"), "2");
  EXPECT_EQ(field(after[1], "saveFailed"), "<unset>");
  EXPECT_EQ(field(after[2], "mediTag"), "12");
}

TEST(StorePromises, TwoProcessesOnOneFileKeepEachOthersMinutes) {
  lvtest::TempStore db;
  db.seed(kPractised);
  Runner first(on(db)), second(on(db));
  first("start\n");
  second("start\n");
  first(kSession);
  second(kSession);
  auto store = first("store\n");
  EXPECT_EQ(field(store[0], "gesamtMinuten"), "47");
  // The running process sees the other's minutes too once it has saved.
  auto state = second("enter statistik\nwait 10\nshow\n");
  bool shown = false;
  for (const auto& l : state) shown |= l.find("47") != std::string::npos;
  EXPECT_TRUE(shown);
}

TEST(StorePromises, TheTotalIsHeldAtTheLargestInt) {
  lvtest::TempStore db;
  auto box = kPractised;
  box["gesamtMinuten"] = 2147483645.0;
  db.seed(box);
  Runner run(on(db));
  auto out = run(std::string("start\n") + kSession + kSession + "store\nrestart\nstore\n");
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(field(out[0], "gesamtMinuten"), "2147483647");
  EXPECT_EQ(field(out[1], "gesamtMinuten"), "2147483647");
}

struct QuitCase {
  const char* name;
  const char* script;  // after start
  const char* key;
  const char* afterQuit;  // the stored value after quit
  const char* afterKill;  // and after kill instead
};

std::ostream& operator<<(std::ostream& o, const QuitCase& c) { return o << c.name; }

const QuitCase quitCases[] = {
    // A running session credits what has elapsed, as its cancel button would.
    {"SessionRunning", "enter meditationstart\nwait 180000\n", "gesamtMinuten", "40", "37"},
    {"MusicChosenOnItsScreen", "enter musik\nwait 10\ntap #spielMusik\n", "spielMusik", "1", "0"},
    {"IntroductionSwitchedOn", "enter einleitungen\nwait 10\ntap #einleitungen\n", "einleitungen",
     "1", "0"},
};

class Quit : public ::testing::TestWithParam<QuitCase> {};

TEST_P(Quit, RunsTheScreensLeavingAndSavesWhereKillDoesNot) {
  const QuitCase& c = GetParam();
  for (const char* end : {"quit", "kill"}) {
    lvtest::TempStore db;
    db.seed(kPractised);
    Runner run(on(db));
    auto out = run(std::string("start\n") + c.script + end + "\nstore\n");
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(field(out.back(), c.key), std::string(end) == "quit" ? c.afterQuit : c.afterKill)
        << c.name << " " << end;
  }
}

INSTANTIATE_TEST_SUITE_P(StorePromises, Quit, ::testing::ValuesIn(quitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StorePromises, EnterTakesEffectAtTheStartOfTheNextWait) {
  lvtest::TempStore db;
  db.seed(kPractised);
  Runner run(on(db));
  auto out = run("start\nenter meditationstart\nwait 300500\nscreen\nstore\n");
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], "{\"screen\":\"menu\"}");
  EXPECT_EQ(field(out[1], "gesamtMinuten"), "42");
}

TEST(StorePromises, ASaveThatFailsAtCommitLeavesNoTransactionOpen) {
  // A reader holding the file makes the commit wait for it, and fail; the next save, with the
  // reader gone, must succeed rather than find its own transaction still open.
  lvtest::TempStore db;
  db.seed({{"a", 1.0}});
  SqliteStore store(db.path(), {}, 10);
  auto& box = store.box("settings");
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open(db.path().c_str(), &reader), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT * FROM box_values", nullptr, nullptr, nullptr),
            SQLITE_OK);
  box.set("a", 2.0);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(box.save());
  testing::internal::GetCapturedStderr();
  sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(reader);
  box.set("b", 3.0);
  EXPECT_TRUE(box.save());
  EXPECT_EQ(db.saved().at("a"), StoreValue(2.0));
  EXPECT_EQ(db.saved().at("b"), StoreValue(3.0));
}

TEST(StorePromises, AdditionsMadeWhileSavesFailReachTheFileWithTheNextGoodSave) {
  lvtest::TempStore db;
  db.seed({{"gesamtMinuten", 37.0}});
  SqliteStore store(db.path(), {}, 10);
  auto& box = store.box("settings");
  {
    Lock lock(db.path());
    box.add("gesamtMinuten", 5, 0, INT_MAX);
    box.set("dauer", 20.0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(box.save());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(box.get("gesamtMinuten"), StoreValue(42.0));
  }
  box.add("gesamtMinuten", 3, 0, INT_MAX);
  EXPECT_TRUE(box.save());
  EXPECT_EQ(db.saved().at("gesamtMinuten"), StoreValue(45.0));
  EXPECT_EQ(db.saved().at("dauer"), StoreValue(20.0));
}

// An addition is made to what the file holds whenever the file is read: at once, or, for a
// file another process held at start-up, at its first read, so that memory shows the sum
// before any save. The sum stays in the addition's range even when the file holds a value
// beyond it (another program's, a damaged one).
TEST(StorePromises, AnAdditionIsMadeToWhatTheFileHoldsAndStaysInItsRange) {
  struct Case {
    double file;
    int delta;
    double sum;
  } cases[] = {
      {37, 5, 42}, {-50, 5, 0}, {10, -20, 0}, {2147483645, 5, 2147483647}, {3e9, -5, 2147483647}};
  for (const Case& c : cases) {
    for (bool locked : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.file << " + " << c.delta << (locked ? ", locked" : ""));
      lvtest::TempStore db;
      db.seed({{"gesamtMinuten", c.file}});
      std::optional<Lock> lock;
      if (locked) lock.emplace(db.path());
      testing::internal::CaptureStderr();
      SqliteStore store(db.path(), {}, 10);
      auto& box = store.box("settings");
      box.add("gesamtMinuten", c.delta, 0, INT_MAX);
      if (locked) {
        EXPECT_TRUE(store.unread());
        lock->release();
        EXPECT_TRUE(store.retryRead());
      }
      testing::internal::GetCapturedStderr();
      EXPECT_EQ(box.get("gesamtMinuten"), StoreValue(c.sum));
      EXPECT_TRUE(store.save());
      EXPECT_EQ(db.saved().at("gesamtMinuten"), StoreValue(c.sum));
      EXPECT_EQ(box.get("gesamtMinuten"), StoreValue(c.sum));
    }
  }
}

TEST(StorePromises, ASecondDamagedFileInTheSameSecondIsKeptBesideTheFirst) {
  lvtest::TempStore db;
  auto spoil = [&](const char* text) {
    std::ofstream f(db.path(), std::ios::binary | std::ios::trunc);
    f << text << std::string(4096, 'x');
  };
  spoil("first damaged file");
  Runner run(on(db));
  run("start\nkill\n");
  spoil("second damaged file");
  run("start\n");
  auto read = [](const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(f)), {});
    return s.substr(0, s.find('x'));  // the text before the padding
  };
  const auto first = db.dir() / "settings.sqlite.damaged-20260305-080000";
  EXPECT_EQ(read(first), "first damaged file");
  EXPECT_EQ(read(first.string() + "-2"), "second damaged file");
}

}  // namespace

namespace {

TEST(StorePromises, AFileSetAsideIsSaidOnceOnTheStartScreenUntilTapped) {
  lvtest::TempStore db;
  // In a folder as deep as a home folder's settings, so the path takes lines of its own.
  const auto folder = db.dir() / "home" / "someone" / ".local" / "share" / "Lumivara" / "Lumivara";
  std::filesystem::create_directories(folder);
  const std::string store = (folder / "settings.sqlite").string();
  {
    std::ofstream f(store, std::ios::binary);
    f << "not a settings file" << std::string(4096, 'x');
  }
  auto options = lvtest::defaultOptions();
  options.store = store;
  Runner run(options);
  testing::internal::CaptureStderr();
  auto first = run("start\nshow\n");
  testing::internal::GetCapturedStderr();
  const std::string aside = store + ".damaged-20260305-080000";
  const std::string said =
      "Die Datei mit deinen Einstellungen war besch\u00e4digt, deshalb hat die App mit neuen "
      "Einstellungen begonnen. Die alte Datei findest du hier: ";
  std::string text, panel;
  for (const auto& l : first) {
    if (l.find(said + aside) != std::string::npos) text = l;
    if (l.find("\"kind\":\"button\"") != std::string::npos && field(l, "w") == "300") panel = l;
  }
  ASSERT_FALSE(text.empty()) << "the notice names where the old file is";
  ASSERT_FALSE(panel.empty());
  // The panel holds the whole text, the long path included, and ends above the entries.
  auto at = [](const std::string& l, const char* k) { return std::stof(field(l, k)); };
  EXPECT_LE(at(panel, "y"), at(text, "y"));
  EXPECT_GE(at(panel, "y") + at(panel, "h"), at(text, "y") + at(text, "h"));
  EXPECT_LE(at(panel, "y") + at(panel, "h"), 300.f);
  auto after =
      run("tap " + said + aside + "\nshow\ntap Optionen\nwait 150\nback\nwait 150\nshow\n");
  for (const auto& l : after) EXPECT_EQ(l.find("alte Datei"), std::string::npos) << l;
  // The practice goes on under it: the entries answer as ever.
  auto entry = run("tap Ich will meditieren!\nwait 150\nscreen\n");
  EXPECT_EQ(entry.back(), "{\"screen\":\"zwischentext\"}");
}

}  // namespace

namespace {

// The settings store with a copy kept elsewhere, as the browser keeps it in IndexedDB: a save
// returns before its copy has ended, and the copy's failure is learnt later.
class KeptElsewhere : public lv::KeyValueStore {
 public:
  explicit KeptElsewhere(lv::KeyValueStore& store) : store_(store) {}
  lv::KeyValueBox& box(const std::string& name) override { return store_.box(name); }
  bool save() override { return store_.save(); }
  void revert() override { store_.revert(); }
  void attach(lv::StoreTables& t) override { store_.attach(t); }
  void detach(lv::StoreTables& t) override { store_.detach(t); }
  lv::StoreTrouble trouble() const override {
    lv::StoreTrouble t = store_.trouble();
    t.saveFailed = t.saveFailed || copyFailed_;
    return t;
  }
  void onTroubleChanged(std::function<void()> listener) override {
    listener_ = std::move(listener);
  }
  // A copy ends, as an event of its own.
  void copyEnded(lv::Engine& engine, bool failed) {
    copyFailed_ = failed;
    engine.dispatch([this] {
      if (listener_) listener_();
    });
  }

 private:
  lv::KeyValueStore& store_;
  bool copyFailed_ = false;
  std::function<void()> listener_;
};

struct KeptWorld {
  lvtest::TempStore db;
  lv::sim::SimClock clock;
  lv::sim::SimTextMetrics metrics;
  lv::ResourceDir resources{LUMIVARA_RESOURCE_DIR};
  lv::sim::SimAudio audio{clock, resources};
  lv::sim::SimSystem system{lv::SystemInfo{"Android", "14", "de_DE", "de_DE"}};
  lv::SqliteStore sqlite{db.path()};
  KeptElsewhere store{sqlite};
  lv::Services services{clock, metrics, resources, store, audio, system};
  lv::Engine engine{services};
  lv::app::Lumivara app{engine};

  void settle(lv::Millis ms = 500) {
    for (lv::Millis t = 0; t < ms; t += 50) {
      clock.advanceTo(clock.now() + 50);
      engine.update();
    }
  }
  // The buttons whose label holds `text` on the screen shown.
  std::vector<lv::SemanticNode> saying(const std::string& text) {
    std::vector<lv::SemanticNode> found;
    for (const auto& n : engine.semantics())
      if (n.role == lv::Role::Button && n.label.find(text) != std::string::npos) found.push_back(n);
    return found;
  }
  int announced(const std::string& text) {
    int n = 0;
    for (const auto& a : engine.takeAnnouncements()) n += a.find(text) != std::string::npos;
    return n;
  }
};

const std::string kNotSaved = "Deine Einstellungen konnten nicht gespeichert werden.";

TEST(StorePromises, ACopyThatFailsAfterItsSaveIsSaidAtOnceOnTheScreenShown) {
  KeptWorld w;
  w.app.start();
  w.settle();
  EXPECT_TRUE(w.saying(kNotSaved).empty());
  // On the start screen, where a session returns to: in its own place, and to a screen reader.
  w.engine.takeAnnouncements();
  w.store.copyEnded(w.engine, true);
  auto onMenu = w.saying(kNotSaved);
  ASSERT_EQ(onMenu.size(), 1u);
  EXPECT_FLOAT_EQ(onMenu[0].box.y, 172);
  EXPECT_EQ(w.announced(kNotSaved), 1);
  // Told again of the same trouble: nothing more.
  w.store.copyEnded(w.engine, true);
  EXPECT_EQ(w.saying(kNotSaved).size(), 1u);
  EXPECT_EQ(w.announced(kNotSaved), 0);
}

TEST(StorePromises, ACopyThatFailsWhileAnotherScreenShowsIsSaidThereUntilTapped) {
  KeptWorld w;
  w.app.start();
  w.settle();
  w.app.context().nav.gotoScreen("einstellungen", lv::Transition::none());
  w.settle();
  ASSERT_EQ(w.engine.scenes().currentName(), "einstellungen");
  w.engine.takeAnnouncements();
  w.store.copyEnded(w.engine, true);
  auto shown = w.saying(kNotSaved);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_GE(shown[0].box.y, 85);  // below the header
  EXPECT_EQ(w.announced(kNotSaved), 1);
  // A tap takes it away, for this screen and the start screen after it.
  const lv::Box b = shown[0].box;
  w.engine.touch(lv::TouchPhase::Down, {b.x + b.w / 2, b.y + b.h / 2});
  w.engine.touch(lv::TouchPhase::Up, {b.x + b.w / 2, b.y + b.h / 2});
  w.settle();
  EXPECT_TRUE(w.saying(kNotSaved).empty());
  EXPECT_EQ(w.engine.scenes().currentName(), "einstellungen");
  w.app.context().nav.gotoScreen("menu", lv::Transition::none());
  w.settle();
  EXPECT_TRUE(w.saying(kNotSaved).empty());
}

}  // namespace
