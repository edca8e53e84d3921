// The options list and its sub-screens, driven as a user drives them: what they show, what
// they play, what they ask of the platform and what they store, and when.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "app/core/translations.h"
#include "app/options/statistik.h"
#include "engine/textlayout.h"
#include "platform/sim/sim_platform.h"
#include "scenario_support.h"

namespace {

using lvtest::field;
using lvtest::Output;

// A run on the real resources with a box seeded as an earlier run left it. Every seed holds
// today's day of the month, so start-up does not advance the course day.
Output runSeeded(std::map<std::string, lv::StoreValue> stored, const std::string& script,
                 const std::string& locale = "de_DE", const std::string& platform = "Android") {
  lvtest::TempStore db;
  stored.emplace("tagImMonat", 5.0);
  db.seed(stored);
  auto o = lvtest::defaultOptions();
  o.store = db.path();
  o.locale = locale;
  o.platform = platform;
  return lvtest::runScript(script, o);
}

Output run(const std::string& script, const std::string& locale = "de_DE",
           const std::string& platform = "Android") {
  return runSeeded({}, script, locale, platform);
}

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }
std::string unquoted(const std::string& s) {
  return s.size() >= 2 && s.front() == '"' ? s.substr(1, s.size() - 2) : s;
}

// Every value of one field over the lines that contain a fragment.
std::vector<std::string> fields(const Output& out, const std::string& fragment,
                                const std::string& key) {
  std::vector<std::string> v;
  for (const auto& l : out.with(fragment)) v.push_back(field(l, key));
  return v;
}

// The lines of one `show`: those printed after the n-th (from 0) marker line "{\"screen\"...".
std::vector<std::string> shownAfter(const Output& out, std::size_t n) {
  std::vector<std::string> v;
  std::size_t seen = 0;
  bool in = false;
  for (const auto& l : out.lines) {
    if (l.rfind("{\"screen\"", 0) == 0) {
      in = seen++ == n;
      continue;
    }
    if (in && l.rfind("{\"kind\"", 0) == 0) v.push_back(l);
  }
  return v;
}

// The on-state of every switch in one `show`, in reading order.
std::string switchStates(const std::vector<std::string>& shown) {
  std::string s;
  for (const auto& l : shown)
    if (l.find("\"kind\":\"switch\"") != std::string::npos)
      s += field(l, "on") == "true" ? '1' : '0';
  return s;
}

constexpr const char* kToOptions = "start\ntap Optionen\nwait 150\n";

// ---------------------------------------------------------------------------------------------
// Statistics

struct Total {
  long long minutes;
  const char* grouped;
  const char* words;  // German
};

const Total kTotals[] = {
    {0, "0", ""},
    {1, "1", ""},
    {7, "7", ""},
    {45, "45", ""},
    {59, "59", ""},
    {60, "60", "Das sind 1 Stunde und 0 Minuten."},
    {61, "61", "Das sind 1 Stunde und 1 Minute."},
    {119, "119", "Das sind 1 Stunde und 59 Minuten."},
    {120, "120", "Das sind 2 Stunden und 0 Minuten."},
    {121, "121", "Das sind 2 Stunden und 1 Minute."},
    {123, "123", "Das sind 2 Stunden und 3 Minuten."},
    {1234, "1.234", "Das sind 20 Stunden und 34 Minuten."},
    {1440, "1.440", "Das sind 1 Tag, 0 Minuten."},
    // With no hours the plural follows the 1.
    {1441, "1.441", "Das sind 1 Tag, 1 Minuten."},
    {1500, "1.500", "Das sind 1 Tag, 1 Stunde und 0 Minuten."},
    {1501, "1.501", "Das sind 1 Tag, 1 Stunde und 1 Minute."},
    {2881, "2.881", "Das sind 2 Tage, 1 Minuten."},
    {3000, "3.000", "Das sind 2 Tage, 2 Stunden und 0 Minuten."},
    {12345, "12.345", "Das sind 8 Tage, 13 Stunden und 45 Minuten."},
    {100000, "100.000", "Das sind 69 Tage, 10 Stunden und 40 Minuten."},
    {123456, "123.456", "Das sind 85 Tage, 17 Stunden und 36 Minuten."},
    // Days are not grouped.
    {1234567, "1.234.567", "Das sind 857 Tage, 8 Stunden und 7 Minuten."},
    {1440000, "1.440.000", "Das sind 1000 Tage, 0 Minuten."},
};

