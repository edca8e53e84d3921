// The scenario runner's command line and clock texts: what a run starts from.
#pragma once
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
// Without a time (and timeRequired false) hour, minute and second are -1.
std::optional<LocalTime> parseClock(const std::string& text, bool timeRequired);

// Parses the command line; on a bad option returns nothing and sets the message.
// A script path, if given, is stored in scriptPath.
std::optional<ScenarioOptions> parseOptions(const std::vector<std::string>& args,
                                            std::string& scriptPath, std::string& message,
                                            bool& helpWanted);

// The usage line and one line per option, from the options' table.
std::string optionsHelp();

}  // namespace lv::sim
