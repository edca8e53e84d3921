// The desktop window's size and place: the first-start size rule, where a remembered window
// may reopen, and the small file that remembers it between runs. Plain functions, no SDL.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace lv::sdl {

struct WindowRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  bool operator==(const WindowRect&) const = default;
};

struct WindowState {
  WindowRect rect;  // the normal (not maximized, not full-screen) size and place
  bool maximized = false;
  bool operator==(const WindowState&) const = default;
};

struct DisplayArea {
  WindowRect bounds;  // the whole display
  WindowRect usable;  // without panels and docks
};

constexpr int kMinWindowWidth = 160, kMinWindowHeight = 240;

// The largest whole-number scale of the 320 × 480 content that fits within 85 % of a usable
// display area; never less than 1.
int windowScale(int usableWidth, int usableHeight);

// Where the window opens. A remembered window keeps its place when its centre lies on one of
// the displays, limited to the usable area of that display; otherwise it is centred on the
// first (primary) display, at its remembered size or, on the first start, at the scale rule's.
WindowState placeWindow(const std::optional<WindowState>& remembered,
                        const std::vector<DisplayArea>& displays);

// The file's text and back; text that is not a complete state reads as nothing.
std::string formatWindowState(const WindowState& state);
std::optional<WindowState> parseWindowState(const std::string& text);

// The window file lives beside the settings store: "window.ini" in the store's folder.
std::string windowStatePath(const std::string& storePath);
std::optional<WindowState> loadWindowState(const std::string& path);
// Replaces the file as a whole (written aside, then renamed); false when it cannot be written.
bool saveWindowState(const std::string& path, const WindowState& state);

}  // namespace lv::sdl