TEST(Statistics, GroupedTotalAndItsWords) {
  for (const Total& c : kTotals) {
    EXPECT_EQ(lv::app::fixScore(c.minutes), c.grouped) << c.minutes;
    EXPECT_EQ(lv::app::durationInWords(c.minutes, "de_DE"), c.words) << c.minutes;
  }
}

struct Sentence {
  const char* locale;
  double total;
  const char* shown;
};

TEST(Statistics, TheScreenShowsTheStoredTotalAsOneSentence) {
  // NB: the no-break space the screen puts between a number and its unit.
#define NB "\xC2\xA0"
  const Sentence cases[] = {
      {"de_DE", 100000,
       "Du hast bisher mit dieser App 100.000" NB "Minuten meditiert. Das sind 69" NB "Tage, 10" NB
       "Stunden und 40" NB "Minuten."},
      // Nothing follows a total below an hour, not even a blank is taken away.
      {"de_DE", 0, "Du hast bisher mit dieser App 0" NB "Minuten meditiert. "},
      {"de_DE", 1, "Du hast bisher mit dieser App 1" NB "Minuten meditiert. "},
      {"en_US", 1234,
       "So far you have meditated with this app for 1.234" NB "minutes. That is 20" NB
       "hours and 34" NB "minutes."},
      {"es_ES", 1441,
       "Hasta ahora has meditado con esta aplicación 1.441" NB "minutos. Eso son 1" NB "día, 1" NB
       "minutos."},
  };
#undef NB
  for (const Sentence& c : cases) {
    std::string entry = lv::app::translate("Statistik", c.locale);
    std::string options = lv::app::translate("Optionen", c.locale);
    auto out = runSeeded(
        {{"gesamtMinuten", c.total}},
        "start\ntap " + options + "\nwait 150\ntap " + entry + "\nwait 600\nshow\n", c.locale);
    ASSERT_EQ(out.status, 0) << out.lines.back();
    EXPECT_EQ(out.with("\"text\":" + inQuotes(c.shown)).size(), 1u) << c.locale << " " << c.total;
    EXPECT_FALSE(out.with("froschblau.png").empty());
  }
}

TEST(Statistics, ANumberNeverEndsALineApartFromItsUnit) {
  // Totals whose sentence, wrapped at 280 points in the simulated metrics (35 characters of 16
  // points), would break right after a number if the blanks were ordinary ones.
  const std::pair<const char*, long long> cases[] = {
      {"de_DE", 5},      {"de_DE", 1234}, {"de_DE", 1234567}, {"en_US", 1234},
      {"en_US", 100000}, {"es_ES", 60},   {"es_ES", 1441},
  };
  const lv::sim::SimTextMetrics metrics;
  auto endsInANumber = [](const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
      if (!lines[i].empty() && std::isdigit(static_cast<unsigned char>(lines[i].back())))
        return true;
    return false;
  };
  for (const auto& [locale, total] : cases) {
    const std::string plain = lv::app::statisticsSentence(total, locale);
    ASSERT_TRUE(endsInANumber(lv::wrapText(plain, 280, 16, false, metrics)))
        << locale << " " << total << " no longer breaks after a number: pick another total";
    auto out =
        runSeeded({{"gesamtMinuten", static_cast<double>(total)}},
                  "start\ntap " + lv::app::translate("Optionen", locale) + "\nwait 150\ntap " +
                      lv::app::translate("Statistik", locale) + "\nwait 600\nshow\n",
                  locale);
    ASSERT_EQ(out.status, 0) << out.lines.back();
    const std::string line = out.last(lv::app::fixScore(total));
    ASSERT_FALSE(line.empty()) << locale << " " << total;
    const std::string shown = unquoted(field(line, "text"));
    const auto lines = lv::wrapText(shown, 280, 16, false, metrics);
    EXPECT_FALSE(endsInANumber(lines)) << locale << " " << total << ": " << shown;
    // The words are the stored ones; only the blanks after numbers changed.
    std::string back = shown;
    for (std::size_t p; (p = back.find("\xC2\xA0")) != std::string::npos;) back.replace(p, 2, " ");
    EXPECT_EQ(back, plain);
    // Drawn as many lines as the wrap gives, so the screen measured the no-break space.
    EXPECT_EQ(std::stof(field(line, "h")), 20.f * static_cast<float>(lines.size()));
  }
}

