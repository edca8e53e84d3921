/*
 * Feeds script lines to the command table one at a time, all acting on the one World the runner
 * owns. The first failing line prints an error object and ends the run.
 */
#include "main/scenario.h"

#include <istream>
#include <ostream>

#include "main/commands.h"
#include "main/json.h"
#include "main/words.h"
#include "main/world.h"

namespace lv::sim {

ScenarioRunner::ScenarioRunner(ScenarioOptions options)
    : w_(std::make_unique<World>(std::move(options))) {}

// Defined here, where World is complete, as unique_ptr needs to delete it.
ScenarioRunner::~ScenarioRunner() = default;

int ScenarioRunner::run(std::istream& script, std::ostream& out) {
  std::string line;
  int number = 0;
  while (std::getline(script, line)) {
    // Blank and comment lines count too, so error messages match the script's own numbering.
    ++number;
    if (!command(line, number, out)) return 1;
  }
  return 0;
}

bool ScenarioRunner::command(const std::string& rawLine, int lineNumber, std::ostream& out) {
  std::string line = trim(rawLine);
  if (line.empty() || line[0] == '#') return true;
  auto [word, rest] = firstWord(line);
  Call call{*w_, word, rest, out, {}};
  const Command* c = findCommand(word);
  // Stays false unless a command ran and succeeded; both refusals fall through to the error
  // output.
  bool done = false;
  if (!c)
    call.fail("unknown command \"" + word + "\"");
  else if (c->needsApp && !w_->running())
    call.fail(word + " needs a running app (start first)");
  else
    done = c->run(call);
  if (done) return true;
  out << "{\"error\":" << jsonText("line " + std::to_string(lineNumber) + ": " + call.error)
      << "}\n";
  out.flush();
  return false;
}

}  // namespace lv::sim
