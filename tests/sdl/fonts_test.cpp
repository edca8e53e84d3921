// The desktop's text metrics when no font file can be opened: widths are then estimated at
// half the size per character, and German and Spanish texts must count their letters, not the
// two bytes each of "ü", "ß" or "ñ".
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/textlayout.h"
#include "platform/sdl/sdl_fonts.h"

namespace {

struct Twin {
  const char* accented;
  const char* plain;  // as many characters, all ASCII
};

const Twin kTwins[] = {
    {"Grüße", "Grube"},
    {"Übung am Morgen", "Ubung am Morgen"},
    {"Schöne Grüße aus Köln", "Schone Gruse aus Koln"},
    {"mañana", "manana"},
    {"¿Qué tal, señor?", "?Que tal, senor?"},
    {"Meditación diaria", "Meditacion diaria"},
};

class FontsFallback : public ::testing::Test {
 protected:
  lv::sdl::SdlFonts fonts{lv::sdl::FontFiles{}};
  lv::sdl::SdlTextMetrics metrics{fonts};
};

TEST_F(FontsFallback, WidthCountsCharactersNotBytes) {
  ASSERT_FALSE(fonts.ok());
  for (const Twin& t : kTwins) {
    const float plain = metrics.width(t.plain, 20, false);
    EXPECT_FLOAT_EQ(plain, 10.f * static_cast<float>(std::strlen(t.plain))) << t.plain;
    EXPECT_FLOAT_EQ(metrics.width(t.accented, 20, false), plain) << t.accented;
    EXPECT_FLOAT_EQ(metrics.width(t.accented, 20, true), plain) << t.accented;
  }
}

// What the estimate is for: an accented sentence breaks into lines where its plain twin does
// (60 points hold six characters at this size: "mañana" fits, its seven bytes would not).
TEST_F(FontsFallback, AccentedTextWrapsLikeItsPlainTwin) {
  for (const Twin& t : kTwins) {
    const std::vector<std::string> accented = lv::wrapText(t.accented, 60, 20, false, metrics);
    const std::vector<std::string> plain = lv::wrapText(t.plain, 60, 20, false, metrics);
    ASSERT_EQ(accented.size(), plain.size()) << t.accented;
    for (std::size_t i = 0; i < plain.size(); ++i)
      EXPECT_EQ(lv::utf8Length(accented[i]), plain[i].size()) << t.accented << ", line " << i;
  }
}

}  // namespace