// ---------------------------------------------------------------------------------------------
// The options list

struct ListCase {
  const char* locale;
  std::vector<std::string> labels;
  std::vector<std::string> tops;
};

TEST(Options, EntriesStandInTheRowsOfTheirNumbers) {
  const ListCase cases[] = {
      {"de_DE",
       {"Audio-Einleitung", "Achtsamkeits-Gongs", "Musik", "Archiv", "Statistik",
        "Diese App bewerten"},
       {"75", "120", "165", "210", "255", "300"}},
      {"en_US",
       {"Interval gongs", "Music", "Archive", "Statistics", "Rate this app"},
       {"120", "165", "210", "255", "300"}},
      {"es_ES",
       {"Gongs intermedios", "Música", "Archivo", "Estadísticas", "Valorar esta aplicación"},
       {"120", "165", "210", "255", "300"}},
  };
  for (const ListCase& c : cases) {
    std::string options = lv::app::translate("Optionen", c.locale);
    // During the slide only the title bar is there; the entries come when it has ended.
    auto out = run("start\ntap " + options + "\nwait 50\nscreen\nshow\nwait 100\nscreen\nshow\n",
                   c.locale);
    ASSERT_EQ(out.status, 0) << out.lines.back();
    auto during = shownAfter(out, 0), after = shownAfter(out, 1);
    auto buttons = [](const std::vector<std::string>& shown) {
      std::vector<std::string> labels, tops;
      for (const auto& l : shown)
        if (l.find("\"kind\":\"button\"") != std::string::npos && field(l, "w") == "320") {
          std::string t = field(l, "text");
          labels.push_back(t.substr(1, t.size() - 2));
          tops.push_back(field(l, "y"));
        }
      return std::make_pair(labels, tops);
    };
    EXPECT_TRUE(buttons(during).first.empty()) << c.locale;
    EXPECT_EQ(buttons(after).first, c.labels) << c.locale;
    EXPECT_EQ(buttons(after).second, c.tops) << c.locale;
    EXPECT_EQ(out.with("\"text\":" + inQuotes(options)).size(), 2u) << c.locale;
  }
}

TEST(Options, ComingBackFromASubScreenBuildsTheListAfreshAfterTheSlide) {
  auto out = run(std::string(kToOptions) +
                 "tap Statistik\nwait 150\ntap <\nwait 50\nscreen\nshow\nwait 60\nscreen\nshow\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  auto entries = [](const std::vector<std::string>& shown) {
    return std::count_if(shown.begin(), shown.end(), [](const std::string& l) {
      return l.find("\"kind\":\"button\"") != std::string::npos && field(l, "w") == "320";
    });
  };
  EXPECT_EQ(entries(shownAfter(out, 0)), 0);
  EXPECT_EQ(entries(shownAfter(out, 1)), 6);
}

struct EntryRoute {
  const char* locale;
  const char* tap;  // a label, or a point
  const char* screen;
  const char* helpDatei;  // "" when left alone
};

