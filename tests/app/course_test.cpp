// The start screen, the lesson of the day and the archive, driven as a user drives them, on
// the small fixture resource folder.
#include <gtest/gtest.h>

#include "app/core/translations.h"
#include "scenario_support.h"

namespace {

using lvtest::field;
using lvtest::Output;

const std::string kFixture = std::string(LUMIVARA_FIXTURE_DIR) + "/resources";

// A run on the fixture folder with a box seeded as an earlier run left it. Every seed holds
// today's day of the month, so start-up does not advance the course day.
Output runSeeded(std::map<std::string, lv::StoreValue> stored, const std::string& script,
                 const std::string& locale = "de_DE") {
  lvtest::TempStore db;
  stored.emplace("tagImMonat", 5.0);
  db.seed(stored);
  auto o = lvtest::defaultOptions();
  o.resources = kFixture;
  o.store = db.path();
  o.locale = locale;
  return lvtest::runScript(script, o);
}

// The lesson text shown on the lesson screen (the wrapped text in its scroll area).
std::string lessonShown(const Output& out) {
  for (const auto& l : out.lines)
    if (l.find("\"text\":\"Tag ") != std::string::npos ||
        l.find("\"text\":\"Day ") != std::string::npos)
      return field(l, "text");
  return "";
}

// The meditate entry and the lesson's "< zurück", in the run's language.
std::string meditate(const std::string& locale = "de_DE") {
  return "tap " + lv::app::translate("Ich will meditieren!", locale) + "\nwait 150\n";
}
std::string zurueck(const std::string& locale = "de_DE") {
  return "tap " + lv::app::translate("< zurück", locale) + "\nwait 150\n";
}

struct EntryCase {
  const char* name;
  std::map<std::string, lv::StoreValue> stored;
  const char* locale;
  const char* screen;
  const char* helpDatei;  // "" when the entry goes straight to the lesson
};

std::ostream& operator<<(std::ostream& o, const EntryCase& c) { return o << c.name; }

const EntryCase entryCases[] = {
    {"FirstUse",
     {{"tag", 1.0}, {"gesamtMinuten", 0.0}},
     "de_DE",
     "zwischentext",
     "bevoreslosgeht-de_DE.txt"},
    {"FirstUseEnglish",
     {{"tag", 1.0}, {"gesamtMinuten", 0.0}},
     "en_US",
     "zwischentext",
     "bevoreslosgeht-en_US.txt"},
    {"FirstDayAfterAMinute", {{"tag", 1.0}, {"gesamtMinuten", 1.0}}, "de_DE", "meditation", ""},
    {"DayFive",
     {{"tag", 5.0}, {"gesamtMinuten", 120.0}},
     "de_DE",
     "zwischentext",
     "bewertentext-de_DE.txt"},
    {"DayFiveWithoutMinutes",
     {{"tag", 5.0}, {"gesamtMinuten", 0.0}},
     "de_DE",
     "zwischentext",
     "bewertentext-de_DE.txt"},
    {"DaySeven", {{"tag", 7.0}, {"gesamtMinuten", 0.0}}, "de_DE", "meditation", ""},
};

class MeditateEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(MeditateEntry, ChoosesTheInterstitialAtEveryUse) {
  const EntryCase& c = GetParam();
  // Used twice: neither interstitial is remembered as seen.
  auto out = runSeeded(c.stored,
                       std::string("start\n") + meditate(c.locale) + "screen\nstate\nback\n" +
                           meditate(c.locale) + "screen\n",
                       c.locale);
  ASSERT_EQ(out.status, 0) << out.lines.back();
  auto screens = out.with("\"screen\"");
  ASSERT_EQ(screens.size(), 2u);
  for (const auto& s : screens) EXPECT_EQ(field(s, "screen"), std::string("\"") + c.screen + "\"");
  std::string state = out.last("\"state\"");
  if (*c.helpDatei) {
    EXPECT_EQ(field(state, "helpDatei"), std::string("\"") + c.helpDatei + "\"");
  } else {
    EXPECT_EQ(field(state, "helpDatei"), "<unset>");
  }
  EXPECT_EQ(field(state, "kommtVonArchiv"), "0");
}

INSTANTIATE_TEST_SUITE_P(Menu, MeditateEntry, ::testing::ValuesIn(entryCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Menu, InterstitialShowsItsTitleAndLeadsToTheLesson) {
  auto out = runSeeded({{"tag", 1.0}}, std::string("start\n") + meditate() +
                                           "show\ntap weiter >\nwait 150\nscreen\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  EXPECT_FALSE(out.with("\"text\":\"Bevor es losgeht...\"").empty());
  EXPECT_FALSE(out.with("\"text\":\"Willkommen\"").empty());
  EXPECT_EQ(out.lines.back(), "{\"screen\":\"meditation\"}");
}

TEST(Lesson, DayFileFollowsTheRoute) {
  // Course day 7 from the start screen, archive day 3, then day 7 again.
  auto out = runSeeded({{"tag", 7.0}, {"maxArchiv", 7.0}},
                       std::string("start\n") + meditate() + "show\n" +
                           "tap Archiv\nwait 150\ntap Dritter Titel\nwait 150\nshow\nstate\n" +
                           zurueck() + meditate() + "show\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  std::vector<std::string> texts;
  for (const auto& l : out.with("\"text\":\"Tag ")) texts.push_back(field(l, "text"));
  EXPECT_EQ(texts, (std::vector<std::string>{"\"Tag 7\\n\\nDer Text von Tag 7.\\n\"",
                                             "\"Tag 3\\n\\nDer Text von Tag 3.\\n\"",
                                             "\"Tag 7\\n\\nDer Text von Tag 7.\\n\""}));
  std::string state = out.last("\"state\"");
  EXPECT_EQ(field(state, "mediArchivTag"), "3");
  EXPECT_EQ(field(state, "kommtVonArchiv"), "1");
}

struct WrapCase {
  const char* name;
  double tag;
  const char* locale;
  const char* maxArchiv;
};

TEST(Lesson, CourseWrapsAfterTheLastLesson) {
  const WrapCase cases[] = {
      {"GermanDay65", 65, "de_DE", "64"},
      {"SeveralDaysPast", 70, "de_DE", "64"},
      {"EnglishDay64", 64, "en_US", "63"},
  };
  for (const auto& c : cases) {
    auto out = runSeeded({{"tag", c.tag}, {"gesamtMinuten", 10.0}},
                         std::string("start\n") + meditate(c.locale) + "show\nstate\nstore\n" +
                             zurueck(c.locale) + meditate(c.locale) + "store\n",
                         c.locale);
    ASSERT_EQ(out.status, 0) << c.name << ": " << out.lines.back();
    EXPECT_NE(lessonShown(out).find(" 1\\n"), std::string::npos) << c.name;
    EXPECT_EQ(field(out.last("\"state\""), "mediTag"), "1") << c.name;
    EXPECT_EQ(field(out.last("\"state\""), "maxArchiv"), c.maxArchiv) << c.name;
    auto stores = out.with("\"store\"");
    ASSERT_EQ(stores.size(), 2u);
    EXPECT_EQ(field(stores[0], "tag"), "1") << c.name;
    EXPECT_EQ(field(stores[0], "maxArchiv"), c.maxArchiv) << c.name;
    EXPECT_EQ(field(stores[0], "tagImMonat"), "5") << c.name;  // left alone
    // Entering again in the same run shows day 1 and changes nothing more.
    EXPECT_EQ(stores[1], stores[0]) << c.name;
  }
}

TEST(Lesson, MissingArchiveDayShowsAnEmptyLessonAndChangesNothing) {
  // Day 2 is missing from the fixture folder: an incomplete resource set.
  auto out = runSeeded({{"tag", 3.0}, {"maxArchiv", 3.0}, {"gesamtMinuten", 5.0}},
                       "start\nstore\ntap Optionen\nwait 150\ntap Archiv\nwait 150\n"
                       "tap Zweiter Titel\nwait 150\nscreen\nshow\nstate\nstore\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  EXPECT_EQ(out.last("\"screen\""), "{\"screen\":\"meditation\"}");
  auto stores = out.with("\"store\"");
  EXPECT_EQ(stores[0], stores[1]);
  EXPECT_EQ(field(out.last("\"state\""), "mediTag"), "3");
  EXPECT_EQ(lessonShown(out), "");
}

// The frame and value of both steppers, as `show` lists them.
std::vector<std::pair<std::string, std::string>> steppers(const Output& out, std::size_t from) {
  std::vector<std::pair<std::string, std::string>> v;
  for (std::size_t i = from; i < out.lines.size(); ++i)
    if (out.lines[i].find("\"kind\":\"stepper\"") != std::string::npos)
      v.push_back({field(out.lines[i], "value"), field(out.lines[i], "frame")});
  return v;
}

TEST(Lesson, SteppersStopAtTheirLimitsAndShowIt) {
  // Duration stepper at 15,313 (plus half right of 60), gong stepper at 15,377.
  auto out = runSeeded({{"tag", 7.0}, {"dauer", 120.0}, {"anzahl", 0.0}},
                       std::string("start\n") + meditate() +
                           "tap 90 331\ntap 30 395\nshow\n"
                           "down 90 331\nshow\nup 90 331\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  auto all = steppers(out, 0);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0], std::make_pair(std::string("120"), std::string("2")));  // plus unavailable
  EXPECT_EQ(all[1], std::make_pair(std::string("0"), std::string("3")));    // minus unavailable
  EXPECT_EQ(all[2].second, "2");  // held at the limit: still unavailable, not pressed
  EXPECT_FALSE(out.with("\"text\":\"120\"").empty());
}

TEST(Lesson, SteppersStopAtTheirOtherLimitsToo) {
  // Duration at its least, gongs at their most: a tap and a hold beyond change nothing.
  auto out =
      runSeeded({{"tag", 7.0}, {"dauer", 1.0}, {"anzahl", 120.0}},
                std::string("start\n") + meditate() +
                    "tap 30 331\ntap 90 395\nhold 1300 30 331\nhold 1300 90 395\nshow\nstate\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  auto all = steppers(out, 0);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], std::make_pair(std::string("1"), std::string("3")));    // minus unavailable
  EXPECT_EQ(all[1], std::make_pair(std::string("120"), std::string("2")));  // plus unavailable
  EXPECT_EQ(field(out.last("\"state\""), "medDauer"), "1");
  EXPECT_EQ(field(out.last("\"state\""), "gongAnzahl"), "120");
}

TEST(Lesson, ASecondHoldInTheSameVisitStartsAgainAtTheFirstGap) {
  // Each hold: one step at the touch, the next after 500 ms; 700 ms holds give two steps each.
  auto out = runSeeded(
      {{"tag", 7.0}, {"dauer", 5.0}},
      std::string("start\n") + meditate() + "hold 1300 90 331\nstate\nhold 700 90 331\nstate\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  auto states = out.with("\"state\"");
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(field(states[0], "medDauer"), "9");
  EXPECT_EQ(field(states[1], "medDauer"), "11");
}

TEST(Lesson, HeldStepperRepeatsAndTheDurationIsKeptOnlyForTheRun) {
  auto out = runSeeded({{"tag", 7.0}, {"dauer", 5.0}},
                       std::string("start\n") + meditate() + "hold 1300 90 331\nstate\n" +
                           zurueck() + meditate() + "show\nstore\nrestart\nstate\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  auto states = out.with("\"state\"");
  // At the touch, then after 500, 1000 and 1250 ms.
  EXPECT_EQ(field(states[0], "medDauer"), "9");
  EXPECT_FALSE(out.with("\"text\":\"9\"").empty());  // the next visit shows it again
  EXPECT_EQ(field(out.last("\"store\""), "dauer"), "5");
  EXPECT_EQ(field(states[1], "medDauer"), "5");  // lost with the restart
}

struct RouteCase {
  const char* locale;
  double einleitungen;
  const char* screen;
};

TEST(Lesson, StartButtonStoresAndRoutes) {
  const RouteCase cases[] = {{"de_DE", 1, "einleitungstart"},
                             {"de_DE", 0, "meditationstart"},
                             {"en_US", 1, "meditationstart"},
                             {"es_ES", 1, "meditationstart"}};
  for (const auto& c : cases) {
    std::string button = std::string("starten1-") + c.locale + ".png";
    auto out =
        runSeeded({{"tag", 3.0}, {"gesamtMinuten", 1.0}, {"einleitungen", c.einleitungen}},
                  // English and Spanish have day 1 only in the fixture: day 3 wraps.
                  std::string("start\n") + meditate(c.locale) + "tap 90 331\ntap 90 395\ntap " +
                      button + "\nwait 400\nscreen\nstore\n",
                  c.locale);
    ASSERT_EQ(out.status, 0) << c.locale << ": " << out.lines.back();
    EXPECT_EQ(out.with("\"screen\"").back(), std::string("{\"screen\":\"") + c.screen + "\"}")
        << c.locale << " " << c.einleitungen;
    EXPECT_EQ(field(out.last("\"store\""), "dauer"), "6");
    EXPECT_EQ(field(out.last("\"store\""), "anzahl"), "2");
  }
}

// A device whose output takes a while to start (a browser's) keeps it ready while the lesson
// shows, so its Start rings the start gong with the tap; it lets go when the lesson goes,
// whichever way.
TEST(Lesson, KeepsTheSoundReadyWhileItShows) {
  auto ops = [](const Output& out) {
    std::string s;
    for (const auto& l : out.lines) {
      const std::string op = field(l, "op");
      if (op == "\"ready\"" || op == "\"unready\"" ||
          (op == "\"play\"" && field(l, "channel") == "2"))
        s += op.substr(1, op.size() - 2) + " ";
      if (field(l, "screen") != "<unset>") s += "| ";
    }
    return s;
  };
  auto out = runSeeded({{"tag", 3.0}, {"einleitungen", 0.0}},
                       "start\naudio\nscreen\n" + meditate() +
                           "wait 2000\naudio\nscreen\nback\nwait 1000\n" + "audio\nscreen\n" +
                           meditate() + "tap starten1-de_DE.png\nwait 1000\naudio\nscreen\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  EXPECT_EQ(ops(out), "| ready | unready | ready play unready | ")
      << "ready on the lesson; let go on the start screen, and once the session has rung its start";
}

TEST(Archive, RowsUpToTheBound) {
  // The first run stores maxArchiv 0; later runs raise it to the course day at least.
  const std::pair<double, std::size_t> cases[] = {{0, 0}, {3, 3}, {64, 64}};
  for (const auto& [bound, rows] : cases) {
    std::map<std::string, lv::StoreValue> stored{{"tag", bound < 1 ? 1.0 : bound}};
    if (bound > 0) stored["maxArchiv"] = bound;
    auto out = runSeeded(stored, "start\ntap Optionen\nwait 150\ntap Archiv\nwait 600\nshow\n");
    ASSERT_EQ(out.status, 0) << out.lines.back();
    EXPECT_EQ(out.with("\"kind\":\"button\",\"text\":\"\"").size(), rows) << bound;
    EXPECT_FALSE(out.with("\"image\":\"archiv.jpg\"").empty());
    EXPECT_FALSE(out.with("\"text\":\"Archiv\"").empty());
  }
}

TEST(Archive, RowsAreDoubleSpacedAndAWrappedTitlePushesTheRest) {
  auto out = runSeeded({{"tag", 4.0}, {"maxArchiv", 4.0}},
                       "start\ntap Optionen\nwait 150\ntap Archiv\nwait 600\nshow\n"
                       "tap 100 311\nwait 150\nstate\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  // Line 1 wraps to two lines of 20 points; rows 2 and 3 follow four and two lines later; the
  // fixture has three titles, so row 4 is an empty title one line high.
  std::vector<std::string> tops, heights;
  for (const auto& l : out.with("\"kind\":\"text\"")) {
    if (field(l, "x") != "10") continue;
    tops.push_back(field(l, "y"));
    heights.push_back(field(l, "h"));
  }
  EXPECT_EQ(tops, (std::vector<std::string>{"210", "290", "330", "370"}));
  EXPECT_EQ(heights, (std::vector<std::string>{"40", "20", "20", "20"}));
  std::vector<std::string> areas;
  for (const auto& l : out.with("\"kind\":\"button\",\"text\":\"\""))
    areas.push_back(field(l, "y") + "+" + field(l, "h"));
  EXPECT_EQ(areas, (std::vector<std::string>{"208+45", "288+25", "328+25", "368+25"}));
  // The point 100,311 lies on row 2's area.
  EXPECT_EQ(field(out.last("\"state\""), "mediArchivTag"), "2");
}

TEST(Archive, TheLastOf64RowsCanBeScrolledFullyOntoTheScreen) {
  lvtest::TempStore db;
  db.seed({{"tag", 64.0}, {"maxArchiv", 64.0}, {"tagImMonat", 5.0}});
  auto o = lvtest::defaultOptions();
  o.store = db.path();
  auto out = lvtest::runScript("start\ntap Optionen\nwait 150\ntap Archiv\nwait 600\n" +
                                   lvtest::dragToTheEnd(160, 470) + "show\n",
                               o);
  ASSERT_EQ(out.status, 0) << out.lines.back();
  auto scroll = out.last("\"kind\":\"scroll\"");
  EXPECT_EQ(field(scroll, "y"), "200");
  EXPECT_EQ(field(scroll, "h"), "280");  // down to the screen's bottom edge
  auto rows = out.with("\"kind\":\"button\",\"text\":\"\"");
  ASSERT_EQ(rows.size(), 64u);
  const std::string& last = rows.back();
  float top = std::stof(field(last, "y")), bottom = top + std::stof(field(last, "h"));
  EXPECT_GE(top, 200) << last;
  // Below it the end margin of 20 points is on the screen too.
  EXPECT_LE(bottom, 480 - 20) << last;
  auto title = out.last("\"text\":\"Allein weitergehen\"");
  ASSERT_FALSE(title.empty());
  EXPECT_LE(std::stof(field(title, "y")) + std::stof(field(title, "h")), 480);
}

}  // namespace
