// Import on the desktop, where no portal asks: the journal screen reads the backup (else the CSV)
// from the documents folder, and what lies there under the name but is no regular file cannot
// be read. A pipe is refused at once, with that said; the window never waits for a writer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/core/context.h"
#include "app/journal/journalstore.h"
#include "tests/sdl/desktop_app.h"

namespace {

namespace fs = std::filesystem;

// An environment variable set (or unset) for the test, put back after it.
class Variable {
 public:
  Variable(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~Variable() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Should the app wait at the pipe after all, writes nothing into it after a minute and closes
// it, so that the read ends and the test fails instead of hanging.
class PipeWatch {
 public:
  explicit PipeWatch(fs::path pipe)
      : pipe_(std::move(pipe)), thread_([this] {
          std::unique_lock lock(mutex_);
          if (done_.wait_for(lock, std::chrono::seconds(60), [this] { return finished_; })) return;
          waited = true;
          const int fd = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK);
          if (fd >= 0) ::close(fd);
        }) {}
  ~PipeWatch() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    done_.notify_all();
    thread_.join();
  }
  std::atomic<bool> waited{false};

 private:
  fs::path pipe_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

TEST(DesktopImport, APipeUnderTheBackupsNameIsRefusedAtOnce) {
  const fs::path home =
      fs::path(testing::TempDir()) / ("lumivara-import-" + std::to_string(getpid()));
  fs::create_directories(home / "Documents");
  fs::create_directories(home / "config");
  Variable h("HOME", home.string()), config("XDG_CONFIG_HOME", (home / "config").string()),
      bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  const fs::path pipe = home / "Documents" / "lumivara-backup.json";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);

  lvtest::RenderTarget target(320, 480);
  lvtest::DesktopApp s(target, "de_DE", {{"gesamtMinuten", 40.0}});
  lv::app::AppContext& ctx = s.app.context();
  ctx.nav.gotoScreen("journal", lv::Transition::none());
  s.settle();
  auto* import = s.find<lv::Button>([](const lv::Button& b) { return b.label() == "Importieren"; });
  ASSERT_NE(import, nullptr);
  const lv::Box at = import->screenBox();
  {
    PipeWatch watch(pipe);
    s.tap(at.x + at.w / 2, at.y + at.h / 2);
    EXPECT_FALSE(watch.waited) << "the import waited at the pipe";
  }
  EXPECT_NE(s.find<lv::TextNode>([](const lv::TextNode& t) {
    return t.text() == "Die Datei konnte nicht gelesen werden; nichts wurde geändert.";
  }),
            nullptr);
  EXPECT_TRUE(ctx.journal.entries().empty());
  EXPECT_EQ(ctx.box.gesamtMinuten(), 40);
  fs::remove_all(home);
}

}  // namespace