TEST(Options, EachEntryOpensItsScreenOnRelease) {
  const EntryRoute cases[] = {
      {"de_DE", "Audio-Einleitung", "einleitungen", ""},
      {"de_DE", "Achtsamkeits-Gongs", "sound", ""},
      {"de_DE", "Musik", "musik", ""},
      {"de_DE", "Archiv", "archiv", "meditationen-de_DE.txt"},
      {"en_US", "Archive", "archiv", "meditationen-en_US.txt"},
      {"es_ES", "Archivo", "archiv", "meditationen-es_ES.txt"},
      {"de_DE", "Statistik", "statistik", ""},
      {"de_DE", "Diese App bewerten", "bewerten", ""},
      // The empty first row of English and Spanish leads nowhere.
      {"en_US", "160 96", "einstellungen", ""},
      {"es_ES", "160 96", "einstellungen", ""},
  };
  for (const EntryRoute& c : cases) {
    std::string options = lv::app::translate("Optionen", c.locale);
    auto out = run("start\ntap " + options + "\nwait 150\ntap " + c.tap +
                       "\nscreen\nwait 150\nscreen\nstate\n",
                   c.locale);
    ASSERT_EQ(out.status, 0) << out.lines.back();
    auto screens = fields(out, "\"screen\"", "screen");
    // The switch is carried out at once and slides for 100 ms.
    EXPECT_EQ(screens, (std::vector<std::string>(2, inQuotes(c.screen)))) << c.tap;
    std::string state = out.last("\"state\"");
    EXPECT_EQ(field(state, "helpDatei"), *c.helpDatei ? inQuotes(c.helpDatei) : "<unset>") << c.tap;
  }
}

