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

  // Starts the desktop app on the store, running for ms unless ended before.
  pid_t start(int ms) { return start({"--idle-report", std::to_string(ms)}); }
  pid_t start(std::vector<std::string> more) {
    std::vector<std::string> args = {LUMIVARA_DESKTOP, "--store", store()};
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
  void awaitLock() {
    for (int i = 0; i < 250 && !fs::exists(lv::sdl::SingleInstance::socketPath(store())); ++i)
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
