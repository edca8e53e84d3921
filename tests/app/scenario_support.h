// Runs scenario scripts in-process and reads the JSON lines they print.
#pragma once
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/journal/journalstore.h"
#include "engine/engine.h"
#include "main/scenario.h"
#include "platform/common/resource_dir.h"
#include "platform/sim/sim_platform.h"
#include "platform/sqlite/sqlite_store.h"

namespace lvtest {

struct Output {
  int status = 0;
  std::vector<std::string> lines;
  // The lines that contain a fragment, in order.
  std::vector<std::string> with(const std::string& fragment) const {
    std::vector<std::string> out;
    for (const auto& l : lines)
      if (l.find(fragment) != std::string::npos) out.push_back(l);
    return out;
  }
  std::string last(const std::string& fragment) const {
    auto w = with(fragment);
    return w.empty() ? std::string() : w.back();
  }
};

inline lv::sim::ScenarioOptions defaultOptions() {
  lv::sim::ScenarioOptions o;
  o.resources = LUMIVARA_RESOURCE_DIR;
  return o;
}

inline Output runScript(const std::string& script,
                        lv::sim::ScenarioOptions options = defaultOptions()) {
  lv::sim::ScenarioRunner runner(options);
  std::istringstream in(script);
  std::ostringstream out;
  Output o;
  o.status = runner.run(in, out);
  std::istringstream lines(out.str());
  for (std::string l; std::getline(lines, l);) o.lines.push_back(l);
  return o;
}

// Runs commands one by one, so that a test can act between them (another process, a lock).
class StepRunner {
 public:
  explicit StepRunner(lv::sim::ScenarioOptions o) : runner_(std::move(o)) {}
  std::vector<std::string> operator()(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out;
    for (std::string line; std::getline(in, line);)
      EXPECT_TRUE(runner_.command(line, ++number_, out)) << line << ": " << out.str();
    std::vector<std::string> lines;
    std::istringstream o(out.str());
    for (std::string l; std::getline(o, l);) lines.push_back(l);
    return lines;
  }

 private:
  lv::sim::ScenarioRunner runner_;
  int number_ = 0;
};

// The raw JSON token of a key inside one printed line ("1", "0.7", "\"3\"", "true").
inline std::string field(const std::string& line, const std::string& key) {
  std::string needle = "\"" + key + "\":";
  auto p = line.find(needle);
  if (p == std::string::npos) return "<unset>";
  p += needle.size();
  if (line[p] == '"') {
    auto e = line.find('"', p + 1);
    return line.substr(p, e - p + 1);
  }
  auto e = line.find_first_of(",}", p);
  return line.substr(p, e - p);
}

// While it lives, the process acts as an ordinary user when it runs as root, for whom file
// permissions do not hold, so that a read-only or unreadable file is one. active() is false
// when that cannot be done; the test then has nothing to show.
class WithoutPrivileges {
 public:
  WithoutPrivileges() {
    if (::geteuid() != 0) {
      active_ = true;
      return;
    }
    constexpr uid_t kNobody = 65534;
    dropped_ = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
    if (!dropped_) restore();
    active_ = dropped_;
  }
  ~WithoutPrivileges() {
    if (dropped_) restore();
  }
  WithoutPrivileges(const WithoutPrivileges&) = delete;
  WithoutPrivileges& operator=(const WithoutPrivileges&) = delete;
  bool active() const { return active_; }

 private:
  static void restore() {
    if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();
  }
  bool active_ = false;
  bool dropped_ = false;
};
// Script lines that drag the scroll area under the point upwards, again and again, far enough
// to reach the end of any list the app shows.
inline std::string dragToTheEnd(int x, int y) {
  const std::string from = std::to_string(x) + " " + std::to_string(y);
  const std::string to = std::to_string(x) + " " + std::to_string(y - 250);
  std::string s;
  for (int i = 0; i < 15; ++i) s += "down " + from + "\nmove " + to + "\nup " + to + "\n";
  return s;
}

// A fresh database path in a temporary folder that is removed with the object.
class TempStore {
 public:
  TempStore() {
    static int counter = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("lumivara-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(dir_);
  }
  ~TempStore() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string path() const { return (dir_ / "settings.sqlite").string(); }
  const std::filesystem::path& dir() const { return dir_; }
  // Writes and saves values into the box "settings", as an earlier run would have.
  void seed(const std::map<std::string, lv::StoreValue>& values) const {
    lv::SqliteStore store(path());
    auto& box = store.box("settings");
    for (const auto& [k, v] : values) box.set(k, v);
    EXPECT_TRUE(box.save());
  }
  std::map<std::string, lv::StoreValue> saved() const {
    return lv::SqliteStore::readSaved(path(), "settings");
  }

 private:
  std::filesystem::path dir_;
};

// Another process holding the file locked, for as long as the object lives or until released.
class Lock {
 public:
  explicit Lock(const std::string& path) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~Lock() { release(); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  void release() {
    if (!db_) return;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
};

// The journal as saved in a database file.
inline std::vector<lv::app::JournalEntry> savedJournal(const std::string& path,
                                                       bool* newer = nullptr) {
  return lv::app::savedJournal(
      [&path](lv::StoreTables& t) { lv::SqliteStore::readSavedTables(path, t); }, newer);
}

// The simulated device an in-process test runs an engine on: a fresh store, the simulated
// clock, text metrics, audio and a German Android system.
struct SimWorld {
  explicit SimWorld(const std::string& resourceDir = LUMIVARA_RESOURCE_DIR)
      : resources(resourceDir) {}
  TempStore db;
  lv::sim::SimClock clock;
  lv::sim::SimTextMetrics metrics;
  lv::ResourceDir resources;
  lv::sim::SimAudio audio{clock, resources};
  lv::sim::SimSystem system{lv::SystemInfo{"Android", "14", "de_DE", "de_DE"}};
  lv::SqliteStore store{db.path()};
  lv::Services services{clock, metrics, resources, store, audio, system};
  lv::Engine engine{services};
};

}  // namespace lvtest