TEST(Options, AFingerLiftedOutsideAnEntryOpensNothing) {
  auto out = run(std::string(kToOptions) +
                 "down 160 140\nmove 160 240\nup 160 240\nwait 150\n"
                 "screen\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  EXPECT_EQ(out.lines.back(), "{\"screen\":\"einstellungen\"}");
}

// ---------------------------------------------------------------------------------------------
// The header pictures fade in over 500 ms on every sub-screen.

struct Picture {
  const char* entry;
  const char* image;
};

TEST(Options, HeaderPicturesFadeInCentredUnderTheTitleBar) {
  const Picture cases[] = {{"Achtsamkeits-Gongs", "gong1.jpg"},
                           {"Musik", "piano.jpg"},
                           {"Audio-Einleitung", "ohrhoerer.png"},
                           {"Statistik", "abakus.jpg"},
                           {"Diese App bewerten", "bewerten.jpg"}};
  for (const Picture& c : cases) {
    auto out =
        run(std::string(kToOptions) + "tap " + c.entry + "\nwait 350\nshow\nwait 300\nshow\n");
    ASSERT_EQ(out.status, 0) << out.lines.back();
    auto shown = out.with(std::string("\"image\":\"") + c.image + "\"");
    ASSERT_EQ(shown.size(), 2u) << c.entry;
    double early = std::stod(field(shown[0], "alpha"));
    EXPECT_GT(early, 0.4) << c.entry;
    EXPECT_LT(early, 0.9) << c.entry;
    EXPECT_EQ(field(shown[1], "alpha"), "1") << c.entry;
    EXPECT_EQ(field(shown[1], "y"), "60") << c.entry;
    double x = std::stod(field(shown[1], "x")), w = std::stod(field(shown[1], "w"));
    EXPECT_DOUBLE_EQ(2 * x + w, 320) << c.entry;
  }
}

// ---------------------------------------------------------------------------------------------
// Gong choice. The choices' switches carry the ids "gong1" to "gong8".

std::string tapGong(int n) { return "tap #gong" + std::to_string(n) + "\n"; }

constexpr const char* kToGongs =
    "start\ntap Optionen\nwait 150\ntap Achtsamkeits-Gongs\nwait 150\n";

TEST(Gongs, ChoicesComeAfterTheSlideWithTheStoredGongSelected) {
  // The stored number 3 and the stored text "3" are the same gong.
  for (const lv::StoreValue& stored : {lv::StoreValue{3.0}, lv::StoreValue{std::string("3")}}) {
    auto out = runSeeded({{"gong", stored}},
                         "start\ntap Optionen\nwait 150\ntap Achtsamkeits-Gongs\nwait 50\n"
                         "screen\nshow\nwait 100\nscreen\nshow\n");
    ASSERT_EQ(out.status, 0) << out.lines.back();
    auto during = shownAfter(out, 0), after = shownAfter(out, 1);
    EXPECT_EQ(switchStates(during), "");
    EXPECT_EQ(switchStates(after), "00100000");  // 1 to 4 in the left column, 5 to 8 right
    std::vector<std::string> labels;
    for (const auto& l : after)
      if (l.find("\"text\":\"Gong ") != std::string::npos) labels.push_back(field(l, "text"));
    EXPECT_EQ(labels.front(), "\"Gong 1\"");
    EXPECT_EQ(labels.back(), "\"Gong 8\"");
  }
}

TEST(Gongs, ChoosingSevenStoresItOnceTheScreenHasGone) {
  const std::pair<const char*, const char*> leaving[] = {
      {"header", "tap <\nwait 50\nstore\nwait 60\n"},  // slides for 100 ms
      {"backKey", "back\nstore\n"},                    // at once
  };
  for (const auto& [how, leave] : leaving) {
    auto out =
        run(std::string(kToGongs) + "audio\n" + tapGong(7) + "state\nstore\naudio\n" + leave +
            "store\ntap Achtsamkeits-Gongs\nwait 150\nscreen\nshow\nrestart\n"
            "state\n");
    ASSERT_EQ(out.status, 0) << out.lines.back();
    EXPECT_EQ(field(out.with("\"state\"")[0], "gong"), "\"7\"") << how;
    EXPECT_EQ(out.with("\"op\":\"play\""),
              std::vector<std::string>{"{\"t\":300,\"op\":\"play\",\"channel\":1,"
                                       "\"file\":\"gong7.mp3\",\"fade\":0}"})
        << how;
    auto stores = fields(out, "\"store\"", "gong");
    std::string header = std::string(how) == "header" ? "1" : "\"7\"";
    // While the screen is shown, and (for the slide) while it is still leaving: the old gong.
    EXPECT_EQ(stores.front(), "1") << how;
    EXPECT_EQ(stores[1], header) << how;
    EXPECT_EQ(stores.back(), "\"7\"") << how;
    EXPECT_EQ(switchStates(shownAfter(out, 0)), "00000010") << how;
    EXPECT_EQ(field(out.last("\"state\""), "gong"), "\"7\"") << how;  // the next run's gong
  }
}

TEST(Gongs, TheNextSessionRingsTheChosenGong) {
  // Chosen, left by the back key, then a session with the introduction off: its start gong
  // is the chosen one.
  auto out = runSeeded({{"gesamtMinuten", 10.0}, {"tag", 2.0}, {"einleitungen", 0.0}},
                       std::string(kToGongs) + tapGong(7) +
                           "back\nback\ntap Ich will meditieren!\nwait 150\naudio\n"
                           "tap starten1-de_DE.png\nwait 400\nscreen\naudio\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  ASSERT_EQ(out.last("\"screen\""), "{\"screen\":\"meditationstart\"}");
  auto plays = out.with("\"op\":\"play\"");
  ASSERT_FALSE(plays.empty());
  EXPECT_EQ(field(plays.back(), "file"), "\"gong7.mp3\"");
  EXPECT_EQ(field(plays.back(), "channel"), "2");
}

