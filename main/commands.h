// The scenario runner's commands: one table of name, arguments, help and handler, from which
// the runner dispatches a script's lines and `--help` (and so the README) lists them.
#pragma once
#include <iosfwd>
#include <string>
#include <string_view>

#include "main/world.h"

namespace lv::sim {

// One command line being carried out.
struct Call {
  World& world;
  std::string word;  // the command word
  std::string rest;  // the rest of the line, trimmed
  std::ostream& out;
  std::string error;  // why it failed
  bool fail(std::string why) {
    error = std::move(why);
    return false;
  }
};

struct Command {
  const char* name;
  const char* arguments;  // as the help shows them after the name
  const char* help;       // lines separated by '\n'
  bool needsApp;          // refused before `start` and after `kill`
  bool (*run)(Call&);     // false after call.fail()
};

// Nothing when the table has no such command.
const Command* findCommand(std::string_view name);

}  // namespace lv::sim
