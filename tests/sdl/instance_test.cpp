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
    return start({"--idle-report", std::to_string(ms)}, storeFile);
  }
  pid_t start(std::vector<std::string> more, const std::string& storeFile = "") {
    std::vector<std::string> args = {LUMIVARA_DESKTOP, "--store",
                                     storeFile.empty() ? store() : storeFile};
    args.insert(args.end(), more.begin(), more.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ), 0);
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

}  // namespace