TEST(Gongs, QuickChoicesSoundOverEachOtherAndRingOutAfterLeaving) {
  auto out = run(std::string(kToGongs) + "audio\n" + tapGong(2) + "wait 100\n" + tapGong(5) +
                 "wait 100\n" + tapGong(8) +
                 // Where choice 8 was, once the screen has gone: nothing more rings.
                 "show\ntap <\nwait 150\ntap 195 405\nwait 30000\naudio\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  // Nothing is ever stopped or faded: three gongs at once, on three channels.
  EXPECT_TRUE(out.with("\"op\":\"stop\"").empty());
  EXPECT_TRUE(out.with("\"op\":\"fadeout\"").empty());
  EXPECT_EQ(fields(out, "\"op\":\"play\"", "file"),
            (std::vector<std::string>{"\"gong2.mp3\"", "\"gong5.mp3\"", "\"gong8.mp3\""}));
  auto channels = fields(out, "\"op\":\"play\"", "channel");
  EXPECT_EQ(std::set<std::string>(channels.begin(), channels.end()).size(), 3u);
  // Each rings to its end, also after the screen has gone; the shortest ends first.
  auto ended = fields(out, "\"op\":\"ended\"", "file");
  std::sort(ended.begin(), ended.end());
  EXPECT_EQ(ended, (std::vector<std::string>{"\"gong2.mp3\"", "\"gong5.mp3\"", "\"gong8.mp3\""}));
  // and its sound is given back then.
  auto released = fields(out, "\"op\":\"release\"", "file");
  std::sort(released.begin(), released.end());
  EXPECT_EQ(released, ended);
  std::string shown;
  for (const auto& l : out.with("\"kind\":\"switch\""))
    shown += field(l, "on") == "true" ? '1' : '0';
  EXPECT_EQ(shown, "00000001");
}

TEST(Gongs, TheSelectedChoiceRingsAgain) {
  auto out = run(std::string(kToGongs) + "audio\n" + tapGong(1) + tapGong(1) + "audio\nstate\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  EXPECT_EQ(fields(out, "\"op\":\"play\"", "file"),
            (std::vector<std::string>{"\"gong1.mp3\"", "\"gong1.mp3\""}));
  EXPECT_EQ(field(out.last("\"state\""), "gong"), "\"1\"");
}

// ---------------------------------------------------------------------------------------------
// Music choice. The pieces' switches carry the ids "musik1" to "musik5"; the checkbox, which
// has neither id nor text of its own, is centred at 35,180 in German.

std::string tapPiece(int n) { return "tap #musik" + std::to_string(n) + "\n"; }
constexpr const char* kCheckbox = "tap #spielMusik\n";
constexpr const char* kToMusic = "start\ntap Optionen\nwait 150\ntap Musik\nwait 150\n";

// The audio calls after the first "screen" line, as "op file channel fade" without their times.
std::vector<std::string> audioCalls(const Output& out) {
  std::vector<std::string> v;
  bool after = false;
  for (const auto& l : out.lines) {
    if (l.rfind("{\"screen\"", 0) == 0) after = true;
    if (!after || l.rfind("{\"t\":", 0) != 0) continue;
    std::string s = unquoted(field(l, "op"));
    for (const char* k : {"file", "channel", "fade"})
      if (field(l, k) != "<unset>") s += " " + field(l, k);
    v.push_back(s);
  }
  return v;
}

