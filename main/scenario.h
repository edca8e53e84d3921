// The scenario runner: the app on the simulated platform, driven line by line by a script,
// answering with one JSON object per line. Used by lumivara-headless and by the tests.
#pragma once
#include <iosfwd>
#include <memory>
#include <string>

#include "main/runner_options.h"

namespace lv::sim {

struct World;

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
  std::unique_ptr<World> w_;
};

// The whole of `--help`, from the options' and the commands' tables; the README shows it.
std::string usageText();

}  // namespace lv::sim
