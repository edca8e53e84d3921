// A session's gongs when the sound device's clock stands still for a while (a stalled or
// restarted device, a suspended process), driven through the runner's `stall-audio`: what is at
// most 2 s late rings at once, what is later is skipped and a screen reader hears so, the rest
// keep their own instants, and nothing rings after the session screen has gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario_support.h"

namespace {

using lvtest::field;

// Five minutes, two gongs: the session runs from 0 (entered without a transition), the gongs
// are due at 100 s and 200 s, the end at 300 s.
constexpr long long kGong1 = 100000, kGong2 = 200000, kEnd = 300000;

struct Heard {
  std::vector<long long> gongs, endGong;  // plays on channels 1 and 2 after the start gong
  std::vector<std::string> skips;         // "AT@T": the instant skipped, when
  std::vector<std::string> announced;
  std::string screen;
};

Heard run(const std::string& during, const std::string& locale = "de_DE") {
  lvtest::TempStore db;
  db.seed({{"tagImMonat", 5.0},
           {"tag", 3.0},
           {"gesamtMinuten", 100.0},
           {"dauer", 5.0},
           {"anzahl", 2.0}});
  auto o = lvtest::defaultOptions();
  o.store = db.path();
  o.locale = locale;
  const auto out = lvtest::runScript(
      "start\nenter meditationstart\n" + during + "wait 400000\naudio\nannounced\nscreen\n", o);
  EXPECT_EQ(out.status, 0) << out.lines.back();
  Heard h;
  auto unquoted = [](const std::string& s) {
    return s.size() >= 2 ? s.substr(1, s.size() - 2) : s;
  };
  for (const auto& l : out.lines) {
    const std::string op = field(l, "op"), file = field(l, "file"), t = field(l, "t");
    if (op == "\"play\"" && file == "\"gong1.mp3\"" && field(l, "channel") == "1")
      h.gongs.push_back(std::stoll(t));
    if (op == "\"play\"" && file == "\"endgong.mp3\"") h.endGong.push_back(std::stoll(t));
    if (op == "\"skip\"") h.skips.push_back(field(l, "at") + "@" + t);
    if (field(l, "announce") != "<unset>") h.announced.push_back(unquoted(field(l, "announce")));
    if (field(l, "screen") != "<unset>") h.screen = unquoted(field(l, "screen"));
  }
  return h;
}

std::string stallAt(long long from, long long ms, long long now = 0) {
  return "wait " + std::to_string(from - now) + "\nstall-audio " + std::to_string(ms) + "\n";
}

int count(const std::vector<std::string>& v, const std::string& fragment) {
  int n = 0;
  for (const auto& s : v) n += s.find(fragment) != std::string::npos;
  return n;
}

struct StallCase {
  const char* name;
  std::string during;
  std::vector<long long> gongs, endGong;
  std::vector<std::string> skips;
  const char* screen;
};

std::ostream& operator<<(std::ostream& o, const StallCase& c) { return o << c.name; }

const StallCase stallCases[] = {
    {"NoStall", "", {kGong1, kGong2}, {kEnd}, {}, "menu"},
    {"ShortStallAcrossAGongRingsItAtOnce",
     stallAt(kGong1 - 1000, 2500),
     {kGong1 + 1500, kGong2},
     {kEnd},
     {},
     "menu"},
    {"TwoSecondsLateStillRings",
     stallAt(kGong1 - 1000, 3000),
     {kGong1 + 2000, kGong2},
     {kEnd},
     {},
     "menu"},
    {"LaterIsSkipped", stallAt(kGong1 - 1000, 3001), {kGong2}, {kEnd}, {"100000@102001"}, "menu"},
    {"AMinuteStalledKeepsTheLaterGongsOnTime",
     stallAt(kGong1 - 1000, 60000),
     {kGong2},
     {kEnd},
     {"100000@159000"},
     "menu"},
    // The session screen goes during the stall: nothing it scheduled rings afterwards.
    {"BackKeyDuringTheStall",
     stallAt(kGong1 - 1000, 10000) + "wait 500\nback\n",
     {},
     {},
     {},
     "meditation"},
    {"QuitDuringTheStall",
     stallAt(kGong1 - 1000, 10000) + "wait 500\nquit\nstart\n",
     {},
     {},
     {},
     "menu"},
    // At the end: a gong late by at most 2 s still closes the session; a later one is dropped
    // rather than rung over the start screen long after.
    {"ShortStallAcrossTheEnd",
     stallAt(kEnd - 1000, 1500),
     {kGong1, kGong2},
     {kEnd + 500},
     {},
     "menu"},
    {"LongStallAcrossTheEnd",
     stallAt(kEnd - 1000, 60000),
     {kGong1, kGong2},
     {},
     {"300000@359000"},
     "menu"},
};

class GongStall : public ::testing::TestWithParam<StallCase> {};

TEST_P(GongStall, LateRingsAtOnceTooLateIsSkippedTheRestKeepTheirInstants) {
  const StallCase& c = GetParam();
  const Heard h = run(c.during);
  EXPECT_EQ(h.gongs, c.gongs);
  EXPECT_EQ(h.endGong, c.endGong);
  EXPECT_EQ(h.skips, c.skips);
  EXPECT_EQ(h.screen, c.screen);
  // A skipped intermediate gong is said while the session screen is shown; an end gong is
  // skipped only after the screen has gone, which then says nothing.
  const bool gongSkipped = !c.skips.empty() && c.skips.front().rfind("100000", 0) == 0;
  EXPECT_EQ(count(h.announced, "ausgelassen"), gongSkipped ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Session, GongStall, ::testing::ValuesIn(stallCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GongStall, TheSkippedGongIsSaidInTheAppsLanguageAfterItsOwnAnnouncement) {
  struct Case {
    const char* locale;
    const char* gong;
    const char* skipped;
  } cases[] = {
      {"de_DE", "Gong 1 von 2", "Gong 1 von 2 ausgelassen: die Tonausgabe war unterbrochen"},
      {"en_US", "Gong 1 of 2", "Gong 1 of 2 skipped: the sound output was interrupted"},
      {"es_ES", "Gong 1 de 2", "Gong 1 de 2 omitido: la salida de sonido estaba interrumpida"},
  };
  for (const Case& c : cases) {
    const Heard h = run(stallAt(kGong1 - 1000, 5000), c.locale);
    // The screen's timer says each gong at its instant; the device's news of the skip follows
    // when its clock runs again.
    std::vector<std::string> gongNews;
    for (const auto& a : h.announced)
      if (a.rfind("Gong", 0) == 0) gongNews.push_back(a);
    EXPECT_EQ(gongNews,
              (std::vector<std::string>{c.gong, c.skipped, std::string(c.gong).replace(5, 1, "2")}))
        << c.locale;
  }
}

}  // namespace