TEST(Music, TheCheckboxShowsAndRemovesTheChoicesWithinAVisit) {
  auto out = runSeeded({{"musik", std::string("2")}},
                       std::string(kToMusic) + "audio\nscreen\nshow\n" + kCheckbox +
                           "screen\nshow\n" + tapPiece(4) + kCheckbox + "screen\nshow\n" +
                           kCheckbox + "screen\nshow\nstate\naudio\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  // Off on entry: the checkbox only. On: the five pieces, the stored one selected, and no sound.
  EXPECT_EQ(switchStates(shownAfter(out, 0)), "0");
  EXPECT_EQ(switchStates(shownAfter(out, 1)), "101000");
  EXPECT_EQ(switchStates(shownAfter(out, 2)), "0");
  // On again: the piece chosen in this visit.
  EXPECT_EQ(switchStates(shownAfter(out, 3)), "100010");
  std::vector<std::string> titles;
  for (const auto& l : shownAfter(out, 3))
    if (field(l, "x") == "60" && std::stod(field(l, "y")) > 250) titles.push_back(field(l, "text"));
  EXPECT_EQ(titles, (std::vector<std::string>{"\"Zurozeda Daruvadude\"",
                                              "\"Vud Ezu vo Vudezazudi\"", "\"Videzav Azarureriv\"",
                                              "\"Rozod Ovizedar\"", "\"Vazod Irurazedaz\""}));
  // Switching off while piece 4 plays silences it and releases its stream; on plays nothing.
  EXPECT_EQ(audioCalls(out),
            (std::vector<std::string>{"stop 1", "load \"musik4.ogg\"", "play \"musik4.ogg\" 1 1000",
                                      "stop 1", "release \"musik4.ogg\""}));
  std::string state = out.last("\"state\"");
  EXPECT_EQ(field(state, "spielMusik"), "1");
  EXPECT_EQ(field(state, "musik"), "\"4\"");
}

TEST(Music, ANewPieceCutsTheOldOneOffAndEveryStreamIsReleasedOnce) {
  const std::pair<const char*, const char*> platforms[] = {{"Android", "ogg"}, {"iOS", "mp3"}};
  for (const auto& [platform, ext] : platforms) {
    auto f = [ext = std::string(ext)](int n) {
      return "\"musik" + std::to_string(n) + "." + ext + "\"";
    };
    auto out = runSeeded({{"spielMusik", 1.0}},
                         std::string(kToMusic) + "audio\nscreen\n" + tapPiece(3) + "wait 2000\n" +
                             tapPiece(4) + "wait 500\n" + tapPiece(4) + "wait 500\n" + kCheckbox +
                             "tap <\nwait 150\naudio\n",
                         "de_DE", platform);
    ASSERT_EQ(out.status, 0) << out.lines.back();
    EXPECT_EQ(audioCalls(out),
              (std::vector<std::string>{
                  "stop 1", "load " + f(3), "play " + f(3) + " 1 1000",
                  // Piece 4 cuts piece 3 off at once, with no fade-out, and fades in.
                  "stop 1", "release " + f(3), "load " + f(4), "play " + f(4) + " 1 1000",
                  // The playing piece again starts it anew.
                  "stop 1", "release " + f(4), "load " + f(4), "play " + f(4) + " 1 1000",
                  // Off, then leaving: channel 1 is stopped each time, the stream released once.
                  "stop 1", "release " + f(4), "stop 1"}))
        << platform;
  }
}

// The piece chosen is the sessions' music from now on: the platform is asked to keep it at hand.
TEST(Music, AChosenPieceIsKeptAtHand) {
  auto out = runSeeded({{"spielMusik", 1.0}}, std::string(kToMusic) + "platform\n" + tapPiece(3) +
                                                  tapPiece(5) + "platform\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  EXPECT_EQ(fields(out, "\"op\":\"keep\"", "file"),
            (std::vector<std::string>{"\"musik3.ogg\"", "\"musik5.ogg\""}));
}

TEST(Music, ValuesAreStoredWhenTheScreenIsLeftEitherWay) {
  const std::pair<const char*, const char*> leaving[] = {{"header", "tap <\n"},
                                                         {"backKey", "back\n"}};
  for (const auto& [how, leave] : leaving) {
    auto out = run(std::string(kToMusic) + kCheckbox + tapPiece(4) + "wait 3000\nstore\n" + leave +
                   "audio\nstore\nwait 150\naudio\nstore\n");
    ASSERT_EQ(out.status, 0) << out.lines.back();
    auto stores = out.with("\"store\"");
    ASSERT_EQ(stores.size(), 3u);
    EXPECT_EQ(field(stores[0], "musik"), "1") << how;  // nothing while shown
    EXPECT_EQ(field(stores[0], "spielMusik"), "0") << how;
    EXPECT_EQ(field(stores[2], "musik"), "\"4\"") << how;
    EXPECT_EQ(field(stores[2], "spielMusik"), "1") << how;
    // The preview ends with the screen.
    EXPECT_EQ(out.with("\"op\":\"release\"").size(), 1u) << how;
  }
}

// ---------------------------------------------------------------------------------------------
// Spoken-introduction switch; its checkbox is centred at 35,230.

