// lumivara-headless: the app on the simulated platform, driven by a script.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "main/scenario.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string scriptPath, message;
  bool help = false;
  auto options = lv::sim::parseOptions(args, scriptPath, message, help);
  // Help is tested before the options because parseOptions returns a value along with it, and a
  // help request must not start a run.
  if (help) {
    std::cout << lv::sim::usageText();
    return 0;
  }
  if (!options) {
    std::cerr << "lumivara-headless: " << message << "\n"
              << lv::sim::optionsHelp() << "--help also lists the commands.\n";
    // Status 2 means the run never began; a script that fails on a line gives 1.
    return 2;
  }
  std::ifstream file;
  if (!scriptPath.empty()) {
    file.open(scriptPath);
    if (!file) {
      std::cerr << "lumivara-headless: cannot read script " << scriptPath << "\n";
      return 2;
    }
  }
  // Must precede the run's first use of the standard streams, since the effect is
  // implementation-defined after any input or output.
  std::ios::sync_with_stdio(false);
  lv::sim::ScenarioRunner runner(*options);
  return runner.run(scriptPath.empty() ? std::cin : file, std::cout);
}
