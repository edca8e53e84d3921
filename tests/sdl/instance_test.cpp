// One desktop app per settings file: a second start leaves the running one alone and ends,
// and the lock goes with the first one however it ends. SIGTERM is an orderly end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/journal/journalstore.h"
#include "platform/sdl/single_instance.h"
#include "platform/sqlite/sqlite_store.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

class Instances : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) / ("lumivara-instance-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string store() const { return (dir_ / "settings.sqlite").string(); }
  const fs::path& dir() const { return dir_; }

  // Starts the desktop app on the store, running for ms unless ended before.
  pid_t start(int ms, const std::string& storeFile = "") {
    return start({"--idle-report", std::to_string(ms)}, {}, storeFile);
  }
  // extraEnvironment: NAME=VALUE entries added to this process's environment.
  pid_t start(std::vector<std::string> more, std::vector<std::string> extraEnvironment = {},
              const std::string& storeFile = "") {
    std::vector<std::string> args = {LUMIVARA_DESKTOP, "--store",
                                     storeFile.empty() ? store() : storeFile};
    args.insert(args.end(), more.begin(), more.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    for (auto& e : extraEnvironment) env.push_back(e.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), env.data()), 0);
    posix_spawn_file_actions_destroy(&quiet);
    return pid;
  }
  // The exit status, or -1 when the process did not end within ms.
  static int wait(pid_t pid, int ms) {
    for (int waited = 0; waited <= ms; waited += 20) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid)
        return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
  // Until the first run has taken its lock.
  void awaitLock(const std::string& storeFile = "") {
    const std::string socket =
        lv::sdl::SingleInstance::socketPath(storeFile.empty() ? store() : storeFile);
    for (int i = 0; i < 250 && !fs::exists(socket); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

 private:
  fs::path dir_;
};

TEST_F(Instances, ASecondStartEndsAtOnceAndTheFirstRunsOn) {
#ifdef __SANITIZE_ADDRESS__
  // As the session smoke test: the offscreen window's software GL can deadlock in the
  // sanitizers' unwinding, and this test looks at processes, not at lifetimes.
  GTEST_SKIP() << "the desktop program is not run under the sanitizers";
#endif
  pid_t first = start(60000);
  awaitLock();
  pid_t second = start(60000);
  EXPECT_EQ(wait(second, 5000), 0);
  EXPECT_EQ(wait(first, 0), -1);  // still running
  // SIGTERM is a quit: the app ends in order, and its lock with it.
  kill(first, SIGTERM);
  EXPECT_EQ(wait(first, 10000), 0);
  lv::sdl::SingleInstance next(store());
  EXPECT_TRUE(next.first());
}

TEST_F(Instances, TheSameStoreThroughALinkRefusesASecondStart) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the desktop program is not run under the sanitizers";
#endif
  // The store, a link to it made before the store itself exists, and a linked folder.
  const fs::path real = dir() / "real" / "settings.sqlite";
  fs::create_directories(real.parent_path());
  fs::create_symlink(real, dir() / "linked.sqlite");
  fs::create_directory_symlink(dir() / "real", dir() / "folder");
  pid_t first = start(60000, (dir() / "linked.sqlite").string());
  awaitLock(real.string());
  ASSERT_TRUE(fs::exists(real));
  for (const fs::path& other :
       {real, dir() / "folder" / "settings.sqlite", dir() / "folder" / ".." / "linked.sqlite"}) {
    pid_t second = start(60000, other.string());
    EXPECT_EQ(wait(second, 5000), 0) << other;
    if (wait(second, 0) == -1) kill(second, SIGKILL);
    EXPECT_EQ(wait(first, 0), -1) << "the first runs on";
  }
  kill(first, SIGTERM);
  EXPECT_EQ(wait(first, 10000), 0);
}

