// The scenario runner: the app on the simulated platform, driven line by line by a script,
// answering with one JSON object per line. Used by lumivara-headless and by the tests.
#pragma once
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/types.h"

namespace lv::app {
struct Buecher;
}

namespace lv::sim {

struct ScenarioOptions {
  std::string resources;  // resource folder
  std::string store;      // settings database; empty: a temporary file
  std::string platform = "Android";
  std::string locale = "de_DE";
  std::optional<std::string> uiLanguage;  // defaults to the locale
  std::string osVersion = "14.2";
  LocalTime clock{2026, 3, 5, 8, 0, 0};
  // In-process runs only: books data for the books page in place of the shipped books.
  const app::Buecher* buecher = nullptr;
};

// Parses "YYYY-MM-DD" with an optional " HH:MM:SS"; nothing when malformed or out of range.
std::optional<LocalTime> parseClock(const std::string& text, bool timeRequired);

// Parses the command line; on a bad option returns nothing and sets the message.
// A script path, if given, is stored in scriptPath.
std::optional<ScenarioOptions> parseOptions(const std::vector<std::string>& args,
                                            std::string& scriptPath, std::string& message,
                                            bool& helpWanted);

extern const char* const kUsage;

class ScenarioRunner {
 public:
  explicit ScenarioRunner(ScenarioOptions options);
  ~ScenarioRunner();
  ScenarioRunner(const ScenarioRunner&) = delete;
  ScenarioRunner& operator=(const ScenarioRunner&) = delete;

  // Runs a whole script; returns the exit status (0, or 1 after an error line).
  int run(std::istream& script, std::ostream& out);
  // Runs one command line; false after printing an error.
  bool command(const std::string& line, int lineNumber, std::ostream& out);

 private:
  struct World;
  std::unique_ptr<World> w_;
};

}  // namespace lv::sim