TEST(Introduction, TheSwitchIsStoredWhenTheScreenIsLeft) {
  struct Case {
    const char* name;
    const char* taps;
    const char* leave;
    const char* stored;
  } cases[] = {
      {"Untouched", "", "tap <\nwait 150\n", "1"},
      {"Off", "tap #einleitungen\n", "tap <\nwait 150\n", "0"},
      {"OffAndOnAgain", "tap #einleitungen\ntap #einleitungen\n", "tap <\nwait 150\n", "1"},
      {"OffByBackKey", "tap #einleitungen\n", "back\n", "0"},
  };
  for (const Case& c : cases) {
    auto out = run(std::string(kToOptions) + "tap Audio-Einleitung\nwait 150\nshow\n" + c.taps +
                   "state\nstore\n" + c.leave + "store\n");
    ASSERT_EQ(out.status, 0) << c.name << ": " << out.lines.back();
    EXPECT_EQ(out.with("\"kind\":\"switch\",\"on\":true").size(), 1u) << c.name;  // first use
    EXPECT_EQ(field(out.last("\"state\""), "einleitungen"), c.stored) << c.name;
    auto stores = fields(out, "\"store\"", "einleitungen");
    EXPECT_EQ(stores, (std::vector<std::string>{"1", c.stored})) << c.name;
  }
}

TEST(Introduction, SwitchedOffTheLessonGoesStraightToTheSession) {
  auto out = runSeeded({{"gesamtMinuten", 10.0}, {"tag", 2.0}},
                       std::string(kToOptions) +
                           "tap Audio-Einleitung\nwait 150\ntap #einleitungen\n"
                           "back\nback\ntap Ich will meditieren!\nwait 150\n"
                           "tap starten1-de_DE.png\nwait 400\nscreen\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  EXPECT_EQ(out.lines.back(), "{\"screen\":\"meditationstart\"}");
}

// ---------------------------------------------------------------------------------------------
// Rating

struct RatingCase {
  const char* platform;
  const char* locale;
  const char* request;  // the platform line of one press
};

TEST(Rating, EachPressAsksForTheStorePageOfThisApp) {
  const RatingCase cases[] = {
      // One request everywhere: the App Store's identifier, and Google Play without a package
      // name, whose dialog then shows this app's page. Each platform takes its own part.
      {"Android", "de_DE",
       "{\"op\":\"storepage\",\"iOSAppId\":\"0000000000\",\"supportedAndroidStores\":"
       "\"google\",\"opens\":\"https://play.google.com/store/apps/details?id=" LUMIVARA_APP_ID
       "\"}"},
      {"iOS", "en_US",
       "{\"op\":\"storepage\",\"iOSAppId\":\"0000000000\",\"supportedAndroidStores\":"
       "\"google\",\"opens\":\"\"}"},
  };
  for (const RatingCase& c : cases) {
    std::string options = lv::app::translate("Optionen", c.locale);
    std::string title = lv::app::translate("Diese App bewerten", c.locale);
    std::string normal = std::string("bewerten1-") + c.locale + ".png";
    // Sliding off before lifting opens nothing; two presses open the page twice.
    auto out = run("start\ntap " + options + "\nwait 150\ntap " + title +
                       "\nwait 50\nscreen\nshow\nwait 100\nplatform\ndown " + normal +
                       "\nscreen\nshow\nmove 160 470\nup 160 470\nscreen\nplatform\ntap " + normal +
                       "\ntap " + normal + "\nplatform\nscreen\n",
                   c.locale, c.platform);
    ASSERT_EQ(out.status, 0) << c.platform << ": " << out.lines.back();
    EXPECT_EQ(out.with("\"op\":\"storepage\""), (std::vector<std::string>(2, c.request)))
        << c.platform;
    // Only the background during the slide; the pressed image while held.
    EXPECT_EQ(shownAfter(out, 0).size(), 1u) << c.platform;
    EXPECT_EQ(out.with(std::string("\"image\":\"bewerten2-") + c.locale + ".png\"").size(), 1u);
    EXPECT_EQ(out.lines.back(), "{\"screen\":\"bewerten\"}");
  }
}

TEST(Rating, TheSpanishRequestReadsAsSpanish) {
  EXPECT_EQ(lv::app::translate("bewerten-einführungstext", "es_ES"),
            "Esta aplicación te ayuda a crear una rutina de meditación diaria. ¡Por favor, apoya "
            "mi trabajo con una evaluación positiva!");
}

}  // namespace