TEST_F(Instances, SigtermEndsASessionAsItsLeavingWould) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the desktop program is not run under the sanitizers";
#endif
  // The brightness kept as a decimal text: only the session's leaving writes it back, as a
  // number; an abrupt end leaves it as it was.
  for (int signal : {SIGTERM, SIGKILL}) {
    {
      lv::SqliteStore seed(store());
      auto& box = seed.box("settings");
      box.set("gamma", std::string("0.5"));
      ASSERT_TRUE(box.save());
    }
    pid_t app = start({"--bench-session", "10,0,0"});
    awaitLock();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(app, signal);
    wait(app, 10000);
    auto saved = lv::SqliteStore::readSaved(store(), "settings");
    ASSERT_EQ(saved.count("gamma"), 1u);
    if (signal == SIGTERM)
      EXPECT_EQ(saved.at("gamma"), lv::StoreValue(0.5));
    else
      EXPECT_EQ(saved.at("gamma"), lv::StoreValue(std::string("0.5")));
  }
}

// The number a box holds under a key, as saved in the file; -1 when it holds none.
double savedNumber(const std::string& path, const char* box, const char* key) {
  auto saved = lv::SqliteStore::readSaved(path, box);
  auto it = saved.find(key);
  if (it == saved.end() || !std::holds_alternative<double>(it->second)) return -1;
  return std::get<double>(it->second);
}

TEST_F(Instances, ASessionKilledAfter130sIsCreditedTwoMinutesAtTheNextStartOnce) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the desktop program is not run under the sanitizers";
#endif
#ifndef LUMIVARA_FAKETIME
  GTEST_SKIP() << "libfaketime (Debian's faketime) is not installed";
#else
  {
    lv::SqliteStore seed(store());
    auto& box = seed.box("settings");
    box.set("gesamtMinuten", 100.0);
    box.set("einleitungen", 0.0);
    ASSERT_TRUE(box.save());
  }
  // The real program in a 5-minute session with one gong, its clocks running 15 times as fast
  // as the real one: the session's 130 s pass in under 9 s.
  pid_t app = start({"--bench-session", "5,1,0"},
                    {std::string("LD_PRELOAD=") + LUMIVARA_FAKETIME, "FAKETIME=+0 x15"});
  // Its record says it is alive at every 30 s of the session: once it has said so at 120 s,
  // 130 s is 10 s of the session (2/3 s) later.
  double began = -1, alive = -1;
  for (int i = 0; i < 1500 && !(began > 0 && alive - began >= 120); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    began = savedNumber(store(), "session", "start");
    alive = savedNumber(store(), "session", "alive");
  }
  ASSERT_GT(began, 0) << "no session record";
  // A busy machine may wake the app a little late: sped up, that is a second or two.
  ASSERT_GE(alive - began, 120) << "the session's record was not kept alive every 30 s";
  ASSERT_LT(alive - began, 125) << "the session's record was not kept alive every 30 s";
  std::this_thread::sleep_for(std::chrono::milliseconds(667));
  ASSERT_EQ(kill(app, SIGKILL), 0);
  ASSERT_EQ(wait(app, 10000), -2);  // ended by the signal
  // Nothing was saved at the kill: the total as it was, the record still there.
  EXPECT_EQ(savedNumber(store(), "settings", "gesamtMinuten"), 100);
  EXPECT_EQ(savedNumber(store(), "session", "alive"), alive);

  // The next start credits the two minutes and journals the session once; the one after adds
  // nothing more.
  for (int run = 0; run < 2; ++run) {
    pid_t next = start(300);
    ASSERT_EQ(wait(next, 20000), 0) << "run " << run;
    EXPECT_EQ(savedNumber(store(), "settings", "gesamtMinuten"), 102) << "run " << run;
    EXPECT_EQ(savedNumber(store(), "session", "start"), 0) << "run " << run;
    auto rows = lv::app::savedJournal(
        [this](lv::StoreTables& t) { lv::SqliteStore::readSavedTables(store(), t); });
    ASSERT_EQ(rows.size(), 1u) << "run " << run;
    EXPECT_EQ(rows[0].startUtc(), static_cast<std::int64_t>(began));
    EXPECT_EQ(rows[0].plannedMinutes, 5);
    EXPECT_EQ(rows[0].creditedMinutes, 2);
    EXPECT_EQ(rows[0].gongs, 1);
    EXPECT_EQ(rows[0].ending, "interrupted");
  }
#endif
}

}  // namespace
