// The shipped images: every image the app names must exist and decode, and
// the sizes the layout relies on must be exact.

#include <gtest/gtest.h>
#include <SDL2/SDL_image.h>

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

struct ImageCase {
    const char* name;
    int width;   // 0: the size is free
    int height;
    bool alpha;  // drawn over other images, so it needs transparency
};

void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.name; }

constexpr ImageCase kImages[] = {
    {"hintergrund.jpg", 320, 480, false},
    {"hintergrund2.jpg", 320, 480, false},
    {"hintergrund3.jpg", 320, 480, false},
    {"foto5.jpg", 0, 0, false},
    {"augenzu3.jpg", 0, 0, false},
    {"gongspinner160-2.png", 160, 160, true},
    {"gongspinner70-2.png", 70, 70, true},
    // five frames of 90 x 37 stacked
    {"stepperimage2.png", 90, 185, true},
    {"archiv.jpg", 0, 0, false},
    {"gong1.jpg", 0, 0, false},
    {"piano.jpg", 0, 0, false},
    {"ohrhoerer.png", 0, 0, false},
    {"abakus.jpg", 0, 0, false},
    {"froschblau.png", 0, 0, false},
    {"bewerten.jpg", 0, 0, false},
    {"morvenlay.jpg", 0, 0, false},
    {"buch1.jpg", 0, 0, false},
    {"buch2.jpg", 0, 0, false},
    {"buch3.jpg", 0, 0, false},
    {"buch4.jpg", 0, 0, false},
    {"app1.png", 0, 0, false},
    {"app2.png", 0, 0, false},
    {"app3.png", 0, 0, false},
    {"app4.png", 0, 0, false},
    {"app5.png", 0, 0, false},
    {"app6.png", 0, 0, false},
    {"app7.png", 0, 0, false},
    {"icon.png", 0, 0, false},
};

class Image : public ::testing::TestWithParam<ImageCase> {};

TEST_P(Image, ExistsDecodesAndHasItsSize) {
    const ImageCase& c = GetParam();
    const Surface s = load(c.name);
    ASSERT_TRUE(s) << c.name << ": " << IMG_GetError();
    EXPECT_GT(s->w, 0);
    EXPECT_GT(s->h, 0);
    if (c.width != 0) {
        EXPECT_EQ(s->w, c.width) << c.name;
        EXPECT_EQ(s->h, c.height) << c.name;
    }
    if (c.alpha) {
        EXPECT_TRUE(SDL_ISPIXELFORMAT_ALPHA(s->format->format)) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, Image, ::testing::ValuesIn(kImages),
    [](const ::testing::TestParamInfo<ImageCase>& info) {
        return testName(info.param.name);
    });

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
