// The desktop app's command line: what each option sets, its usage text and its reader.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace lv::sdl {

struct DesktopOptions {
  std::string resources;  // empty: found from the executable (see ResourceDir::locate)
  std::string store;      // empty: settings.sqlite in SDL's per-user preference folder
  std::string locale;     // overrides of the system information
  std::string platform;
  std::string osVersion;
  std::string screenshot;  // PNG of the first settled frame, then exit
  bool exitAfterFirstFrame = false;
  int idleReportMs = -1;  // run this long, print the frame counts, exit
  int idleFromMs = 3000;  // frames from this moment on count as idle frames
  // The naive loop the benchmark compares with: a frame every frame interval, changed or not.
  bool redrawEveryFrame = false;
  // Screen changes cross-fade instead of sliding (for users who get unwell from motion).
  bool reducedMotion = false;
  // "auto", "gl" or "software"; empty: LUMIVARA_RENDERER, else "auto".
  std::string renderer;
};

extern const char* const kDesktopUsage;

// Nothing on a bad option (with a message); `help` when --help was asked for.
std::optional<DesktopOptions> parseDesktopOptions(const std::vector<std::string>& args,
                                                  std::string& message, bool& help);

}  // namespace lv::sdl
