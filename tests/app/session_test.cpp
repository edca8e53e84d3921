// The meditation session and the spoken introduction, driven as a user drives them in virtual
// time, on the project's own sounds: what rings when, what is credited, what is shown at which
// brightness and what is stored.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdlib>
#include <tuple>

#include "app/core/context.h"
#include "app/lumivara.h"
#include "platform/audio/decoder.h"
#include "platform/common/resource_dir.h"
#include "platform/sim/sim_loop.h"
#include "platform/sim/sim_platform.h"
#include "platform/sqlite/sqlite_store.h"
#include "scenario_support.h"

namespace {

using lvtest::field;
using lvtest::Output;

const std::string kFixture = std::string(LUMIVARA_FIXTURE_DIR) + "/resources";

// Every seed holds today's day of the month (the course day stays), minutes already meditated
// (no interstitial) and the introduction off unless a case turns it on.
Output runSeeded(std::map<std::string, lv::StoreValue> stored, const std::string& script,
                 const std::string& platform = "Android",
                 const std::string& resources = LUMIVARA_RESOURCE_DIR) {
  lvtest::TempStore db;
  const std::map<std::string, lv::StoreValue> base = {
      {"tagImMonat", 5.0}, {"tag", 3.0}, {"gesamtMinuten", 100.0}, {"einleitungen", 0.0}};
  for (const auto& [k, v] : base) stored.emplace(k, v);
  db.seed(stored);
  auto o = lvtest::defaultOptions();
  o.resources = resources;
  o.store = db.path();
  o.platform = platform;
  return lvtest::runScript(script, o);
}

// From the start screen through the lesson's start button. The tap comes at 150 ms; the
// screen it leads to is built then, and its cross-fade of 300 ms ends at 450 ms.
constexpr const char* kStart =
    "start\ntap Ich will meditieren!\nwait 150\ntap starten1-de_DE.png\n";
constexpr long long kEntered = 150;
constexpr long long kSessionRuns = 450;  // the session's own clock starts after its fade-in
constexpr const char* kCancel = "tap abbrechen1-de_DE.png\n";

struct Sound {
  long long t;
  std::string op, file;
  int channel, fade;
  bool failed;
  long long at;  // of a schedule or cancel; -1 otherwise
};

std::string unquoted(const std::string& token) {
  return token.size() >= 2 && token.front() == '"' ? token.substr(1, token.size() - 2) : "";
}

int number(const std::string& token) { return token == "<unset>" ? -1 : std::atoi(token.c_str()); }

// The sounds' records; the lesson's keeping the output ready is none.
std::vector<Sound> sounds(const Output& out) {
  std::vector<Sound> v;
  for (const auto& l : out.lines)
    if (l.rfind("{\"t\":", 0) == 0 && field(l, "op") != "\"ready\"" &&
        field(l, "op") != "\"unready\"")
      v.push_back({std::atoll(field(l, "t").c_str()), unquoted(field(l, "op")),
                   unquoted(field(l, "file")), number(field(l, "channel")),
                   number(field(l, "fade")), field(l, "failed") == "true",
                   field(l, "at") == "<unset>" ? -1 : std::atoll(field(l, "at").c_str())});
  return v;
}

// The instants of one operation on one channel (a file fragment narrows it down).
std::vector<long long> when(const std::vector<Sound>& all, const std::string& op, int channel,
                            const std::string& file = "") {
  std::vector<long long> t;
  for (const auto& s : all)
    if (s.op == op && (channel < 0 || s.channel == channel) &&
        s.file.find(file) != std::string::npos)
      t.push_back(s.t);
  return t;
}

std::vector<std::string> screens(const Output& out) {
  std::vector<std::string> v;
  for (const auto& l : out.with("{\"screen\"")) v.push_back(unquoted(field(l, "screen")));
  return v;
}

double stored(const Output& out, const std::string& key) {
  return std::atof(field(out.last("{\"store\""), key).c_str());
}

long long lengthOf(const std::string& file) {
  auto ms = lv::soundLengthMs(std::string(LUMIVARA_RESOURCE_DIR) + "/" + file);
  return ms ? static_cast<long long>(*ms) : -1;
}

// ---- Gongs --------------------------------------------------------------------------------

struct GongCase {
  const char* name;
  int dauer, anzahl;
  long long interval;  // ms; 0 without gongs
};

std::ostream& operator<<(std::ostream& o, const GongCase& c) { return o << c.name; }

const GongCase gongCases[] = {
    {"TenMinutesThreeGongs", 10, 3, 150000},
    {"TenMinutesSixGongs", 10, 6, 85714},
    {"FiveMinutesTwoGongs", 5, 2, 100000},
    {"OneMinuteManyGongs", 1, 120, 496},
    {"LongestWithMostGongs", 120, 120, 59504},
    {"NoGongs", 10, 0, 0},
    {"OneMinuteNoGongs", 1, 0, 0},
};

class Gongs : public ::testing::TestWithParam<GongCase> {};

TEST_P(Gongs, RingAtEqualIntervalsBetweenStartAndEndGong) {
  const GongCase& c = GetParam();
  const long long length = c.dauer * 60000LL;
  auto out = runSeeded({{"dauer", double(c.dauer)}, {"anzahl", double(c.anzahl)}},
                       std::string(kStart) + "wait 300\nshow\nwait " + std::to_string(length - 1) +
                           "\nscreen\nwait 1\nscreen\naudio\nstore\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  auto all = sounds(out);

  // The start gong at half volume as the screen is built, before its fade-in (the lesson has
  // only loaded it ahead).
  auto first = [&](const std::string& op) {
    return std::find_if(all.begin(), all.end(), [&](const Sound& s) { return s.op == op; });
  };
  ASSERT_NE(first("volume"), all.end());
  ASSERT_NE(first("play"), all.end());
  EXPECT_LT(first("volume") - all.begin(), first("play") - all.begin());
  EXPECT_EQ(first("volume")->channel, 2);
  EXPECT_EQ(field(out.with("\"op\":\"volume\"")[0], "volume"), "0.5");
  EXPECT_EQ(when(all, "play", 2, "gong1.mp3"), std::vector<long long>{kEntered});

  std::vector<long long> expected;
  for (int k = 1; k <= c.anzahl; ++k) expected.push_back(kSessionRuns + k * c.interval);
  EXPECT_EQ(when(all, "play", 1, "gong1.mp3"), expected);
  // Every gong is handed to the device as the session begins to run, at its instant.
  std::vector<long long> scheduledAt, instants;
  for (const auto& s : all)
    if (s.op == "schedule") {
      scheduledAt.push_back(s.t);
      instants.push_back(s.at);
      EXPECT_EQ(s.channel, s.file == "endgong.mp3" ? 2 : 1) << s.file;
    }
  std::vector<long long> due = expected;
  due.push_back(kSessionRuns + c.dauer * 60000LL);
  EXPECT_EQ(instants, due);
  EXPECT_EQ(scheduledAt, std::vector<long long>(due.size(), kSessionRuns));
  EXPECT_TRUE(when(all, "cancel", -1).empty());
  if (c.anzahl > 0) {
    EXPECT_LT(expected.back(), kSessionRuns + length);
  }

  EXPECT_EQ(when(all, "play", 2, "endgong.mp3"), std::vector<long long>{kSessionRuns + length});
  EXPECT_EQ(screens(out), (std::vector<std::string>{"meditationstart", "menu"}));
  EXPECT_EQ(stored(out, "gesamtMinuten"), 100 + c.dauer);
  EXPECT_EQ(out.with("gongspinner70-2.png").size(), c.anzahl > 0 ? 1u : 0u);
  EXPECT_EQ(out.with("gongspinner160-2.png").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Session, Gongs, ::testing::ValuesIn(gongCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Session, RingsTurnAboutOneCentreAndTheSmallOneStopsAtTheLastGong) {
  // Ten minutes, three gongs: the big ring turns once in 600 s, the small one once per 150 s.
  auto out = runSeeded({{"dauer", 10.0}, {"anzahl", 3.0}},
                       std::string(kStart) + "wait 300\nwait 225000\nshow\nwait 275000\nshow\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  auto big = out.with("gongspinner160-2.png");
  auto small = out.with("gongspinner70-2.png");
  ASSERT_EQ(big.size(), 2u);
  ASSERT_EQ(small.size(), 2u);
  EXPECT_EQ(field(big[0], "rotation"), "135");
  EXPECT_EQ(field(small[0], "rotation"), "540");
  EXPECT_EQ(field(big[1], "rotation"), "300");
  EXPECT_EQ(field(small[1], "rotation"), "1080");  // three turns, then still
  for (const auto& ring : {big[0], small[0]}) {
    double cx = std::atof(field(ring, "x").c_str()) + std::atof(field(ring, "w").c_str()) / 2;
    double cy = std::atof(field(ring, "y").c_str()) + std::atof(field(ring, "h").c_str()) / 2;
    EXPECT_EQ(cx, 160);
    EXPECT_EQ(cy, 330);
  }
  // Drawn over the big ring.
  EXPECT_LT(std::find(out.lines.begin(), out.lines.end(), big[0]),
            std::find(out.lines.begin(), out.lines.end(), small[0]));
}

// ---- Crediting ----------------------------------------------------------------------------

struct CreditCase {
  const char* name;
  int dauer;
  const char* during;  // after the session has begun to run
  int credited;
  const char* leadsTo;
  bool endGong;
  std::size_t gongs;  // the one intermediate gong at 150 s, when it came before the way out
  long long leaves;   // ms after the session began to run; -1: its natural end
};

std::ostream& operator<<(std::ostream& o, const CreditCase& c) { return o << c.name; }

// The session runs from 08:00:00 on the wall clock.
const CreditCase creditCases[] = {
    {"NaturalEnd", 5, "wait 300000\n", 5, "menu", true, 1, -1},
    {"CancelAfter29s", 5, "wait 29000\ntap abbrechen1-de_DE.png\n", 0, "menu", false, 0, 29000},
    {"CancelAfter31s", 5, "wait 31000\ntap abbrechen1-de_DE.png\n", 1, "menu", false, 0, 31000},
    {"CancelAfter89s", 5, "wait 89000\ntap abbrechen1-de_DE.png\n", 1, "menu", false, 0, 89000},
    {"CancelAfter91s", 5, "wait 91000\ntap abbrechen1-de_DE.png\n", 2, "menu", false, 0, 91000},
    {"CancelJustBeforeTheEnd", 5, "wait 299000\ntap abbrechen1-de_DE.png\n", 5, "menu", false, 1,
     299000},
    {"BackKey", 5, "wait 200000\nback\n", 0, "meditation", false, 1, 200000},
    {"ClockSetBackAnHour", 5,
     "wait 60000\nclock 2026-03-05 07:01:00\nwait 60000\ntap abbrechen1-de_DE.png\n", 0, "menu",
     false, 0, 120000},
    {"ClockSetForwardADay", 5,
     "wait 60000\nclock 2026-03-06 08:01:00\nwait 60000\ntap abbrechen1-de_DE.png\n", 5, "menu",
     false, 0, 120000},
    {"ClockSetForwardAMinute", 5,
     "wait 60000\nclock 2026-03-05 08:02:00\nwait 60000\ntap abbrechen1-de_DE.png\n", 3, "menu",
     false, 0, 120000},
    {"ClockSetBackThenNaturalEnd", 5, "wait 60000\nclock 2026-03-05 07:01:00\nwait 240000\n", 5,
     "menu", true, 1, -1},
};

class Credit : public ::testing::TestWithParam<CreditCase> {};

TEST_P(Credit, AddsTheMinutesOnceAndNeverLowersTheTotal) {
  const CreditCase& c = GetParam();
  // Long after the way out: nothing more is credited and no late end gong rings.
  auto out = runSeeded({{"dauer", double(c.dauer)}, {"anzahl", 1.0}},
                       std::string(kStart) + "wait 300\n" + c.during +
                           "screen\nwait 400\nscreen\nwait 700000\naudio\nstore\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  EXPECT_EQ(screens(out).back(), c.leadsTo);
  EXPECT_EQ(stored(out, "gesamtMinuten"), 100 + c.credited);
  EXPECT_EQ(when(sounds(out), "play", 2, "endgong.mp3").size(), c.endGong ? 1u : 0u);
  EXPECT_EQ(when(sounds(out), "play", 1).size(), c.gongs);

  // The gong and the end gong are scheduled as the session begins to run; each then either
  // rings at its instant or is cancelled on the way out, never both.
  auto all = sounds(out);
  const long long gong = kSessionRuns + 150000, end = kSessionRuns + c.dauer * 60000LL;
  EXPECT_EQ(when(all, "schedule", 1, "gong1.mp3"), std::vector<long long>{kSessionRuns});
  EXPECT_EQ(when(all, "schedule", 2, "endgong.mp3"), std::vector<long long>{kSessionRuns});
  const long long left = c.leaves < 0 ? -1 : kSessionRuns + c.leaves;
  for (const auto& [channel, file, at] :
       {std::tuple{1, "gong1.mp3", gong}, std::tuple{2, "endgong.mp3", end}}) {
    const bool rang = left < 0 || at <= left;
    EXPECT_EQ(when(all, "play", channel, file),
              rang ? std::vector<long long>{at} : std::vector<long long>{})
        << file;
    EXPECT_EQ(when(all, "cancel", channel, file),
              rang ? std::vector<long long>{} : std::vector<long long>{left})
        << file;
  }
}

INSTANTIATE_TEST_SUITE_P(Session, Credit, ::testing::ValuesIn(creditCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Session, ANewSessionAfterTheBackKeyRingsOnlyItsOwnGongs) {
  auto out = runSeeded({{"dauer", 5.0}, {"anzahl", 2.0}},
                       std::string(kStart) +
                           "wait 300\nwait 50000\nback\ntap starten1-de_DE.png\nwait 300\n"
                           "wait 400000\naudio\nstore\nplatform\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  auto all = sounds(out);
  const long long second = kSessionRuns + 50000 + 300;
  EXPECT_EQ(when(all, "play", 1), (std::vector<long long>{second + 100000, second + 200000}));
  EXPECT_EQ(when(all, "play", 2, "endgong.mp3"), std::vector<long long>{second + 300000});
  EXPECT_EQ(stored(out, "gesamtMinuten"), 105);
  // Awake during each session, allowed to sleep after each.
  std::vector<std::string> idle;
  for (const auto& l : out.with("\"op\":\"idle\"")) idle.push_back(field(l, "enabled"));
  EXPECT_EQ(idle, (std::vector<std::string>{"false", "true", "false", "true"}));
}

// Quitting (the window closed, the system asking the app to end) runs the session's leaving
// moments as any way out does: what has not sounded is cancelled, and the sounds go.
TEST(Session, QuittingCancelsTheGongsNotYetSounded) {
  lvtest::SimWorld w;
  auto& clock = w.clock;
  auto& audio = w.audio;
  auto& engine = w.engine;
  {
    lv::app::Lumivara app(engine);
    app.start();
    app.context().state.medDauer = 5;
    app.context().state.gongAnzahl = 2;
    app.context().nav.gotoScreen("meditationstart", lv::Transition::none());
    lv::sim::runUntil(clock, audio, &engine, 150000);
  }  // the app ends here, as at a quit
  std::vector<std::string> listed;
  for (const auto& r : audio.records())
    if (r.op == "schedule" || r.op == "cancel" || r.op == "release" ||
        (r.op == "play" && r.channel == 1))
      listed.push_back(std::to_string(r.t) + " " + r.op + " " + r.file +
                       (r.at >= 0 ? " at " + std::to_string(r.at) : ""));
  EXPECT_EQ(listed, (std::vector<std::string>{
                        "500 schedule gong1.mp3 at 100500", "500 schedule gong1.mp3 at 200500",
                        "500 schedule endgong.mp3 at 300500", "100500 play gong1.mp3",
                        "150000 cancel gong1.mp3 at 200500", "150000 release gong1.mp3",
                        "150000 cancel endgong.mp3 at 300500", "150000 release endgong.mp3"}));
}

// ---- Music --------------------------------------------------------------------------------

TEST(Session, NoMusicWhenItIsSwitchedOff) {
  auto out = runSeeded({{"dauer", 5.0}, {"spielMusik", 0.0}},
                       std::string(kStart) + "wait 400000\naudio\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  for (const auto& s : sounds(out)) {
    EXPECT_NE(s.channel, 3) << s.op;
    EXPECT_EQ(s.file.find("musik"), std::string::npos) << s.op;
  }
}

TEST(Session, MusicRestartsWhileShownAndFadesOutOnLeaving) {
  const std::pair<const char*, const char*> platforms[] = {{"Android", "musik2.ogg"},
                                                           {"iOS", "musik2.mp3"}};
  for (const auto& [platform, file] : platforms) {
    const long long piece = lengthOf(file);
    ASSERT_GT(piece, 10000) << file;
    // Two whole pieces and part of a third, then the cancel.
    const long long cancelAt = kSessionRuns + 2 * piece + 5000;
    auto out = runSeeded({{"dauer", 120.0}, {"spielMusik", 1.0}, {"musik", std::string("2")}},
                         std::string(kStart) + "wait " + std::to_string(cancelAt - kEntered) +
                             "\n" + kCancel + "wait 600000\naudio\n",
                         platform);
    ASSERT_EQ(out.status, 0) << out.lines.back();
    auto all = sounds(out);
    const std::vector<long long> starts{kSessionRuns, kSessionRuns + piece,
                                        kSessionRuns + 2 * piece};
    EXPECT_EQ(when(all, "play", 3, file), starts) << platform;
    EXPECT_EQ(when(all, "load", -1, file), starts) << platform;
    for (const auto& s : all)
      if (s.op == "play" && s.channel == 3) {
        EXPECT_EQ(s.fade, 3000);
      }
    // Faded out when the cross-fade to the start screen is over, released after the fade.
    const long long left = cancelAt + 300;
    EXPECT_EQ(when(all, "fadeout", 3), std::vector<long long>{left});
    EXPECT_EQ(when(all, "release", -1, file),
              (std::vector<long long>{kSessionRuns + piece, kSessionRuns + 2 * piece, left + 2000}))
        << platform;
    EXPECT_EQ(when(all, "volume", 3), std::vector<long long>{kSessionRuns});
  }
}

TEST(Session, MusicEndingWhileTheSessionLeavesIsNotStartedAgain) {
  const long long piece = lengthOf("musik1.ogg");
  // The piece ends during the cancel's cross-fade.
  const long long cancelAt = kSessionRuns + piece - 100;
  auto out = runSeeded({{"dauer", 120.0}, {"spielMusik", 1.0}},
                       std::string(kStart) + "wait " + std::to_string(cancelAt - kEntered) + "\n" +
                           kCancel + "wait 600000\naudio\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  auto all = sounds(out);
  EXPECT_EQ(when(all, "play", 3), std::vector<long long>{kSessionRuns});
  EXPECT_EQ(when(all, "ended", 3), std::vector<long long>{kSessionRuns + piece});
  // Nothing left to fade: released as the screen is torn down.
  EXPECT_TRUE(when(all, "fadeout", 3).empty());
  EXPECT_EQ(when(all, "release", -1, "musik1"), std::vector<long long>{cancelAt + 300});
}

// ---- Brightness ---------------------------------------------------------------------------

struct DimmedScreen {
  const char* name;
  std::map<std::string, lv::StoreValue> stored;
  const char* reach;  // after kStart, to the screen with all its elements shown
  std::vector<std::pair<const char*, float>> elements;  // fragment of its `show` line, offset
};

const std::vector<std::pair<const char*, float>> kIntroElements = {
    {"\"image\":\"hintergrund2.jpg\"", -0.1f},
    {"\"text\":\"Lumivara\"", -0.1f},
    {"\"image\":\"augenzu3.jpg\"", -0.2f},
    {"\"kind\":\"slider\"", 0.2f},
    {"\"image\":\"abbrechen1-de_DE.png\"", 0.2f}};

std::vector<std::pair<const char*, float>> sessionElements(bool smallRing) {
  auto e = kIntroElements;
  e.push_back({"\"image\":\"gongspinner160-2.png\"", 0.2f});
  if (smallRing) e.push_back({"\"image\":\"gongspinner70-2.png\"", 0.2f});
  return e;
}

const DimmedScreen kScreens[] = {
    {"SessionWithGongs", {{"anzahl", 2.0}}, "wait 300\n", sessionElements(true)},
    {"SessionWithoutGongs", {{"anzahl", 0.0}}, "wait 300\n", sessionElements(false)},
    {"Introduction", {{"einleitungen", 1.0}}, "wait 300\n", kIntroElements},
};

double alphaOf(const std::string& line) { return std::atof(field(line, "alpha").c_str()); }

TEST(Brightness, EveryElementShowsAtTheBrightnessPlusItsOffsetClamped) {
  // -1: the slider is left alone, at the stored 0.7.
  const int slides[] = {-1, 0, 100, 35};
  for (const DimmedScreen& s : kScreens) {
    for (int slide : slides) {
      std::string move = slide < 0 ? "" : "slide " + std::to_string(slide) + "\n";
      auto out = runSeeded(s.stored, std::string(kStart) + s.reach + move + "show\nstate\n");
      ASSERT_EQ(out.status, 0) << out.lines.back();
      const double gamma = slide < 0 ? 0.7 : slide / 100.0;
      std::size_t shownCount = 0;
      for (const auto& l : out.lines)
        if (l.rfind("{\"kind\"", 0) == 0) ++shownCount;
      EXPECT_EQ(shownCount, s.elements.size()) << s.name;
      for (const auto& [fragment, offset] : s.elements) {
        auto lines = out.with(fragment);
        ASSERT_EQ(lines.size(), 1u) << s.name << " " << fragment;
        EXPECT_NEAR(alphaOf(lines[0]), std::clamp(gamma + offset, 0.0, 1.0), 1e-3)
            << s.name << " at " << slide << ": " << fragment;
      }
      EXPECT_EQ(field(out.last("\"kind\":\"slider\""), "value"),
                std::to_string(static_cast<int>(std::lround(gamma * 100))));
      EXPECT_NEAR(std::atof(field(out.last("\"state\""), "meinGamma").c_str()), gamma, 1e-9);
    }
  }
}

struct WayOut {
  const char* name;
  std::map<std::string, lv::StoreValue> stored;
  const char* leave;  // after the fade-in and a slide to 35
};

TEST(Brightness, StoredAfterEveryWayOut) {
  const WayOut ways[] = {
      {"SessionCancel", {}, "tap abbrechen1-de_DE.png\nwait 400\n"},
      {"SessionBackKey", {}, "back\n"},
      {"SessionNaturalEnd", {{"dauer", 1.0}}, "wait 60000\n"},
      {"IntroductionCancel", {{"einleitungen", 1.0}}, "tap abbrechen1-de_DE.png\nwait 400\n"},
      {"IntroductionBackKey", {{"einleitungen", 1.0}}, "back\n"},
      {"IntroductionHandOver", {{"einleitungen", 1.0}}, "wait 200000\n"},
  };
  for (const WayOut& w : ways) {
    auto out = runSeeded(w.stored,
                         std::string(kStart) + "wait 300\nstore\nslide 35\n" + w.leave + "store\n");
    ASSERT_EQ(out.status, 0) << w.name << ": " << out.lines.back();
    auto stores = out.with("{\"store\"");
    ASSERT_EQ(stores.size(), 2u);
    EXPECT_EQ(field(stores[0], "gamma"), "0.7") << w.name;  // nothing stored on a move
    EXPECT_EQ(field(stores[1], "gamma"), "0.35") << w.name;
  }
}

TEST(Brightness, SetOnTheIntroductionIsTheBrightnessOfTheSessionAfterIt) {
  // The first session of the run; a later run starts from the stored value.
  auto out = runSeeded({{"einleitungen", 1.0}},
                       std::string(kStart) +
                           "wait 300\nslide 40\nwait 200000\nscreen\nshow\nrestart\n"
                           "state\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  EXPECT_EQ(screens(out).back(), "meditationstart");
  EXPECT_NEAR(alphaOf(out.last("hintergrund2.jpg")), 0.3, 1e-3);
  EXPECT_NEAR(alphaOf(out.last("augenzu3.jpg")), 0.2, 1e-3);
  EXPECT_NEAR(alphaOf(out.last("gongspinner160-2.png")), 0.6, 1e-3);
  EXPECT_EQ(field(out.last("\"kind\":\"slider\""), "value"), "40");
  EXPECT_EQ(field(out.last("\"state\""), "meinGamma"), "0.4");
}

// ---- Introduction -------------------------------------------------------------------------

TEST(Introduction, MusicThenTheRecordingThenTheSession) {
  const long long recording = lengthOf("de-12.mp3");
  ASSERT_GT(recording, 0);
  // Music off: it plays under the introduction all the same, and not in the session.
  auto out = runSeeded({{"einleitungen", 1.0}, {"tag", 12.0}, {"spielMusik", 0.0}},
                       std::string(kStart) + "wait " + std::to_string(8999 + recording) +
                           "\nscreen\nwait 1\nscreen\nwait 300000\naudio\nplatform\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  auto all = sounds(out);
  EXPECT_EQ(when(all, "volume", 5), std::vector<long long>{kEntered});
  EXPECT_EQ(when(all, "volume", 6), std::vector<long long>{kEntered});
  EXPECT_EQ(when(all, "play", 6, "musik1.ogg"), std::vector<long long>{kEntered});
  for (const auto& s : all)
    if (s.op == "play" && s.channel == 6) {
      EXPECT_EQ(s.fade, 3000);
    }
  const long long voice = kEntered + 5000;
  EXPECT_EQ(when(all, "play", 5, "de-12.mp3"), std::vector<long long>{voice});
  EXPECT_EQ(when(all, "ended", 5), std::vector<long long>{voice + recording});
  const long long handOver = voice + recording + 4000;
  EXPECT_EQ(screens(out), (std::vector<std::string>{"einleitungstart", "meditationstart"}));
  EXPECT_EQ(when(all, "play", 2, "gong1.mp3"), std::vector<long long>{handOver});
  // The music fades out under the start gong once the 200 ms cross-fade is over.
  EXPECT_EQ(when(all, "fadeout", 6), std::vector<long long>{handOver + 200});
  EXPECT_EQ(when(all, "release", -1, "musik1.ogg"), std::vector<long long>{handOver + 2200});
  EXPECT_TRUE(when(all, "play", 3).empty());
  // The device stays awake from the introduction into the session.
  std::vector<std::string> idle;
  for (const auto& l : out.with("\"op\":\"idle\"")) idle.push_back(field(l, "enabled"));
  EXPECT_EQ(idle, (std::vector<std::string>{"false", "false"}));
}

struct LeaveCase {
  const char* name;
  long long at;  // ms after entry; negative: that far after the recording's end
  const char* how;
  const char* leadsTo;
  bool spoke;
};

std::ostream& operator<<(std::ostream& o, const LeaveCase& c) { return o << c.name; }

const LeaveCase leaveCases[] = {
    {"CancelWaitingForTheVoice", 3000, kCancel, "menu", false},
    {"CancelJustBeforeTheVoice", 4850, kCancel, "menu", false},
    {"CancelWhileSpeaking", 20000, kCancel, "menu", true},
    {"CancelWaitingToHandOver", -2000, kCancel, "menu", true},
    {"BackWaitingForTheVoice", 3000, "back\n", "meditation", false},
    {"BackWhileSpeaking", 20000, "back\n", "meditation", true},
    {"BackWaitingToHandOver", -2000, "back\n", "meditation", true},
};

class IntroductionLeft : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(IntroductionLeft, NeverHandsOverAndLetsTheDeviceSleep) {
  const LeaveCase& c = GetParam();
  const long long recording = lengthOf("de-3.mp3");
  const long long at = c.at >= 0 ? c.at : 5000 + recording - c.at;
  auto out = runSeeded({{"einleitungen", 1.0}},
                       std::string(kStart) + "wait " + std::to_string(at) + "\n" + c.how +
                           "wait 400\nscreen\nwait 300000\nscreen\naudio\nplatform\nstore\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  auto all = sounds(out);
  EXPECT_EQ(screens(out), (std::vector<std::string>{c.leadsTo, c.leadsTo}));
  EXPECT_EQ(when(all, "play", 5, "de-3.mp3").size(), c.spoke ? 1u : 0u);
  EXPECT_TRUE(when(all, "play", 2).empty()) << "no session began";

  // Torn down at once by the back key, after the 300 ms cross-fade by the cancel.
  const long long left = kEntered + at + (std::string(c.how) == kCancel ? 300 : 0);
  const bool speaking = c.spoke && c.at >= 0;
  EXPECT_EQ(when(all, "fadeout", 6), std::vector<long long>{left});
  EXPECT_EQ(when(all, "fadeout", 5),
            speaking ? std::vector<long long>{left} : std::vector<long long>{});
  EXPECT_EQ(when(all, "release", -1, "musik1.ogg"), std::vector<long long>{left + 2000});
  if (c.spoke) {
    EXPECT_EQ(when(all, "release", -1, "de-3.mp3"),
              std::vector<long long>{speaking ? left + 2000 : left});
    EXPECT_EQ(when(all, "ended", 5).size(), speaking ? 0u : 1u);
  }
  std::vector<std::string> idle, running;
  for (const auto& l : out.with("\"op\":\"idle\"")) idle.push_back(field(l, "enabled"));
  EXPECT_EQ(idle, (std::vector<std::string>{"false", "true"}));
  for (const auto& l : out.with("\"op\":\"session\"")) running.push_back(field(l, "enabled"));
  EXPECT_EQ(running, (std::vector<std::string>{"true", "false"}));
  EXPECT_EQ(field(out.last("{\"store\""), "gamma"), "0.7");
  EXPECT_EQ(stored(out, "gesamtMinuten"), 100);
}

INSTANTIATE_TEST_SUITE_P(Introduction, IntroductionLeft, ::testing::ValuesIn(leaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Introduction, PlaysTheRecordingOfTheDayItWasOpenedFor) {
  std::string third = "Aufrecht und gelöst sitzen";  // the archive's third title
  const std::pair<std::string, const char*> routes[] = {
      {"", "de-12.mp3"},
      {"tap Archiv\nwait 150\ntap " + third + "\nwait 150\n", "de-3.mp3"},
  };
  for (const auto& [route, file] : routes) {
    auto out = runSeeded({{"einleitungen", 1.0}, {"tag", 12.0}, {"maxArchiv", 12.0}},
                         "start\ntap Ich will meditieren!\nwait 150\n" + route +
                             "tap starten1-de_DE.png\nwait 5000\naudio\n");
    ASSERT_EQ(out.status, 0) << out.lines.back();
    auto loads = when(sounds(out), "load", -1, "de-");
    ASSERT_EQ(loads.size(), 1u) << file;
    EXPECT_EQ(when(sounds(out), "play", 5, file).size(), 1u) << file;
  }
}

// The platform is told outright that a session runs, from the introduction through the session
// to its end, and is handed tomorrow's recording to keep at hand; on the course's last day
// there is none.
TEST(Introduction, TellsThePlatformASessionRunsAndKeepsTomorrowsRecording) {
  const std::pair<double, std::vector<std::string>> days[] = {{12, {"\"de-13.mp3\""}}, {64, {}}};
  for (const auto& [day, kept] : days) {
    const std::string today = "de-" + std::to_string(int(day)) + ".mp3";
    auto out = runSeeded({{"einleitungen", 1.0}, {"tag", day}, {"dauer", 1.0}},
                         std::string(kStart) + "wait " +
                             std::to_string(9000 + lengthOf(today) + 60000 + 1000) +
                             "\nscreen\nplatform\n");
    ASSERT_EQ(out.status, 0) << out.lines.back();
    EXPECT_EQ(out.last("\"screen\""), "{\"screen\":\"menu\"}") << today;
    std::vector<std::string> running, keep;
    for (const auto& l : out.with("\"op\":\"session\"")) running.push_back(field(l, "enabled"));
    for (const auto& l : out.with("\"op\":\"keep\"")) keep.push_back(field(l, "file"));
    EXPECT_EQ(running, (std::vector<std::string>{"true", "true", "false"})) << today;
    EXPECT_EQ(keep, kept) << today;
  }
}

TEST(Introduction, AMissingRecordingHandsOverAsIfItHadEndedAtOnce) {
  // The fixture folder has no sounds at all.
  auto out = runSeeded({{"einleitungen", 1.0}},
                       std::string(kStart) + "wait 8999\nscreen\nwait 1\nscreen\naudio\n",
                       "Android", kFixture);
  ASSERT_EQ(out.status, 0) << out.lines.back();
  EXPECT_EQ(screens(out), (std::vector<std::string>{"einleitungstart", "meditationstart"}));
  auto all = sounds(out);
  auto loads = out.with("\"file\":\"de-3.mp3\"");
  ASSERT_FALSE(loads.empty());
  EXPECT_EQ(field(loads[0], "t"), std::to_string(kEntered + 5000));
  EXPECT_EQ(field(loads[0], "failed"), "true");
}

TEST(Introduction, ASecondVisitRunsLikeTheFirst) {
  // The second visit begins while the first one's sounds are still fading out.
  const long long recording = lengthOf("de-3.mp3");
  auto out = runSeeded({{"einleitungen", 1.0}},
                       std::string(kStart) + "wait 10000\nback\ntap starten1-de_DE.png\nwait " +
                           std::to_string(9000 + recording) + "\nscreen\naudio\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  const long long second = kEntered + 10000;
  auto all = sounds(out);
  EXPECT_EQ(when(all, "play", 5, "de-3.mp3"),
            (std::vector<long long>{kEntered + 5000, second + 5000}));
  EXPECT_EQ(screens(out), std::vector<std::string>{"meditationstart"});
  EXPECT_EQ(when(all, "play", 2, "gong1.mp3"), std::vector<long long>{second + 9000 + recording});
  // The first visit's music, cut short by the second's, is released as the second starts.
  EXPECT_EQ(when(all, "release", -1, "musik1.ogg"), std::vector<long long>{second});
  EXPECT_EQ(when(all, "release", -1, "de-3.mp3"), (std::vector<long long>{second + 2000}));
}

}  // namespace
