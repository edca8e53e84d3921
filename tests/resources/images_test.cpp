// The shipped images: every image the app names must exist and decode, and
// fit the place where its screen puts it.

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#ifndef LUMIVARA_RESOURCE_DIR
#error "LUMIVARA_RESOURCE_DIR must name the resource folder"
#endif

namespace {

class ImageLibrary : public ::testing::Environment {
 public:
  void SetUp() override {
    const int wanted = IMG_INIT_JPG | IMG_INIT_PNG;
    ASSERT_EQ(IMG_Init(wanted) & wanted, wanted) << IMG_GetError();
  }
  void TearDown() override { IMG_Quit(); }
};

const ::testing::Environment* const imageLibrary =
    ::testing::AddGlobalTestEnvironment(new ImageLibrary);

struct FreeSurface {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, FreeSurface>;

Surface load(const std::string& name) {
  const std::string path = std::string(LUMIVARA_RESOURCE_DIR) + "/" + name;
  return Surface(IMG_Load(path.c_str()));
}

std::string testName(std::string s) {
  for (char& c : s) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return s;
}

// How a screen places an image decides what its size may be.
enum class Fit {
  Free,    // any size
  Exact,   // the layout relies on this very size
  AtMost,  // must leave room for what the screen puts beside or below it
};

struct ImageCase {
  const char* name;
  Fit fit;
  int width;
  int height;
  bool clearCorners;  // drawn over other images, so its corners must not hide them
};

void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.name; }

constexpr ImageCase kImages[] = {
    {"hintergrund.jpg", Fit::Exact, 320, 480, false},
    {"hintergrund2.jpg", Fit::Exact, 320, 480, false},
    {"hintergrund3.jpg", Fit::Exact, 320, 480, false},
    {"foto5.jpg", Fit::AtMost, 320, 480, false},
    // between the session title and the big ring, whose top is at 250
    {"augenzu3.jpg", Fit::AtMost, 320, 170, false},
    {"gongspinner160-2.png", Fit::Exact, 160, 160, true},
    {"gongspinner70-2.png", Fit::Exact, 70, 70, true},
    // five frames of 90 x 37 stacked
    {"stepperimage2.png", Fit::Exact, 90, 185, true},
    // Header pictures under the 60-point title bar. The archive list starts
    // 200 points down; the others leave room for their text and controls.
    {"archiv.jpg", Fit::AtMost, 320, 140, false},
    {"gong1.jpg", Fit::AtMost, 320, 120, false},
    {"piano.jpg", Fit::AtMost, 320, 100, false},
    {"ohrhoerer.png", Fit::AtMost, 320, 160, true},
    {"abakus.jpg", Fit::AtMost, 320, 160, false},
    {"bewerten.jpg", Fit::AtMost, 320, 170, false},
    {"froschblau.png", Fit::AtMost, 320, 100, true},
    // at 10,100, left of the link buttons (x 140) and above the text (y 250)
    {"morvenlay.jpg", Fit::AtMost, 125, 145, false},
    // placed 5 points in from the left of a 315-point scroll area
    {"buch1.jpg", Fit::AtMost, 310, 480, false},
    {"buch2.jpg", Fit::AtMost, 310, 480, false},
    {"buch3.jpg", Fit::AtMost, 310, 480, false},
    {"buch4.jpg", Fit::AtMost, 310, 480, false},
    {"app1.png", Fit::Free, 0, 0, false},
    {"app2.png", Fit::Free, 0, 0, false},
    {"app3.png", Fit::Free, 0, 0, false},
    {"app4.png", Fit::Free, 0, 0, false},
    {"app5.png", Fit::Free, 0, 0, false},
    {"app6.png", Fit::Free, 0, 0, false},
    {"app7.png", Fit::Free, 0, 0, false},
    {"icon.png", Fit::Free, 0, 0, false},
};

// Alpha of one pixel, whatever format the decoder chose.
Uint8 alphaAt(SDL_Surface* s, int x, int y) {
  Surface rgba(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0));
  const auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
  return row[x * 4 + 3];
}

class Image : public ::testing::TestWithParam<ImageCase> {};

