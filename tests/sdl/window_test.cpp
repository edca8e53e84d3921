// The desktop window: its first-start size, where a remembered window reopens, the file that
// remembers it, and the program keeping it between two runs.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/sdl/window_state.h"
#include "tests/sdl/sdl_support.h"

namespace {

using namespace lv::sdl;

TEST(Window, FirstStartScaleIsTheLargestWholeOneWithin85PercentOfTheUsableArea) {
  struct Case {
    int w, h, scale;
  } cases[] = {
      {1024, 768, 1},  {1920, 1040, 1},  // 2× would take 92 % of a 1080p screen's height
      {1920, 1130, 2}, {1920, 1129, 1},  // 960 points are 85 % of 1129.4
      {2560, 1400, 2}, {3840, 2120, 3}, {5120, 2840, 5},
      {1080, 1880, 2},             // a portrait screen: the width decides (3 × 320 > 85 % of 1080)
      {800, 600, 1},   {0, 0, 1},  // too small for 1×, or nothing reported: still 1×
  };
  for (const Case& c : cases) EXPECT_EQ(windowScale(c.w, c.h), c.scale) << c.w << "x" << c.h;
}

TEST(Window, RememberedPlaceIsKeptOnADisplayAndDroppedOffAll) {
  // A 1080p primary with a top panel, a 1440p display to its right, one to its left.
  const DisplayArea primary{{0, 0, 1920, 1080}, {0, 32, 1920, 1048}};
  const DisplayArea right{{1920, 0, 2560, 1440}, {1920, 0, 2560, 1440}};
  const DisplayArea left{{-1280, 0, 1280, 1024}, {-1280, 0, 1280, 1024}};
  const std::vector<DisplayArea> one{primary}, three{primary, right, left};
  struct Case {
    const char* what;
    std::optional<WindowState> remembered;
    std::vector<DisplayArea> displays;
    WindowState placed;
  } cases[] = {
      {"first start: 1×, centred in the usable area",
       std::nullopt,
       one,
       {{800, 316, 320, 480}, false}},
      {"first start on a 4K primary",
       std::nullopt,
       {{{0, 0, 3840, 2160}, {0, 0, 3840, 2160}}},
       {{1440, 360, 960, 1440}, false}},
      {"on the primary",
       WindowState{{100, 40, 640, 960}, false},
       one,
       {{100, 40, 640, 960}, false}},
      {"on the right display",
       WindowState{{2000, 100, 800, 1200}, true},
       three,
       {{2000, 100, 800, 1200}, true}},
      {"on the left display",
       WindowState{{-1100, 50, 640, 960}, false},
       three,
       {{-1100, 50, 640, 960}, false}},
      {"the right display is gone: centred on the primary",
       WindowState{{2000, 100, 640, 960}, true},
       one,
       {{640, 76, 640, 960}, true}},
      {"too large for its display: limited to the usable area",
       WindowState{{0, 0, 3000, 3000}, false},
       one,
       {{0, 32, 1920, 1048}, false}},
      {"smaller than the window's minimum",
       WindowState{{10, 40, 50, 50}, false},
       one,
       {{10, 40, kMinWindowWidth, kMinWindowHeight}, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(placeWindow(c.remembered, c.displays), c.placed) << c.what;
}

TEST(Window, StateFileReadsBackAndAnythingIncompleteReadsAsNothing) {
  const WindowState s{{-40, 25, 640, 960}, true};
  EXPECT_EQ(parseWindowState(formatWindowState(s)), s);
  EXPECT_EQ(parseWindowState("x=1\r\ny=2\r\n# note\n\nwidth=300\nheight=400\n"),
            (WindowState{{1, 2, 300, 400}, false}));
  EXPECT_EQ(parseWindowState("x=-999999\ny=0\nwidth=300\nheight=400\nmaximized=1\n"),
            (WindowState{{-999999, 0, 300, 400}, true}));
  for (const char* bad :
       {"", "x=1\ny=2\nwidth=300\n", "x=1\ny=2\nwidth=wide\nheight=400\n",
        "x=1\ny=2\nwidth=0\nheight=400\n", "x=1\ny=2\nwidth=300\nheight=-4\n",
        "x=1\ny=2\nwidth=300\nheight=4000000\n", "x 1\ny=2\nwidth=3\nheight=4\n", "\x89PNG\r\n",
        "x=+1\ny=2\nwidth=300\nheight=400\n", "x=-1000000\ny=2\nwidth=300\nheight=400\n"})
    EXPECT_EQ(parseWindowState(bad), std::nullopt) << bad;
  EXPECT_EQ(windowStatePath("/home/u/.local/share/Lumivara/Lumivara/settings.sqlite"),
            "/home/u/.local/share/Lumivara/Lumivara/window.ini");
}

// The program on the offscreen driver (a 1024 × 768 display) with its store in a folder.
class WindowRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        std::filesystem::path(testing::TempDir()) / ("lumivara-window-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  int run() {
    std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " LUMIVARA_DESKTOP
                      " --store " +
                      (dir_ / "settings.sqlite").string() + " --idle-report 100 >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::optional<WindowState> saved() const { return loadWindowState(file()); }
  std::string file() const { return (dir_ / "window.ini").string(); }

 private:
  std::filesystem::path dir_;
};

TEST_F(WindowRuns, TheWindowReopensWhereItWasClosed) {
  ASSERT_EQ(run(), 0);
  // First start: 1× (85 % of 768 is less than 960), centred.
  EXPECT_EQ(saved(), (WindowState{{352, 144, 320, 480}, false}));
  // A place on the display stays as it is.
  const WindowState moved{{20, 30, 480, 720}, false};
  ASSERT_TRUE(saveWindowState(file(), moved));
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(saved(), moved);
  // A place on a display that is no longer there is dropped; the size is kept as it fits.
  ASSERT_TRUE(saveWindowState(file(), WindowState{{3000, 30, 400, 600}, false}));
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(saved(), (WindowState{{312, 84, 400, 600}, false}));
}

}  // namespace
