// The mouse wheel through the scenario runner, on the archive and a help page: the scroll area
// under the pointer moves by lines of its text and stops at both ends; elsewhere nothing moves.
#include <gtest/gtest.h>

#include <algorithm>

#include "scenario_support.h"

namespace {

using lvtest::field;

struct Step {
  const char* wheel;  // the command's X Y DY, or TARGET DY
  const char* top;    // the first text's y afterwards; "end": the content's end is in view,
                      // "end-N": N points short of it
};

struct Page {
  const char* name;
  const char* route;  // from the start screen to the page, settled
  float areaBottom, endMargin;
  std::vector<Step> steps;
};

// What the scroll area holds: both pages add it last, so everything listed after it.
std::vector<std::string> areaContent(const std::vector<std::string>& shown) {
  std::vector<std::string> out;
  bool inside = false;
  for (const auto& l : shown) {
    if (inside) out.push_back(l);
    inside = inside || field(l, "kind") == "\"scroll\"";
  }
  return out;
}

TEST(Wheel, ScrollsTheAreaUnderThePointerAndStopsAtBothEnds) {
  // Body text is 16 points: a simulated line is 20 points.
  const Page pages[] = {
      {"archive",
       "tap Optionen\nwait 150\ntap Archiv\nwait 600\n",
       480,
       20,
       {{"160 300 3", "150"},
        {"160 300 -1", "170"},
        {"160 300 0.5", "160"},
        {"160 120 4", "160"},  // over the picture above the list
        {"160 30 4", "160"},   // over the title bar
        {"160 300 -50", "210"},
        {"160 300 100000", "end"},
        {"160 300 -100000", "210"},
        // A place may be named as a tap's is: the first row's title, the picture.
        {"Einfach hier sein 3", "150"},
        {"archiv.jpg 4", "150"}}},
      {"help page",
       "tap Einführung & Info\nwait 150\ntap Was ist Meditation?\nwait 150\n",
       480,
       60,
       {{"160 300 3", "30"},
        {"160 300 -1", "50"},
        {"160 70 5", "50"},  // between the title bar and the text
        {"160 300 -7", "90"},
        {"160 300 100000", "end"},
        {"160 300 -0.25", "end-5"}}},
  };
  lvtest::TempStore db;
  // A course far enough on for the archive to list every lesson.
  db.seed({{"tag", 64.0}, {"maxArchiv", 64.0}, {"tagImMonat", 5.0}});
  for (const Page& page : pages) {
    std::string script = std::string("start\n") + page.route;
    for (const Step& s : page.steps) script += std::string("wheel ") + s.wheel + "\nshow\nscreen\n";
    auto o = lvtest::defaultOptions();
    o.store = db.path();
    auto out = lvtest::runScript(script, o);
    ASSERT_EQ(out.status, 0) << page.name << ": " << out.lines.back();

    // One `show` per step, each ended by the `screen` line.
    std::vector<std::vector<std::string>> shows(1);
    for (const auto& l : out.lines) {
      if (l.rfind("{\"screen\"", 0) == 0)
        shows.emplace_back();
      else
        shows.back().push_back(l);
    }
    shows.pop_back();
    std::size_t step = 0;
    ASSERT_EQ(shows.size(), page.steps.size()) << page.name;
    for (const auto& shown : shows) {
      const Step& s = page.steps[step++];
      auto content = areaContent(shown);
      ASSERT_FALSE(content.empty()) << page.name;
      std::string top;
      float end = 0;
      for (const auto& l : content) {
        if (top.empty() && field(l, "kind") == "\"text\"") top = field(l, "y");
        end = std::max(end, std::stof(field(l, "y")) + std::stof(field(l, "h")) + page.endMargin);
      }
      std::string expected = s.top;
      if (expected.rfind("end", 0) == 0) {
        // At the end the last block ends one margin above the area's bottom edge.
        float back = expected == "end" ? 0 : std::stof(expected.substr(4));
        EXPECT_NEAR(end, page.areaBottom + back, 1e-3) << page.name << ": wheel " << s.wheel;
      } else {
        EXPECT_EQ(top, expected) << page.name << ": wheel " << s.wheel;
      }
    }
  }
}

TEST(Wheel, WantsTwoWholeNumbersAndANumberOfLines) {
  for (const char* bad : {"wheel 10 10", "wheel 10 10 drei", "wheel 10 10 3x", "wheel 1.5 10 3",
                          "wheel 10 10 nan", "wheel 10 10 inf"}) {
    auto out = lvtest::runScript(std::string("start\n") + bad + "\n");
    EXPECT_EQ(out.status, 1) << bad;
    EXPECT_NE(out.lines.back().find("line 2: wheel wants X Y DY"), std::string::npos) << bad;
  }
  EXPECT_NE(lvtest::runScript("wheel 10 10 1\n").lines.back().find("needs a running app"),
            std::string::npos);
}

}  // namespace
