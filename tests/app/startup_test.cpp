// Start-up through the scenario runner: course-day advance, archive bound, defaults and the
// language choice, checked on what is stored and what the app state holds.
#include <gtest/gtest.h>

#include "app/core/language.h"
#include "scenario_support.h"

using lvtest::field;
using lvtest::runScript;

namespace {

struct DayCase {
  const char* name;
  const char* firstClock;  // --clock of the run
  const char* script;      // commands after the first start
  const char* tag;
  const char* tagImMonat;
  const char* maxArchiv;
};

const DayCase dayCases[] = {
    {"FirstRun", "2026-03-05 08:00:00", "", "1", "5", "0"},
    {"SameDayAgain", "2026-03-05 08:00:00", "wait 60000\nrestart\n", "1", "5", "1"},
    {"NextDay", "2026-03-05 08:00:00", "clock 2026-03-06 07:30:00\nrestart\n", "2", "6", "2"},
    {"EndOfJanuary", "2026-01-31 22:00:00", "clock 2026-02-01 06:00:00\nrestart\n", "2", "1", "2"},
    {"SameDayNextMonth", "2026-03-05 08:00:00", "clock 2026-04-05 08:00:00\nrestart\n", "1", "5",
     "1"},
    {"TenDaysPause", "2026-03-05 08:00:00", "clock 2026-03-15 08:00:00\nrestart\n", "2", "15", "2"},
    {"EarlierDayOfMonth", "2026-03-20 08:00:00", "clock 2026-04-02 08:00:00\nrestart\n", "2", "2",
     "2"},
    {"SeveralStartsOneDay", "2026-03-05 08:00:00",
     "clock 2026-03-06 07:00:00\nrestart\nwait 1000\nrestart\nclock 2026-03-06 23:59:00\nrestart\n",
     "2", "6", "2"},
    {"MidnightWhileRunning", "2026-03-05 23:59:00", "wait 120000\nrestart\n", "2", "6", "2"},
};

std::ostream& operator<<(std::ostream& o, const DayCase& c) { return o << c.name; }

class CourseDay : public ::testing::TestWithParam<DayCase> {};

TEST_P(CourseDay, AdvancesOncePerNewDayOfMonth) {
  const DayCase& c = GetParam();
  auto options = lvtest::defaultOptions();
  options.clock = *lv::sim::parseClock(c.firstClock, true);
  auto out = runScript(std::string("start\n") + c.script + "store\n", options);
  ASSERT_EQ(out.status, 0);
  std::string store = out.last("\"store\"");
  EXPECT_EQ(field(store, "tag"), c.tag);
  EXPECT_EQ(field(store, "tagImMonat"), c.tagImMonat);
  EXPECT_EQ(field(store, "maxArchiv"), c.maxArchiv);
}

INSTANTIATE_TEST_SUITE_P(StartUp, CourseDay, ::testing::ValuesIn(dayCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StartUp, FirstRunStoresAllElevenDefaultsAndFillsTheState) {
  auto out = runScript("start\nstore\nstate\nscreen\n");
  ASSERT_EQ(out.status, 0);
  EXPECT_EQ(out.lines[0],
            "{\"store\":{\"anzahl\":1,\"dauer\":5,\"einleitungen\":1,\"gamma\":0.7,"
            "\"gesamtMinuten\":0,\"gong\":1,\"maxArchiv\":0,\"musik\":1,\"spielMusik\":0,"
            "\"tag\":1,\"tagImMonat\":5}}");
  EXPECT_EQ(out.lines[1],
            "{\"state\":{\"language\":\"de_DE\",\"mediTag\":1,\"medDauer\":5,\"gongAnzahl\":1,"
            "\"gong\":1,\"spielMusik\":0,\"musik\":1,\"meinGamma\":0.7,\"maxArchiv\":0,"
            "\"einleitungen\":1,\"kommtVonArchiv\":0}}");
  EXPECT_EQ(out.lines[2], "{\"screen\":\"menu\"}");
}

struct StoredCase {
  const char* name;
  std::map<std::string, lv::StoreValue> stored;
  const char* locale;
  const char* tag;
  const char* maxArchiv;
};

const StoredCase storedCases[] = {
    // Same day as the stored one, so only the archive bound acts.
    {"LanguageChangeCapsArchive",
     {{"tag", 64.0}, {"maxArchiv", 64.0}, {"tagImMonat", 5.0}},
     "en_US",
     "64",
     "63"},
    {"ArchiveAboveDayCount",
     {{"tag", 10.0}, {"maxArchiv", 65.0}, {"tagImMonat", 5.0}},
     "de_DE",
     "10",
     "64"},
    {"CourseDayBeyondLastLesson",
     {{"tag", 65.0}, {"maxArchiv", 64.0}, {"tagImMonat", 5.0}},
     "de_DE",
     "65",
     "64"},
    {"ArchiveRaisedToCourseDay",
     {{"tag", 12.0}, {"maxArchiv", 3.0}, {"tagImMonat", 4.0}},
     "es_ES",
     "13",
     "13"},
    {"MissingDayOfMonthDoesNotAdvance", {{"tag", 7.0}, {"maxArchiv", 7.0}}, "de_DE", "7", "7"},
    {"MissingTagStartsAtOneThenAdvances",
     {{"maxArchiv", 2.0}, {"tagImMonat", 4.0}},
     "de_DE",
     "2",
     "2"},
    // Values of the wrong kind or out of range count as unset.
    {"TagZeroIsUnset", {{"tag", 0.0}, {"tagImMonat", 5.0}, {"maxArchiv", 0.0}}, "de_DE", "1", "1"},
    {"TagTextIsUnset", {{"tag", std::string("abc")}, {"tagImMonat", 5.0}}, "de_DE", "1", "0"},
    {"TagDecimalTextAccepted",
     {{"tag", std::string("9")}, {"tagImMonat", 5.0}},
     "de_DE",
     "\"9\"",
     "0"},
};

std::ostream& operator<<(std::ostream& o, const StoredCase& c) { return o << c.name; }

class StoredStart : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredStart, BoundsTheArchive) {
  const StoredCase& c = GetParam();
  lvtest::TempStore db;
  db.seed(c.stored);
  auto options = lvtest::defaultOptions();
  options.store = db.path();
  options.locale = c.locale;
  auto out = runScript("start\nstore\n", options);
  ASSERT_EQ(out.status, 0);
  EXPECT_EQ(field(out.lines[0], "tag"), c.tag);
  EXPECT_EQ(field(out.lines[0], "maxArchiv"), c.maxArchiv);
}

INSTANTIATE_TEST_SUITE_P(StartUp, StoredStart, ::testing::ValuesIn(storedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StartUp, OutOfRangeValuesGetTheirDefaultsAndDecimalTextsStay) {
  lvtest::TempStore db;
  db.seed({{"dauer", 500.0},
           {"anzahl", std::string("abc")},
           {"gamma", 7.0},
           {"gong", std::string("3")},
           {"musik", 4.0},
           {"spielMusik", 2.0},
           {"einleitungen", std::string("0")},
           {"gesamtMinuten", -5.0},
           {"tagImMonat", 5.0}});
  auto options = lvtest::defaultOptions();
  options.store = db.path();
  auto out = runScript("start\nstore\nstate\n", options);
  ASSERT_EQ(out.status, 0);
  const std::string& store = out.lines[0];
  EXPECT_EQ(field(store, "dauer"), "5");
  EXPECT_EQ(field(store, "anzahl"), "1");
  EXPECT_EQ(field(store, "gamma"), "0.7");
  EXPECT_EQ(field(store, "gong"), "\"3\"");  // the text form is kept
  EXPECT_EQ(field(store, "musik"), "4");
  EXPECT_EQ(field(store, "spielMusik"), "0");
  EXPECT_EQ(field(store, "gesamtMinuten"), "0");
  EXPECT_EQ(field(out.lines[1], "einleitungen"), "0");
  EXPECT_EQ(field(out.lines[1], "gong"), "\"3\"");
}

struct LanguageCase {
  const char* platform;
  const char* os;
  const char* ui;
  const char* locale;
  const char* language;
};

TEST(StartUp, LanguageFollowsThePlatformsPreference) {
  const LanguageCase cases[] = {
      {"iOS", "8.4", "es_ES", "de_DE", "es_ES"},  // before 9: the user-interface language
      {"iOS", "9", "es_ES", "de_DE", "de_DE"},    // from 9 on: the locale's
      {"iOS", "14.2", "es_ES", "de_DE", "de_DE"},
      {"Android", "4.4", "es_ES", "de_DE", "de_DE"},  // the version rule is iOS only
      {"Linux", "0", "de_DE", "fr_FR", "en_US"},
  };
  for (const auto& c : cases) {
    auto options = lvtest::defaultOptions();
    options.platform = c.platform;
    options.osVersion = c.os;
    options.uiLanguage = c.ui;
    options.locale = c.locale;
    auto out = runScript("start\nstate\n", options);
    EXPECT_EQ(field(out.lines[0], "language"), std::string("\"") + c.language + "\"")
        << c.platform << " " << c.os;
  }
}

TEST(Language, PreferenceTable) {
  const std::pair<const char*, const char*> table[] = {
      {"en_GB", "en_US"},   {"en", "en_US"},      {"US", "en_US"},     {"IN", "en_US"},
      {"English", "en_US"}, {"en_US", "en_US"},   {"es_419", "es_ES"}, {"es_US", "es_ES"},
      {"Español", "es_ES"}, {"Espanol", "es_ES"}, {"ES", "es_ES"},     {"de", "de_DE"},
      {"de_CH", "de_DE"},   {"de_AT", "de_DE"},   {"CH", "de_DE"},     {"AT", "de_DE"},
      {"German", "de_DE"},  {"fr_FR", "en_US"},   {"de-DE", "en_US"},  {"DE_de", "en_US"},
      {"deutsch", "en_US"}, {"", "en_US"}};
  for (const auto& [pref, lang] : table)
    EXPECT_EQ(lv::app::languageForPreference(pref), lang) << "preference " << pref;
}

TEST(Language, IosVersionText) {
  using lv::app::chooseLanguage;
  EXPECT_EQ(chooseLanguage("iOS", "8", "es", "de"), "es_ES");
  EXPECT_EQ(chooseLanguage("iOS", "10.3.1", "es", "de"), "de_DE");
  // A version text that does not begin with a number is taken as a current system.
  EXPECT_EQ(chooseLanguage("iOS", "beta", "es", "de"), "de_DE");
}

}  // namespace
