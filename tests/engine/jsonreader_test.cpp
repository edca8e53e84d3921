// The strict JSON reader that imported files go through: what RFC 8259 allows and nothing
// more, no member twice in one object, and limits on nesting and size.
#include <gtest/gtest.h>

#include <string>

#include "engine/jsonreader.h"

namespace {

// Runs the JSON reader over a table of named texts, each marked as readable or not, and then looks
// closely at one document it accepts. The table rows become separate tests, which compare only
// whether a value came back. What the value holds, the order of its members and its written form
// are left to the last test.
struct JsonCase {
  const char* name;
  std::string text;
  bool read;
};

// GoogleTest prints a failing parameter through this, so a report shows the short name and not a
// text that may hold NUL bytes or 200000 brackets.
std::ostream& operator<<(std::ostream& o, const JsonCase& c) { return o << c.name; }

// Arrays inside each other and nothing else: nested(2) is [[]].
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Each name becomes part of a test's name, so it must be unique and made of letters, digits or
// underscores. A text with a NUL needs its length spelled out: without the 9, the string would end
// at the NUL and leave {"a":1}, which is valid.
const JsonCase jsonCases[] = {
    // Escapes.
    {"PlainEscapes", R"({"a":"\" \\ \/ \b \f \n \r \t"})", true},
    {"EscapedLatinLetter", R"({"a":"caf\u00e9"})", true},
    {"EscapedSurrogatePair", R"({"a":"\ud83d\ude00"})", true},
    {"HalfASurrogatePair", R"({"a":"\ud83d"})", false},
    {"LowHalfAlone", R"({"a":"\ude00x"})", false},
    {"EscapeWithASign", R"({"a":"\u+031"})", false},
    {"ShortEscape", R"({"a":"\u03"})", false},
    {"UnknownEscape", R"({"a":"\x41"})", false},
    {"ControlCharacterUnescaped", std::string("{\"a\":\"x\ty\"}"), false},
    {"InvalidUtf8", std::string("{\"a\":\"\xC3\x28\"}"), false},
    {"Utf8Letters", std::string("{\"a\":\"M\xC3\xA4rz\"}"), true},
    // Members named twice.
    {"MemberTwice", R"({"a":1,"a":1})", false},
    {"MemberTwiceDeeper", R"({"a":{"b":1,"b":2}})", false},
    {"SameNameInTwoObjects", R"([{"a":1},{"a":2}])", true},
    {"NamesDifferingInCase", R"({"a":1,"A":2})", true},
    // Numbers.
    {"Whole", "[0, -0, 12, -12]", true},
    {"Fraction", "[1.5, -0.25, 1e3, 2E-2]", true},
    {"LeadingPlus", "[+10]", false},
    {"LeadingZero", "[010]", false},
    {"BareDot", "[.5]", false},
    {"TrailingDot", "[1.]", false},
    {"Hexadecimal", "[0x10]", false},
    {"Infinity", "[Infinity]", false},
    {"NotANumber", "[NaN]", false},
    {"BeyondADouble", "[1e400]", false},
    // The text around the value.
    {"BlanksAround", " \r\n\t{\"a\":[]} \n", true},
    {"SomethingAfter", "{} x", false},
    {"TwoValues", "{} {}", false},
    {"Comment", "{\"a\":1 /* no */}", false},
    {"TrailingComma", "[1,]", false},
    {"SingleQuotes", "{'a':1}", false},
    {"Empty", "", false},
    {"CutShort", R"({"a":[1,2)", false},
    // Bytes the parser itself would pass over: a NUL ends its input, a byte-order mark it skips.
    {"NulAfterTheValue", std::string("{\"a\":1}\0{", 9), false},
    {"NulBeforeTheValue", std::string("\0{}", 3), false},
    {"NulInAString", std::string("{\"a\":\"x\0y\"}", 11), false},
    {"ByteOrderMark", "\xEF\xBB\xBF{}", false},
    // Nesting and size.
    {"AsDeepAsAllowed", nested(16), true},
    {"DeeperThanAllowed", nested(17), false},
    {"HundredThousandDeep", nested(100000), false},
    {"AsLongAsAllowed", "\"" + std::string(1024 - 2, 'x') + "\"", true},
    {"LongerThanAllowed", "\"" + std::string(1024 - 1, 'x') + "\"", false},
};

class StrictJson : public ::testing::TestWithParam<JsonCase> {};

TEST_P(StrictJson, ReadsWhatTheGrammarAllowsAndNothingElse) {
  const JsonCase& c = GetParam();
  // The limits are 1024 bytes and 16 levels, and both are inclusive. The longest accepted string
  // is 1022 letters plus two quotes, 1024 in all; one letter more is refused.
  EXPECT_EQ(lv::readJson(c.text, {1024, 16}).has_value(), c.read);
}

INSTANTIATE_TEST_SUITE_P(Json, StrictJson, ::testing::ValuesIn(jsonCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StrictJson, KeepsTheValuesAndTheirKindsInTheOrderWritten) {
  auto v = lv::readJson(R"({"b":1,"a":[true,null,"x",2.5,-3]})");
  // Stops the test here on a refusal, as the lines below dereference the result.
  ASSERT_TRUE(v);
  ASSERT_TRUE(v->is_object());
  // "b" is written before "a" on purpose: an object that sorted its members would begin with "a".
  EXPECT_EQ(v->begin().key(), "b");
  EXPECT_TRUE(v->at("b").is_number_integer());
  const auto& a = v->at("a");
  EXPECT_TRUE(a[0].get<bool>());
  EXPECT_TRUE(a[1].is_null());
  EXPECT_EQ(a[2].get<std::string>(), "x");
  EXPECT_TRUE(a[3].is_number_float());
  EXPECT_EQ(a[4].get<long long>(), -3);
  // And written back as read.
  EXPECT_EQ(lv::dumpJson(*v), R"({"b":1,"a":[true,null,"x",2.5,-3]})");
}

}  // namespace
