// Word wrapping: where a line may end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/textlayout.h"
#include "platform/sim/sim_platform.h"

namespace {

struct WrapCase {
  const char* text;
  float width;  // at 10 points a character is 5 wide in the simulated metrics
  std::vector<std::string> lines;
};

TEST(TextLayout, ANoBreakSpaceJoinsItsNeighboursLikeALetter) {
  const lv::sim::SimTextMetrics metrics;
  const WrapCase cases[] = {
      // Plain blanks: "12" fits at the end of the first line.
      {"Du hast 12 Minuten", 50, {"Du hast 12", "Minuten"}},
      // U+00A0 after the number: it goes with its unit, measured as one character.
      {"Du hast 12\u00A0Minuten", 50, {"Du hast", "12\u00A0Minuten"}},
      {"Du hast 12\u00A0Minuten", 90, {"Du hast 12\u00A0Minuten"}},
      // Wider than the line, the joined word is broken between characters as any word is.
      {"12\u00A0Minuten", 30, {"12\u00A0Min", "uten"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(lv::wrapText(c.text, c.width, 10, false, metrics), c.lines) << c.text;
}

}  // namespace
