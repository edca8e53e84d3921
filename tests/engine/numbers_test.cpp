// The one reader of whole numbers: what it takes and what it turns away.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/numbers.h"

namespace {

// Feeds text to the whole-number reader and checks both its verdict and its output variable, first
// for an int and an unsigned, then against inclusive bounds and with a 64-bit integer.
TEST(Numbers, TakesOnlyAWholeNumberThatFits) {
  struct Case {
    const char* text;
    bool taken;
    int value;
  };
  const Case cases[] = {
      {"0", true, 0},           {"42", true, 42},
      {"-7", true, -7},         {"007", true, 7},
      {"", false, 0},           {"-", false, 0},
      {"+3", false, 0},         {" 3", false, 0},
      {"3 ", false, 0},         {"3a", false, 0},
      {"1.5", false, 0},        {"2147483647", true, 2147483647},
      {"2147483648", false, 0}, {"99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    // No case expects -99, so a refusal that still wrote 0, or the 3 it had read from "3a", would
    // show.
    int out = -99;
    EXPECT_EQ(lv::parseWhole(c.text, out), c.taken) << '"' << c.text << '"';
    EXPECT_EQ(out, c.taken ? c.value : -99) << '"' << c.text << '"';  // untouched when refused
  }
  unsigned u = 5;
  EXPECT_FALSE(lv::parseWhole("-1", u));
  EXPECT_EQ(u, 5u);
}

TEST(Numbers, RangeIsInclusive) {
  int out = 0;
  EXPECT_TRUE(lv::parseWholeIn("1", 1, 120, out));
  EXPECT_TRUE(lv::parseWholeIn("120", 1, 120, out));
  EXPECT_EQ(out, 120);
  EXPECT_FALSE(lv::parseWholeIn("121", 1, 120, out));
  EXPECT_FALSE(lv::parseWholeIn("0", 1, 120, out));
  EXPECT_EQ(out, 120);
  // The value lies below what 32 bits hold, so this passes only if the range follows the output's
  // type.
  std::int64_t big = 0;
  EXPECT_TRUE(lv::parseWhole("-9000000000", big));
  EXPECT_EQ(big, -9000000000LL);
}

}  // namespace
