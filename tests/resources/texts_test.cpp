// The shipped course texts: every text the app reads by name must be there as
// clean UTF-8 with "\n" line ends, and the course must hang together: lesson
// lengths, archive titles that match the lessons, no paragraph used twice.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#ifndef LUMIVARA_RESOURCE_DIR
#error "LUMIVARA_RESOURCE_DIR must name the resource folder"
#endif

namespace {

namespace fs = std::filesystem;

const fs::path kResources = LUMIVARA_RESOURCE_DIR;
// The scripts of the spoken introductions live with the asset sources.
const fs::path kIntros = kResources.parent_path() / "tools" / "assets" / "intros";

struct Language {
  const char* code;
  int days;
};

void PrintTo(const Language& l, std::ostream* os) { *os << l.code; }

constexpr Language kGerman{"de_DE", 64};
constexpr Language kLanguages[] = {kGerman, {"en_US", 63}, {"es_ES", 63}};

constexpr const char* kPages[] = {"wasistmeditation", "wiemeditiereich", "wielange",
                                  "anleitung",        "autor",           "bevoreslosgeht",
                                  "bewertentext"};

std::optional<std::string> read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool validUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    int len = 0;
    char32_t cp = 0;
    if (b < 0x80) {
      ++i;
      continue;
    }
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3;
      cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4;
      cp = b & 0x07;
    } else
      return false;
    if (i + len > s.size()) return false;
    for (int k = 1; k < len; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += len;
  }
  return true;
}

// A word is a run of characters between blanks, tabs and line ends.
int words(const std::string& s) {
  std::istringstream in(s);
  int n = 0;
  for (std::string w; in >> w;) ++n;
  return n;
}

// The lines of a text whose every line ends in "\n".
std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t nl; (nl = s.find('\n', start)) != std::string::npos; start = nl + 1) {
    out.push_back(s.substr(start, nl - start));
  }
  return out;
}

// Reads a text and checks the rules every resource text follows; empty when
// the file is missing (that failure is recorded here).
std::string wellFormedText(const fs::path& path) {
  SCOPED_TRACE(path.string());
  const auto text = read(path);
  if (!text) {
    ADD_FAILURE() << "missing";
    return {};
  }
  EXPECT_TRUE(validUtf8(*text)) << "not valid UTF-8";
  EXPECT_FALSE(text->starts_with("\xEF\xBB\xBF")) << "byte order mark";
  EXPECT_TRUE(text->ends_with("\n")) << "last line lacks \"\\n\"";
  EXPECT_EQ(text->find('\r'), std::string::npos) << "contains \"\\r\"";
  return *text;
}

std::string lessonName(const Language& l, int day) {
  return std::to_string(day) + "-" + l.code + ".txt";
}

class CourseTexts : public ::testing::TestWithParam<Language> {};

TEST_P(CourseTexts, EveryNamedTextIsWellFormed) {
  const Language& l = GetParam();
  for (int day = 1; day <= l.days; ++day) wellFormedText(kResources / lessonName(l, day));
  wellFormedText(kResources / (std::string("meditationen-") + l.code + ".txt"));
  for (const char* page : kPages)
    wellFormedText(kResources / (std::string(page) + "-" + l.code + ".txt"));
  // The lesson screen restarts the course when the next day's text is missing.
  EXPECT_FALSE(fs::exists(kResources / lessonName(l, l.days + 1)));
}

TEST_P(CourseTexts, LessonsAreTitledParagraphsOfTheRightLength) {
  const Language& l = GetParam();
  for (int day = 1; day <= l.days; ++day) {
    SCOPED_TRACE(lessonName(l, day));
    const std::string text = read(kResources / lessonName(l, day)).value_or("");
    const auto ls = lines(text);
    ASSERT_GE(ls.size(), 3u);
    EXPECT_FALSE(ls.front().empty()) << "no title";
    EXPECT_TRUE(ls[1].empty()) << "no empty line after the title";
    EXPECT_FALSE(ls.back().empty()) << "ends with an empty line";
    for (size_t i = 1; i < ls.size(); ++i) {
      EXPECT_FALSE(ls[i].empty() && ls[i - 1].empty()) << "two empty lines before line " << i + 1;
    }
    const int n = words(text);
    EXPECT_GE(n, 150);
    EXPECT_LE(n, 300);
  }
}

TEST_P(CourseTexts, ArchiveTitlesAreTheLessonsFirstLines) {
  const Language& l = GetParam();
  const auto titles =
      lines(read(kResources / (std::string("meditationen-") + l.code + ".txt")).value_or(""));
  ASSERT_EQ(titles.size(), static_cast<size_t>(l.days));
  for (int day = 1; day <= l.days; ++day) {
    const auto lesson = lines(read(kResources / lessonName(l, day)).value_or(""));
    ASSERT_FALSE(lesson.empty()) << lessonName(l, day);
    EXPECT_EQ(titles[day - 1], lesson.front()) << "archive line " << day;
  }
}

TEST_P(CourseTexts, NoTwoLessonsShareAParagraph) {
  const Language& l = GetParam();
  std::map<std::string, int> firstDay;
  for (int day = 1; day <= l.days; ++day) {
    for (const auto& p : lines(read(kResources / lessonName(l, day)).value_or(""))) {
      if (p.empty()) continue;
      const auto [it, fresh] = firstDay.emplace(p, day);
      EXPECT_TRUE(fresh || it->second == day)
          << "days " << it->second << " and " << day << " share: " << p.substr(0, 60);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, CourseTexts, ::testing::ValuesIn(kLanguages),
                         [](const auto& p) { return std::string(p.param.code); });

TEST(IntroScripts, EveryGermanDayHasAScriptOfSpeakableLength) {
  for (int day = 1; day <= kGerman.days; ++day) {
    const fs::path path = kIntros / ("de-" + std::to_string(day) + ".txt");
    const int n = words(wellFormedText(path));
    EXPECT_GE(n, 60) << path;
    EXPECT_LE(n, 140) << path;
  }
}

}  // namespace