TEST_P(Image, ExistsDecodesAndFitsItsPlace) {
  const ImageCase& c = GetParam();
  const Surface s = load(c.name);
  ASSERT_TRUE(s) << c.name << ": " << IMG_GetError();
  EXPECT_GT(s->w, 0);
  EXPECT_GT(s->h, 0);
  switch (c.fit) {
    case Fit::Free:
      break;
    case Fit::Exact:
      EXPECT_EQ(s->w, c.width);
      EXPECT_EQ(s->h, c.height);
      break;
    case Fit::AtMost:
      EXPECT_LE(s->w, c.width);
      EXPECT_LE(s->h, c.height);
      break;
  }
  if (c.clearCorners) {
    ASSERT_TRUE(SDL_ISPIXELFORMAT_ALPHA(s->format->format));
    EXPECT_EQ(alphaAt(s.get(), 0, 0), 0);
    EXPECT_EQ(alphaAt(s.get(), s->w - 1, s->h - 1), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, Image, ::testing::ValuesIn(kImages),
                         [](const ::testing::TestParamInfo<ImageCase>& info) {
                           return testName(info.param.name);
                         });

// Brightest channel of one pixel, whatever format the decoder chose.
int brightestAt(SDL_Surface* rgba, int x, int y) {
  const auto* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
  return std::max({p[0], p[1], p[2]});
}

TEST(ClosedEyesPicture, MeetsTheSessionBackgroundInBlackAtEveryBrightness) {
  // The session dims its background to brightness - 0.1 over black and the picture to
  // brightness - 0.2 over that; the two dimmings leave only black alike, so the picture's
  // outermost pixels and the background just inside and outside its rectangle are black.
  constexpr int kPictureTop = 72;  // where the session screens put the picture
  constexpr int kNearBlack = 4;    // JPEG's rounding
  const Surface picture(
      SDL_ConvertSurfaceFormat(load("augenzu3.jpg").get(), SDL_PIXELFORMAT_RGBA32, 0));
  const Surface background(
      SDL_ConvertSurfaceFormat(load("hintergrund2.jpg").get(), SDL_PIXELFORMAT_RGBA32, 0));
  ASSERT_TRUE(picture && background) << IMG_GetError();
  const int w = picture->w, h = picture->h, left = (320 - w) / 2;
  int worstPicture = 0, worstBackground = 0;
  for (int x = 0; x < w; ++x)
    for (int y : {0, h - 1})
      worstPicture = std::max(worstPicture, brightestAt(picture.get(), x, y));
  for (int y = 0; y < h; ++y)
    for (int x : {0, w - 1})
      worstPicture = std::max(worstPicture, brightestAt(picture.get(), x, y));
  for (int d : {-1, 0}) {  // the rows and columns just outside and just inside the rectangle
    for (int x = left + d; x <= left + w - 1 - d; ++x)
      for (int y : {kPictureTop + d, kPictureTop + h - 1 - d})
        worstBackground = std::max(worstBackground, brightestAt(background.get(), x, y));
    for (int y = kPictureTop + d; y <= kPictureTop + h - 1 - d; ++y)
      for (int x : {left + d, left + w - 1 - d})
        worstBackground = std::max(worstBackground, brightestAt(background.get(), x, y));
  }
  EXPECT_LE(worstPicture, kNearBlack) << "the picture's edge is not black";
  EXPECT_LE(worstBackground, kNearBlack) << "the background round the picture is not black";
}

// An image button swaps its normal and pressed image in place and is laid
// out once for every language, so all six images of a button share a size.
class ImageButton : public ::testing::TestWithParam<const char*> {};

TEST_P(ImageButton, SameSizeInBothStatesAndAllLanguages) {
  const std::string button = GetParam();
  int width = -1;
  int height = -1;
  for (const char* language : {"de_DE", "en_US", "es_ES"}) {
    for (const char* state : {"1", "2"}) {
      const std::string name = button + state + "-" + language + ".png";
      const Surface s = load(name);
      ASSERT_TRUE(s) << name << ": " << IMG_GetError();
      if (width < 0) {
        width = s->w;
        height = s->h;
      }
      EXPECT_EQ(s->w, width) << name;
      EXPECT_EQ(s->h, height) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ImageButton,
                         ::testing::Values("starten", "abbrechen", "bewerten"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return testName(info.param);
                         });

}  // namespace
