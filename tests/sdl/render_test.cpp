// The real SDL canvas drawing the app's start screen and the canvas's primitives, headless.
#include <SDL2/SDL_image.h>

#include <cstdlib>
#include <set>
#include <tuple>

#include "app/core/context.h"
#include "tests/sdl/desktop_app.h"

namespace {

using lv::sdl::Letterbox;
using lvtest::Pixels;
using lvtest::RenderTarget;
using lvtest::Rgba;

bool nearWhite(Rgba p) { return p.r >= 235 && p.g >= 235 && p.b >= 235; }

int countIn(const Pixels& px, const lv::Box& b, bool (*pred)(Rgba), int dx = 0) {
  int n = 0;
  for (int y = static_cast<int>(b.y); y < static_cast<int>(b.y + b.h); ++y)
    for (int x = static_cast<int>(b.x); x < static_cast<int>(b.x + b.w); ++x)
      if (pred(px.at(x + dx, y))) ++n;
  return n;
}

// The app's start screen on the desktop platform, drawing into a render target.
struct StartScreen : lvtest::DesktopApp {
  explicit StartScreen(RenderTarget& target) : lvtest::DesktopApp(target, "de_DE", {}) {}
  // The first text of the screen in drawing order.
  lv::TextNode* firstText() {
    lv::TextNode* found = nullptr;
    walk(engine.scenes().current()->view(), found);
    return found;
  }

 private:
  static void walk(lv::Node& n, lv::TextNode*& found) {
    if (found || !n.visible) return;
    if (auto* t = dynamic_cast<lv::TextNode*>(&n)) found = t;
    if (auto* g = dynamic_cast<lv::Group*>(&n))
      for (const auto& c : g->children()) walk(*c, found);
  }
};

TEST(Render, StartScreenShowsPhotoAndTitleText) {
  RenderTarget target(320, 480);
  StartScreen s(target);
  ASSERT_TRUE(s.fonts.ok());
  s.draw();
  const Letterbox& box = s.canvas.letterbox();
  EXPECT_EQ(std::make_tuple(box.scale, box.x, box.y, box.w, box.h),
            std::make_tuple(1.f, 0, 0, 320, 480));

  Pixels frame(target);
  ASSERT_EQ(frame.width(), 320);
  ASSERT_EQ(frame.height(), 480);
  std::set<std::tuple<int, int, int>> colours;
  for (int y = 0; y < 480; y += 2)
    for (int x = 0; x < 320; x += 2)
      colours.insert({frame.at(x, y).r, frame.at(x, y).g, frame.at(x, y).b});
  EXPECT_GT(colours.size(), 500u) << "a photo and a background give many colours";

  // The title's white glyphs lie in the first text's box, and they go when it is hidden.
  lv::TextNode* title = s.firstText();
  ASSERT_NE(title, nullptr);
  lv::Box tb = title->screenBox();
  ASSERT_GT(tb.w * tb.h, 100.f);
  int withText = countIn(frame, tb, nearWhite);
  EXPECT_GT(withText, static_cast<int>(tb.w * tb.h * 0.1f));
  title->visible = false;
  s.draw();
  Pixels without(target);
  EXPECT_LT(countIn(without, tb, nearWhite), withText / 5);
}

TEST(Render, WideWindowLetterboxesTheSameContentInTheMiddle) {
  RenderTarget narrow(320, 480), wide(640, 480);
  StartScreen a(narrow), b(wide);
  a.draw();
  b.draw();
  EXPECT_EQ(b.canvas.letterbox().x, 160);
  Pixels pa(narrow), pb(wide);
  int differing = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 320; ++x)
      if (!(pa.at(x, y) == pb.at(x + 160, y))) ++differing;
  EXPECT_LT(differing, 320 * 480 / 100);
}

// The letterbox of screens as drawn: on a tall phone the band above is one colour, the one most
// of the content's top row shows, and the band below likewise from its bottom row; on a wide
// window each row of a side band is the content's edge pixel on that row. Both the bands and
// the edges are measured in the drawn frame.
struct BandCase {
  const char* screen;
  bool header;  // a header bar along the top edge
};

