// A session in progress is on disk: its record from the start, kept alive while it runs,
// ended by every way out in the save that credits it, and a session whose process was killed
// credited at the next start, once, with its journal row and one notice on the start screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/sqlite/sqlite_store.h"
#include "scenario_support.h"

namespace {

using lvtest::field;
using lvtest::Output;

// Today's day of the month (the course day stays), minutes already meditated (no
// interstitial), the introduction off, a 5-minute session with one gong.
Output runSeeded(const std::string& script, std::map<std::string, lv::StoreValue> stored = {},
                 const std::string& locale = "de_DE") {
  lvtest::TempStore db;
  const std::map<std::string, lv::StoreValue> base = {
      {"tagImMonat", 5.0},   {"tag", 3.0},   {"gesamtMinuten", 100.0},
      {"einleitungen", 0.0}, {"dauer", 5.0}, {"anzahl", 1.0}};
  for (const auto& [k, v] : base) stored.emplace(k, v);
  db.seed(stored);
  auto o = lvtest::defaultOptions();
  o.store = db.path();
  o.locale = locale;
  return lvtest::runScript(script, o);
}

// From the start screen through the lesson's start button; the session begins to run at
// 450 ms (after its cross-fade), at 08:00:00 on the wall clock. Every `wait` below counts from
// there.
const std::string kStart =
    "start\ntap Ich will meditieren!\nwait 150\ntap starten1-de_DE.png\nwait 300\n";
constexpr long long kStartUtc = 1772694000;  // 2026-03-05 08:00:00 +01:00, in UTC seconds
const std::string kCancel = "tap abbrechen1-de_DE.png\n";

long long number(const std::string& line, const std::string& key) {
  return std::atoll(field(line, key).c_str());
}

int total(const Output& out) {
  return static_cast<int>(number(out.last("{\"store\":{\"anzahl\""), "gesamtMinuten"));
}

std::vector<std::string> sessionRecords(const Output& out) {
  return out.with("{\"store\":{\"alive\"");
}

TEST(SessionRecord, WrittenAtTheStartAndKeptAliveWhileTheSessionRuns) {
  auto out = runSeeded("store session\n" + kStart + "store session\nwait 29000\nstore session\n" +
                           "wait 2000\nstore session\nwait 30000\nstore session\n" +
                           "wait 14000\nbackground\nstore session\nscreen\n",
                       {{"gong", std::string("3")}, {"spielMusik", 1.0}, {"musik", 4.0}});
  ASSERT_EQ(out.status, 0) << out.lines.back();
  EXPECT_EQ(out.lines.front(), "{\"store\":{}}");
  auto records = sessionRecords(out);
  ASSERT_EQ(records.size(), 5u);
  // What the journal's row will need, as the session began.
  const std::string& first = records[0];
  EXPECT_EQ(number(first, "start"), kStartUtc);
  EXPECT_EQ(number(first, "planned"), 5);
  EXPECT_EQ(number(first, "gongs"), 1);
  EXPECT_EQ(field(first, "gong"), "\"3\"");
  EXPECT_EQ(field(first, "music"), "\"4\"");
  EXPECT_EQ(field(first, "introduction"), "0");
  EXPECT_EQ(field(first, "offset"), "60");
  // Alive at the start, at every 30 s of the session, and when the app goes to the background
  // (75 s in); the app runs on.
  const long long alive[] = {0, 0, 30, 60, 75};
  for (std::size_t i = 0; i < records.size(); ++i)
    EXPECT_EQ(number(records[i], "alive"), kStartUtc + alive[i]) << i;
  EXPECT_EQ(out.last("{\"screen\""), "{\"screen\":\"meditationstart\"}");
}

// Killed at these moments of a 5-minute session, the next start credits what the cancel
// button would have credited then: nothing within the first 29 s, 1 after 31 s and 89 s, 2
// after 91 s and 130 s, all 5 just before the end.
struct KillCase {
  const char* name;
  long long killedAt;  // ms after the session began to run
  int credited;
};

std::ostream& operator<<(std::ostream& o, const KillCase& c) { return o << c.name; }

const KillCase killCases[] = {
    {"After29s", 29000, 0}, {"After31s", 31000, 1},   {"After89s", 89000, 1},
    {"After91s", 91000, 2}, {"After130s", 130000, 2}, {"After299s", 299000, 5},
};

class Killed : public ::testing::TestWithParam<KillCase> {};

TEST_P(Killed, CreditedAtTheNextStartOnceAsTheCancelWouldHave) {
  const KillCase& c = GetParam();
  auto out =
      runSeeded(kStart + "wait " + std::to_string(c.killedAt) +
                "\nkill\nwait 600000\nstart\nstore\njournal\nstore session\nannounced\nshow\n"
                "restart\nstore\njournal\nannounced\nshow\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  auto totals = out.with("{\"store\":{\"anzahl\"");
  ASSERT_EQ(totals.size(), 2u);
  EXPECT_EQ(number(totals[0], "gesamtMinuten"), 100 + c.credited);
  EXPECT_EQ(number(totals[1], "gesamtMinuten"), 100 + c.credited);  // nothing more
  // One row, ending "interrupted", at the session's own start; none for no minutes.
  auto rows = out.with("{\"session\"");
  const std::string row = "{\"session\":\"2026-03-05T08:00:00+01:00\",\"planned\":5,\"credited\":" +
                          std::to_string(c.credited) +
                          ",\"gongs\":1,\"gong\":\"1\",\"music\":\"\",\"introduction\":false,"
                          "\"ending\":\"interrupted\"}";
  if (c.credited > 0)
    EXPECT_EQ(rows, std::vector<std::string>(2, row));
  else
    EXPECT_TRUE(rows.empty());
  // The record is ended in the same save.
  EXPECT_EQ(field(out.last("{\"store\":{\"alive\""), "start"), "0");
  // Said once, on the first start screen after it; nothing for no minutes.
  auto said = out.with("{\"announce\"");
  auto shown = out.with("Deine letzte Meditation wurde unterbrochen.");
  if (c.credited > 0) {
    const std::string text =
        "Deine letzte Meditation wurde unterbrochen. " + std::to_string(c.credited) +
        (c.credited == 1 ? " Minute wurde" : " Minuten wurden") + " deiner Gesamtzeit hinzugefügt.";
    EXPECT_EQ(said, std::vector<std::string>{"{\"announce\":\"" + text + "\"}"});
    EXPECT_EQ(out.with("\"text\":\"" + text + "\"").size(), 1u);
  } else {
    EXPECT_TRUE(said.empty());
  }
  // The announcement, the panel and its text.
  EXPECT_EQ(out.with("unterbrochen").size(), c.credited > 0 ? 3u : 0u);
}

INSTANTIATE_TEST_SUITE_P(SessionRecord, Killed, ::testing::ValuesIn(killCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every way a session ends leaves no record behind: the next start credits nothing more and
// says nothing.
struct EndCase {
  const char* name;
  std::string during;  // after the session has begun to run
  int credited;
  const char* ending;  // of its journal row; "" for none
  const char* leadsTo;
};

std::ostream& operator<<(std::ostream& o, const EndCase& c) { return o << c.name; }

const EndCase endCases[] = {
    {"NaturalEnd", "wait 300000\n", 5, "end", "menu"},
    {"Cancel", "wait 130000\n" + kCancel, 2, "cancel", "menu"},
    {"CancelAfterTheBackground", "wait 100000\nbackground\nwait 30000\n" + kCancel, 2, "cancel",
     "menu"},
    {"BackKey", "wait 130000\nback\n", 0, "", "meditation"},
    {"LockScreenStop", "wait 130000\nstop\n", 2, "cancel", "menu"},
    {"Quit", "wait 130000\nquit\nstart\n", 2, "cancel", "menu"},
};

class Ended : public ::testing::TestWithParam<EndCase> {};

TEST_P(Ended, LeavesNoRecordForTheNextStart) {
  const EndCase& c = GetParam();
  auto out = runSeeded(kStart + c.during + "wait 1000\nscreen\nstore\njournal\nstore session\n" +
                       "restart\nstore\njournal\nannounced\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  EXPECT_EQ(out.last("{\"screen\""), std::string("{\"screen\":\"") + c.leadsTo + "\"}");
  auto totals = out.with("{\"store\":{\"anzahl\"");
  ASSERT_EQ(totals.size(), 2u);
  EXPECT_EQ(number(totals[0], "gesamtMinuten"), 100 + c.credited);
  EXPECT_EQ(number(totals[1], "gesamtMinuten"), 100 + c.credited);
  auto rows = out.with("{\"session\"");
  if (*c.ending) {
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(field(rows[0], "ending"), std::string("\"") + c.ending + "\"");
    EXPECT_EQ(number(rows[0], "credited"), c.credited);
    EXPECT_EQ(rows[1], rows[0]);
  } else {
    EXPECT_TRUE(rows.empty());
  }
  EXPECT_EQ(field(out.last("{\"store\":{\"alive\""), "start"), "0");
  EXPECT_TRUE(out.with("unterbrochen").empty());
}

INSTANTIATE_TEST_SUITE_P(SessionRecord, Ended, ::testing::ValuesIn(endCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SessionRecord, TheLockScreenStopAfterTwentyFiveMinutesCreditsThem) {
  auto out = runSeeded(kStart + "wait 1500000\nstop\nwait 1000\nscreen\nstore\njournal\n",
                       {{"dauer", 30.0}});
  ASSERT_EQ(out.status, 0) << out.lines.back();
  EXPECT_EQ(out.last("{\"screen\""), "{\"screen\":\"menu\"}");
  EXPECT_EQ(total(out), 125);
  EXPECT_EQ(field(out.last("{\"session\""), "ending"), "\"cancel\"");
}

TEST(SessionRecord, OnlyTheKilledSessionOfARunIsCredited) {
  // The first session is cancelled, the second killed after a minute and a half.
  auto out = runSeeded(kStart + "wait 130000\n" + kCancel + "wait 1000\n" +
                       "tap Ich will meditieren!\nwait 150\ntap starten1-de_DE.png\nwait 300\n" +
                       "wait 91000\nkill\nstart\nstore\njournal\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  EXPECT_EQ(total(out), 104);
  auto rows = out.with("{\"session\"");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(field(rows[0], "ending"), "\"cancel\"");
  EXPECT_EQ(field(rows[1], "ending"), "\"interrupted\"");
  EXPECT_EQ(number(rows[1], "credited"), 2);
}

struct NoticeCase {
  const char* locale;
  const char* text;  // for 2 minutes
  const char* options;
};

TEST(SessionRecord, TheNoticeIsSaidOnceInTheAppsLanguageAndGoesWhenTapped) {
  const NoticeCase cases[] = {
      {"de_DE",
       "Deine letzte Meditation wurde unterbrochen. 2 Minuten wurden deiner Gesamtzeit "
       "hinzugefügt.",
       "Optionen"},
      {"en_US", "Your last meditation was interrupted. 2 minutes were added to your total.",
       "Options"},
      {"es_ES", "Tu última meditación se interrumpió. Se han sumado 2 minutos a tu tiempo total.",
       "Opciones"},
  };
  for (const NoticeCase& c : cases) {
    const std::string button = std::string("starten1-") + c.locale + ".png";
    const std::string meditate = c.locale == std::string("de_DE")   ? "Ich will meditieren!"
                                 : c.locale == std::string("en_US") ? "I want to meditate!"
                                                                    : "¡Quiero meditar!";
    auto out = runSeeded("start\ntap " + meditate + "\nwait 150\ntap " + button +
                             "\nwait 300\nwait 130000\nkill\nstart\nannounced\nsemantics\n"
                             "tap " +
                             c.text + "\nshow\ntap " + c.options +
                             "\nwait 500\nback\n"
                             "wait 500\nshow\nannounced\n",
                         {}, c.locale);
    ASSERT_EQ(out.status, 0) << c.locale << ": " << out.lines.back();
    EXPECT_EQ(out.with("{\"announce\""),
              std::vector<std::string>{std::string("{\"announce\":\"") + c.text + "\"}"})
        << c.locale;
    // A screen reader reads it where it shows, as the button that takes it away.
    EXPECT_EQ(out.with(std::string("{\"role\":\"button\",\"label\":\"") + c.text).size(), 1u)
        << c.locale;
    // Tapped away, and not there when the start screen comes again: the announcement and the
    // tree's one line are all.
    EXPECT_EQ(out.with(c.text).size(), 2u) << c.locale;
  }
}

TEST(SessionRecord, AnInterruptedSessionsRowTravelsThroughExportAndImport) {
  lvtest::TempStore from, to;
  const std::map<std::string, lv::StoreValue> seed = {
      {"tagImMonat", 5.0}, {"tag", 3.0}, {"gesamtMinuten", 100.0}, {"einleitungen", 0.0}};
  from.seed(seed);
  to.seed(seed);
  auto o = lvtest::defaultOptions();
  o.store = from.path();
  auto first = lvtest::runScript(kStart + "wait 130000\nkill\nstart\nenter statistik\nwait 600\n" +
                                     "tap Journal\nwait 600\nshow\ntap Exportieren\nwait 10\n" +
                                     "document lumivara-journal.csv\njournal\n",
                                 o);
  ASSERT_EQ(first.status, 0) << first.lines.back();
  // The journal's list says how it ended.
  EXPECT_EQ(first.with(" · 2 Min. (unterbrochen)").size(), 1u);
  const std::string doc = first.last("{\"document\"");
  EXPECT_NE(doc.find(",5,2,1,1,,false,interrupted\\r\\n"), std::string::npos) << doc;

  // The CSV, as a file another phone imports.
  std::string csv = field(doc, "text");
  csv = csv.substr(1, csv.size() - 2);
  for (std::size_t p; (p = csv.find("\\r\\n")) != std::string::npos;) csv.replace(p, 4, "\r\n");
  const std::string path = (to.dir() / "j.csv").string();
  {
    std::ofstream f(path, std::ios::binary);
    f << csv;
  }
  o.store = to.path();
  auto second = lvtest::runScript(
      "clock 2026-03-05 09:00:00\nstart\nenter statistik\nwait 600\n"
      "tap Journal\nwait 600\noffer " +
          path + "\ntap Importieren\nwait 10\njournal\n",
      o);
  ASSERT_EQ(second.status, 0) << second.lines.back();
  EXPECT_EQ(second.with("{\"session\""), first.with("{\"session\""));
}

}  // namespace
