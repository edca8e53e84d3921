/*
 * Chooses where the desktop window opens and keeps its rectangle in a small key=value file between
 * runs. placeWindow turns a remembered state, or none, into a rectangle for the given displays.
 * Saving goes through formatWindowState and loading through parseWindowState, so the keys in both
 * must agree. A missing or malformed file reads as no state, which placeWindow answers with the
 * first-start size.
 */
#include "platform/sdl/window_state.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>

#include "engine/numbers.h"

namespace lv::sdl {

namespace {

constexpr int kContentWidth = 320, kContentHeight = 480;

// Places and sizes of at most six digits, negative ones too (a display left of the primary).
constexpr int kLargestPlace = 999'999;

// A display's usable area, or its whole area when the system reports none.
const WindowRect& usableArea(const DisplayArea& d) {
  return d.usable.w > 0 && d.usable.h > 0 ? d.usable : d.bounds;
}

}  // namespace

int windowScale(int usableWidth, int usableHeight) {
  // 85 % of the area, in whole numbers: scale × 320 ≤ 0.85 × width, likewise for the height.
  long long byWidth = 85LL * std::max(usableWidth, 0) / (100LL * kContentWidth);
  // A usable area of 2560 × 1440 gives 217600 / 32000 = 6 by width and 122400 / 48000 = 2 by
  // height; the smaller wins, for a 640 × 960 window.
  long long byHeight = 85LL * std::max(usableHeight, 0) / (100LL * kContentHeight);
  return static_cast<int>(std::max(1LL, std::min(byWidth, byHeight)));
}

WindowState placeWindow(const std::optional<WindowState>& remembered,
                        const std::vector<DisplayArea>& displays) {
  // Stands in when no display is reported, so that front() is not called on an empty list.
  const DisplayArea fallback{{0, 0, kContentWidth, kContentHeight},
                             {0, 0, kContentWidth, kContentHeight}};
  const DisplayArea& primary = displays.empty() ? fallback : displays.front();
  WindowState s;
  if (!remembered) {
    const WindowRect& area = usableArea(primary);
    int k = windowScale(area.w, area.h);
    s.rect = {0, 0, k * kContentWidth, k * kContentHeight};
    s.rect.x = area.x + (area.w - s.rect.w) / 2;
    s.rect.y = area.y + (area.h - s.rect.h) / 2;
    return s;
  }
  s = *remembered;
  const DisplayArea* home = nullptr;
  // The centre is tested against whole bounds, so a window whose centre lies under a panel still
  // has a home.
  int cx = s.rect.x + s.rect.w / 2, cy = s.rect.y + s.rect.h / 2;
  for (const DisplayArea& d : displays)
    if (d.bounds.contains(cx, cy)) {
      home = &d;
      break;
    }
  const WindowRect& area = usableArea(home ? *home : primary);
  // std::clamp needs a lower bound no greater than the upper one; the inner max keeps that true on
  // an area smaller than the minimum window.
  s.rect.w = std::clamp(s.rect.w, kMinWindowWidth, std::max(area.w, kMinWindowWidth));
  s.rect.h = std::clamp(s.rect.h, kMinWindowHeight, std::max(area.h, kMinWindowHeight));
  if (!home) {
    s.rect.x = area.x + (area.w - s.rect.w) / 2;
    s.rect.y = area.y + (area.h - s.rect.h) / 2;
  }
  return s;
}

std::string formatWindowState(const WindowState& state) {
  std::ostringstream out;
  out << "# The Lumivara window at its last close; removing this file restores the first-start "
         "size.\n"
      << "x=" << state.rect.x << "\ny=" << state.rect.y << "\nwidth=" << state.rect.w
      << "\nheight=" << state.rect.h << "\nmaximized=" << (state.maximized ? 1 : 0) << "\n";
  return out.str();
}

std::optional<WindowState> parseWindowState(const std::string& text) {
  std::map<std::string, int> values;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    auto eq = line.find('=');
    int v = 0;
    // One line without an equals sign, or with a value parseWholeIn refuses, rejects the whole
    // text. An unknown key with a valid number is ignored, and a repeated key keeps its last
    // value.
    if (eq == std::string::npos ||
        !parseWholeIn(std::string_view(line).substr(eq + 1), -kLargestPlace, kLargestPlace, v))
      return std::nullopt;
    values[line.substr(0, eq)] = v;
  }
  for (const char* key : {"x", "y", "width", "height"})
    if (!values.count(key)) return std::nullopt;
  WindowState s;
  s.rect = {values["x"], values["y"], values["width"], values["height"]};
  if (s.rect.w <= 0 || s.rect.h <= 0) return std::nullopt;
  s.maximized = values.count("maximized") && values["maximized"] != 0;
  return s;
}

std::string windowStatePath(const std::string& storePath) {
  return (std::filesystem::path(storePath).parent_path() / "window.ini").string();
}

std::optional<WindowState> loadWindowState(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return std::nullopt;
  std::ostringstream text;
  text << f.rdbuf();
  return parseWindowState(text.str());
}

bool saveWindowState(const std::string& path, const WindowState& state) {
  std::string aside = path + ".new";
  {
    std::ofstream f(aside, std::ios::binary | std::ios::trunc);
    // Flushed here so that a failed write shows before the rename, while the old file is still
    // whole.
    if (!(f << formatWindowState(state)) || !f.flush()) {
      f.close();
      std::remove(aside.c_str());
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(aside, path, ec);
  if (ec) std::remove(aside.c_str());
  return !ec;
}

}  // namespace lv::sdl