bool near(Rgba a, Rgba b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

// How many pixels of a rectangle differ from a colour by more than `tolerance` a channel.
int offColour(const Pixels& px, int x0, int y0, int x1, int y1, Rgba want, int tolerance = 1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (!near(px.at(x, y), want, tolerance)) ++n;
  return n;
}

// A band of one colour, which most of the edge row beside it shows to the eye.
void expectBandOfTheEdge(const Pixels& px, int y0, int y1, int edgeRow, const char* which) {
  const Rgba band = px.at(px.width() / 2, (y0 + y1) / 2);
  EXPECT_EQ(offColour(px, 0, y0, px.width(), y1, band, 0), 0) << which << ": one colour";
  const int alike = px.width() - offColour(px, 0, edgeRow, px.width(), edgeRow + 1, band, 12);
  EXPECT_GT(alike, px.width() / 2) << which;
}

TEST(Render, EachLetterboxBandTakesTheColourOfTheScreensOwnEdgeBesideIt) {
  const BandCase cases[] = {{"menu", false},
                            {"einstellungen", true},
                            {"journal", true},
                            {"meditation", false},
                            {"meditationstart", false}};
  std::set<std::tuple<int, int, int>> tops;
  for (const BandCase& c : cases) {
    SCOPED_TRACE(c.screen);
    // A phone in portrait at twice the density: bands above and below.
    RenderTarget tall(640, 1386);
    StartScreen s(tall);
    s.app.context().nav.gotoScreen(c.screen, lv::Transition::none());
    s.settle();
    s.draw();
    const Letterbox box = s.canvas.letterbox();
    ASSERT_EQ(std::make_tuple(box.x, box.w, box.h), std::make_tuple(0, 640, 960));
    ASSERT_GT(box.y, 200);
    Pixels px(tall);
    expectBandOfTheEdge(px, 0, box.y, box.y, "above");
    expectBandOfTheEdge(px, box.y + box.h, 1386, box.y + box.h - 1, "below");
    const Rgba top = px.at(320, 0);
    // Above a header the band is the bar's own colour, far from its "<" and its title.
    if (c.header) {
      EXPECT_TRUE(near(top, px.at(634, box.y + 2), 2));
    }
    tops.insert({top.r, top.g, top.b});

    // A wide window: each row of the side bands as the content's edge pixel on that row.
    RenderTarget wide(1000, 480);
    StartScreen w(wide);
    w.app.context().nav.gotoScreen(c.screen, lv::Transition::none());
    w.settle();
    w.draw();
    const Letterbox side = w.canvas.letterbox();
    ASSERT_EQ(std::make_tuple(side.x, side.y, side.w), std::make_tuple(340, 0, 320));
    Pixels pw(wide);
    int off = 0;
    for (int y = 0; y < 480; ++y) {
      off += offColour(pw, 0, y, 340, y + 1, pw.at(340, y), 0);
      off += offColour(pw, 660, y, 1000, y + 1, pw.at(659, y), 0);
    }
    EXPECT_EQ(off, 0);
  }
  // Not one colour for every screen: the start screen's sky is not the headers' colour.
  EXPECT_GE(tops.size(), 2u);
}

// Counts of fully and partly covered pixels of a text drawn white on black.
std::pair<int, int> textCoverage(int scale) {
  RenderTarget target(320 * scale, 480 * scale);
  lv::ResourceDir resources{LUMIVARA_RESOURCE_DIR};
  lv::sdl::SdlFonts fonts;
  lv::sdl::SdlCanvas canvas(target.renderer(), resources, fonts);
  canvas.beginFrame();
  canvas.drawText("Meditation am Morgen", {10, 10}, 20, false, {1, 1, 1, 1}, {});
  Pixels px(target);
  int full = 0, partial = 0;
  for (int y = 0; y < px.height(); ++y)
    for (int x = 0; x < px.width(); ++x) {
      int v = px.at(x, y).r;
      if (v >= 250)
        ++full;
      else if (v > 5)
        ++partial;
    }
  return {full, partial};
}

TEST(Render, TextIsRasterisedAtTheWindowsPixelSize) {
  auto [full1, partial1] = textCoverage(1);
  auto [full2, partial2] = textCoverage(2);
  ASSERT_GT(full1, 0);
  // Twice the size has four times the ink but only twice the edge; a scaled-up bitmap
  // would have blurred edges growing with the area.
  EXPECT_GT(full2, 3 * full1);
  EXPECT_LT(partial2, 3 * partial1);
}

TEST(Render, LetterboxMapsWindowPointsToLogicalPoints) {
  struct Case {
    int w, h;
    float scale;
    int x, y;
    lv::Point window, logical;
  } cases[] = {
      {320, 480, 1, 0, 0, {10, 20}, {10, 20}},      {640, 480, 1, 160, 0, {170, 20}, {10, 20}},
      {480, 480, 1, 80, 0, {80, 479}, {0, 479}},    {640, 960, 2, 0, 0, {640, 960}, {320, 480}},
      {1000, 960, 2, 180, 0, {200, 100}, {10, 50}}, {320, 600, 1, 0, 60, {0, 60}, {0, 0}},
      {640, 480, 1, 160, 0, {100, 10}, {-60, 10}},  // in the band: outside the content
  };
  for (const Case& c : cases) {
    Letterbox b = lv::sdl::fitContent(c.w, c.h);
    EXPECT_EQ(std::make_tuple(b.scale, b.x, b.y), std::make_tuple(c.scale, c.x, c.y))
        << c.w << "x" << c.h;
    lv::Point p = b.toLogical(c.window.x, c.window.y);
    EXPECT_FLOAT_EQ(p.x, c.logical.x) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(p.y, c.logical.y) << c.w << "x" << c.h;
  }
}

class Primitives : public ::testing::Test {
 protected:
  Primitives() : canvas(target.renderer(), resources, fonts) { canvas.beginFrame(); }
  Rgba at(int x, int y) { return Pixels(target).at(x, y); }

  RenderTarget target{320, 480};
  lv::ResourceDir resources{LUMIVARA_RESOURCE_DIR};
  lv::sdl::SdlFonts fonts;
  lv::sdl::SdlCanvas canvas;
};

TEST_F(Primitives, RoundedRectCutsItsCorners) {
  canvas.fillRect({10, 10, 100, 40}, {1, 0, 0, 1}, 12, {});
  Pixels px(target);
  EXPECT_EQ(px.at(10, 10), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(px.at(109, 49), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(px.at(60, 30), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(px.at(10, 30), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(px.at(60, 10), (Rgba{255, 0, 0, 255}));
}

TEST_F(Primitives, AlphaBlendsOverWhatIsBelow) {
  canvas.fillRect({0, 0, 50, 50}, {1, 1, 1, 1}, 0, {});
  lv::DrawStyle half;
  half.alpha = 0.5f;
  canvas.fillRect({0, 0, 50, 50}, {0, 0, 1, 1}, 0, half);
  canvas.fillRect({100, 0, 50, 50}, {1, 1, 1, 1}, 8, half);
  Rgba mixed = at(25, 25), faint = at(125, 25);
  EXPECT_NEAR(mixed.r, 128, 2);
  EXPECT_EQ(mixed.b, 255);
  EXPECT_NEAR(faint.g, 128, 2);
}

TEST_F(Primitives, RotationTurnsAroundThePivot) {
  lv::DrawStyle turned;
  turned.rotation = 90;
  turned.pivot = {150, 210};
  canvas.fillRect({100, 200, 100, 20}, {0, 1, 0, 1}, 0, turned);
  Pixels px(target);
  EXPECT_EQ(px.at(150, 170).g, 255);  // the bar now stands upright through the pivot
  EXPECT_EQ(px.at(150, 250).g, 255);
  EXPECT_EQ(px.at(190, 210).g, 0);  // where its right end was
}

TEST_F(Primitives, ClipsNestAndPopToTheContent) {
  canvas.pushClip({0, 300, 100, 100});
  canvas.pushClip({50, 250, 100, 100});
  canvas.fillRect({0, 200, 320, 280}, {0, 0, 1, 1}, 0, {});
  canvas.popClip();
  canvas.fillRect({0, 420, 320, 60}, {1, 0, 0, 1}, 0, {});
  canvas.popClip();
  canvas.fillRect({300, 0, 20, 20}, {0, 1, 0, 1}, 0, {});
  Pixels px(target);
  EXPECT_EQ(px.at(75, 325).b, 255);  // inside both
  EXPECT_EQ(px.at(25, 325).b, 0);    // inside the outer only
  EXPECT_EQ(px.at(125, 325).b, 0);   // inside the inner only
  EXPECT_EQ(px.at(50, 450).r, 0);    // outside the outer clip
  EXPECT_EQ(px.at(310, 10).g, 255);  // all clips popped
}

TEST_F(Primitives, ImageSourceRectPicksAFrameOfASheet) {
  // The stepper sheet is 90 x 185 with five frames of 37 rows each.
  canvas.drawImage("stepperimage2.png", {0, 0, 90, 185}, std::nullopt, {});
  canvas.drawImage("stepperimage2.png", {100, 0, 90, 37}, lv::Box{0, 74, 90, 37}, {});
  Pixels px(target);
  int differing = 0;
  for (int y = 0; y < 37; ++y)
    for (int x = 0; x < 90; ++x)
      if (!(px.at(x, 74 + y) == px.at(100 + x, y))) ++differing;
  EXPECT_EQ(differing, 0);
}

TEST_F(Primitives, MissingImageDrawsALightPlaceholder) {
  canvas.drawImage("no-such-image.png", {200, 300, 40, 40}, std::nullopt, {});
  Rgba p = at(220, 320);
  EXPECT_GT(p.r, 180);
  EXPECT_EQ(p.r, p.g);
  EXPECT_EQ(at(260, 320), (Rgba{0, 0, 0, 255}));
}

}  // namespace

namespace {

// The pixels of a resource image file as RGBA.
std::vector<Rgba> filePixels(const std::string& name, int& w, int& h) {
  std::vector<Rgba> out;
  SDL_Surface* loaded = IMG_Load((std::string(LUMIVARA_RESOURCE_DIR) + "/" + name).c_str());
  if (!loaded) return out;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  w = s->w;
  h = s->h;
  for (int y = 0; y < h; ++y) {
    auto* row =
        reinterpret_cast<const Rgba*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
    out.insert(out.end(), row, row + w);
  }
  SDL_FreeSurface(s);
  return out;
}

}  // namespace

// At 2x and 3x the canvas draws NAME@2x / NAME@3x into the same points, a sheet's frame too:
// its opaque pixels are the sharper file's own, not the 1x file's scaled up.
TEST(Render, ImagesAtTheOutputsDensityFillTheSamePoints) {
  for (int scale : {1, 2, 3}) {
    SCOPED_TRACE(scale);
    RenderTarget target(320 * scale, 480 * scale);
    lv::ResourceDir resources{LUMIVARA_RESOURCE_DIR};
    lv::sdl::SdlFonts fonts;
    lv::sdl::SdlCanvas canvas(target.renderer(), resources, fonts);
    canvas.beginFrame();
    // The stepper sheet's third frame (37 rows from row 74) at (100, 200).
    canvas.drawImage("stepperimage2.png", {100, 200, 90, 37}, lv::Box{0, 74, 90, 37}, {});
    Pixels px(target);
    std::string file =
        scale == 1 ? "stepperimage2.png" : "stepperimage2@" + std::to_string(scale) + "x.png";
    int fw = 0, fh = 0;
    std::vector<Rgba> expected = filePixels(file, fw, fh);
    ASSERT_EQ(fw, 90 * scale);
    ASSERT_EQ(fh, 185 * scale);
    int opaque = 0, differing = 0;
    for (int y = 0; y < 37 * scale; ++y) {
      for (int x = 0; x < 90 * scale; ++x) {
        Rgba e = expected[static_cast<std::size_t>((74 * scale + y) * fw + x)];
        if (e.a != 255) continue;
        ++opaque;
        Rgba p = px.at(100 * scale + x, 200 * scale + y);
        if (std::abs(p.r - e.r) > 4 || std::abs(p.g - e.g) > 4 || std::abs(p.b - e.b) > 4)
          ++differing;
      }
    }
    ASSERT_GT(opaque, 100 * scale * scale);
    EXPECT_LT(differing, opaque / 100);
  }
}
