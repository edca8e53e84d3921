// Start-up through the scenario runner: course-day advance, archive bound, defaults and the
// language choice, checked on what is stored and what the app state holds.
#include <gtest/gtest.h>

#include "app/core/language.h"
#include "scenario_support.h"

using lvtest::field;
using lvtest::runScript;

namespace {

// One run of the course-day test: the clock it starts on, what happens afterwards, and the three
// stored values expected at the end. The expected values are text because they are compared with
// the raw text of a field in the printed store line, so a number is written without quotes.
struct DayCase {
  const char* name;
  const char* firstClock;  // --clock of the run
  // Put straight between "start\n" and "store\n", so a script that isn't empty must end with a
  // line break or its last command would run into "store".
  const char* script;      // commands after the first start
  const char* tag;
  const char* tagImMonat;
  const char* maxArchiv;
};

// The course day moves on by one when the stored day of the month differs from today's, and only
// the day number counts. TenDaysPause goes from the 5th to the 15th and still gains a single day.
// EarlierDayOfMonth goes from the 20th to the 2nd and also gains one. SameDayNextMonth goes from 5
// March to 5 April, sees 5 again and stays on day 1. The archive bound is 0 after the very first
// start and reaches the course day at the next one, even on the same day.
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

// GoogleTest prints a parameter with this operator, so a failure shows the case's name. It has to
// stay in the namespace of the type to be found.
std::ostream& operator<<(std::ostream& o, const DayCase& c) { return o << c.name; }

class CourseDay : public ::testing::TestWithParam<DayCase> {};

// A wait moves the simulated clock too: MidnightWhileRunning starts at 23:59, waits 120000 ms and
// restarts at 00:01 on the 6th, which counts as a new day.
TEST_P(CourseDay, AdvancesOncePerNewDayOfMonth) {
  const DayCase& c = GetParam();
  auto options = lvtest::defaultOptions();
  // The result is dereferenced without a check, so every firstClock in the table must be a text
  // that parseClock accepts.
  options.clock = *lv::sim::parseClock(c.firstClock, true);
  auto out = runScript(std::string("start\n") + c.script + "store\n", options);
  ASSERT_EQ(out.status, 0);
  std::string store = out.last("\"store\"");
  EXPECT_EQ(field(store, "tag"), c.tag);
  EXPECT_EQ(field(store, "tagImMonat"), c.tagImMonat);
  EXPECT_EQ(field(store, "maxArchiv"), c.maxArchiv);
}

// The name becomes part of the test's own name, so within a table each one must be unique and made
// of letters and digits. The three tables share the prefix StartUp; the fixture name keeps their
// tests apart.
INSTANTIATE_TEST_SUITE_P(StartUp, CourseDay, ::testing::ValuesIn(dayCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Whole lines are compared, so an added key, another key order or another number format fails here
// as well as a changed default. Several settings go by another name in the state: dauer is
// medDauer, anzahl is gongAnzahl, gamma is meinGamma and tag is mediTag.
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
  // A key left out here is absent from the file, which is a different case from a key stored as 0.
  std::map<std::string, lv::StoreValue> stored;
  const char* locale;
  // Raw field text: a value kept as a string shows its quotes, as in "\"9\"", while a number has
  // none.
  const char* tag;
  const char* maxArchiv;
};

// The default clock stands on the 5th, so a stored tagImMonat of 5 means no new day and 4 means
// one. ArchiveRaisedToCourseDay therefore goes from day 12 to 13 and lifts the archive from 3 to
// 13. The upper bound depends on the language, 63 for en_US and 64 for de_DE, and it wins over the
// raise: course day 65 still leaves the archive at 64. A stored archive of 0 is raised to the
// course day, but a missing one is written as 0.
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

// The file is filled before the run opens it, and start itself prints nothing, so the first output
// line is the store's.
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

// One stored value and what start-up makes of it, seen from both sides. The two results can
// differ: a duration stored as the text "45" is the number 45 in the state, while the file keeps
// the text.
struct RangeCase {
  const char* name;
  const char* key;
  lv::StoreValue stored;
  const char* stateField;  // nullptr for a key without one
  // Not looked at when stateField is null.
  const char* state;       // what the app works with
  const char* store;       // what the file holds after start-up
};

std::ostream& operator<<(std::ostream& o, const RangeCase& c) { return o << c.name; }

using S = std::string;

// Counts keep any usable number, rounded down and brought into range; a text that is no number
// and a switch or choice outside its set count as unset. The total never falls.
const RangeCase rangeCases[] = {
    {"TotalWithFraction", "gesamtMinuten", 600.5, nullptr, "", "600"},
    {"TotalAsText", "gesamtMinuten", S("600"), nullptr, "", "\"600\""},
    {"TotalNegative", "gesamtMinuten", -5.0, nullptr, "", "0"},
    {"TotalBeyondWhatFits", "gesamtMinuten", 3e9, nullptr, "", "2147483647"},
    {"TotalNoNumber", "gesamtMinuten", S("viel"), nullptr, "", "0"},
    {"DurationAbove", "dauer", 500.0, "medDauer", "120", "120"},
    {"DurationZero", "dauer", 0.0, "medDauer", "1", "1"},
    {"DurationWithFraction", "dauer", 12.7, "medDauer", "12", "12"},
    {"DurationAsText", "dauer", S("45"), "medDauer", "45", "\"45\""},
    {"DurationNoNumber", "dauer", S("lang"), "medDauer", "5", "5"},
    {"GongsNegative", "anzahl", -3.0, "gongAnzahl", "0", "0"},
    {"GongsAbove", "anzahl", 121.0, "gongAnzahl", "120", "120"},
    {"GongsNoNumber", "anzahl", S("abc"), "gongAnzahl", "1", "1"},
    {"DayWithFraction", "tag", 12.5, "mediTag", "12", "12"},
    {"DayNegative", "tag", -4.0, "mediTag", "1", "1"},
    {"ArchiveWithFraction", "maxArchiv", 2.5, "maxArchiv", "2", "2"},
    {"ArchiveNegative", "maxArchiv", -2.0, "maxArchiv", "1", "1"},
    {"DayOfMonthAbove", "tagImMonat", 45.0, nullptr, "", "5"},  // 31, then today: a new day
    {"BrightnessAbove", "gamma", 7.0, "meinGamma", "0.7", "0.7"},
    {"MusicSwitchTwo", "spielMusik", 2.0, "spielMusik", "0", "0"},
    {"IntroductionAsText", "einleitungen", S("0"), "einleitungen", "0", "\"0\""},
    {"GongAsText", "gong", S("3"), "gong", "\"3\"", "\"3\""},
    {"GongBeyondEight", "gong", 9.0, "gong", "1", "1"},
    {"GongWithLeadingZero", "gong", S("03"), "gong", "1", "1"},
    {"MusicFour", "musik", 4.0, "musik", "4", "4"},
};

class StoredRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(StoredRange, StartUpMakesAUsableValueOfIt) {
  const RangeCase& c = GetParam();
  // Day 5 matches the default clock, so no new day begins and the value under test isn't changed
  // by the daily advance. Course day 1 also explains ArchiveNegative: the archive can't end below
  // the course day, so -2 becomes 1.
  std::map<std::string, lv::StoreValue> stored{{"tagImMonat", 5.0}, {"tag", 1.0}};
  // Assignment through the index replaces the base entry when the case is about tag or tagImMonat
  // itself; an insert would keep the base value.
  stored[c.key] = c.stored;
  lvtest::TempStore db;
  db.seed(stored);
  auto options = lvtest::defaultOptions();
  options.store = db.path();
  auto out = runScript("start\nstate\nstore\n", options);
  ASSERT_EQ(out.status, 0);
  if (c.stateField) {
    EXPECT_EQ(field(out.lines[0], c.stateField), c.state);
  }
  EXPECT_EQ(field(out.lines[1], c.key), c.store);
}

INSTANTIATE_TEST_SUITE_P(StartUp, StoredRange, ::testing::ValuesIn(rangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What the platform reports, and the language the app must settle on.
struct LanguageCase {
  const char* platform;
  const char* os;
  const char* ui;
  const char* locale;
  const char* language;
};

// The ui and locale values differ in each row, so the result shows which of them was used. In the
// Linux row a German user interface is passed over for the locale, and fr_FR, which has no
// translation, gives en_US. The iOS version has to be compared as a number: as text, "14.2" would
// sort before "9".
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

// The app decides the language once; what the platform shows of its own accord (a sound that
// could not be loaded, the web's other-tab notice, its loading screen's failure) is in it,
// whatever the locale's region.
TEST(StartUp, ThePlatformShowsItsOwnTextsInTheAppsLanguage) {
  // The six texts stand in the order of the german and english arrays below, since the rows fill
  // them by index.
  struct TextsCase {
    const char* locale;
    const char* language;
    const char* unavailable;
    const char* otherTab;
    const char* here;
    const char* cannotLoad;
    const char* retry;
    const char* waiting;
  };
  const char* const german[] = {"Der Klang konnte nicht geladen werden.",
                                "Lumivara ist in einem anderen Tab geöffnet.",
                                "Hier öffnen",
                                "Lumivara konnte nicht geladen werden. Bitte prüfe die Verbindung.",
                                "Erneut versuchen",
                                "Die gespeicherten Einstellungen werden geladen …"};
  const char* const english[] = {"The sound could not be loaded.",
                                 "Lumivara is open in another tab.",
                                 "Open it here",
                                 "Lumivara could not be loaded. Please check the connection.",
                                 "Retry",
                                 "Loading your saved settings …"};
  // The region matters as well as the language: de_CH is served in German but de_LU in English,
  // and es_MX in English although es_ES is Spanish.
  const TextsCase cases[] = {
      {"de_DE", "de_DE", german[0], german[1], german[2], german[3], german[4], german[5]},
      {"es_ES", "es_ES", "No se pudo cargar el sonido.", "Lumivara está abierta en otra pestaña.",
       "Abrir aquí", "No se pudo cargar Lumivara. Comprueba la conexión.", "Reintentar",
       "Cargando los ajustes guardados …"},
      // A phone in Mexico: the app is English, and so is every notice.
      {"es_MX", "en_US", english[0], english[1], english[2], english[3], english[4], english[5]},
      {"de_LU", "en_US", english[0], english[1], english[2], english[3], english[4], english[5]},
      {"de_CH", "de_DE", german[0], german[1], german[2], german[3], german[4], german[5]},
  };
  for (const auto& c : cases) {
    auto options = lvtest::defaultOptions();
    options.locale = c.locale;
    // The texts are listed twice, before and after the start, with the state between them, which
    // makes the three lines checked below.
    auto out = runScript("texts\nstart\nstate\ntexts\n", options);
    // Stops the test before a missing line could be indexed.
    ASSERT_EQ(out.lines.size(), 3u) << c.locale;
    // Nothing before the app has chosen.
    EXPECT_EQ(out.lines[0],
              "{\"texts\":{\"soundUnavailable\":\"\",\"openInOtherTab\":\"\",\"openHere\":\"\","
              "\"cannotLoad\":\"\",\"retry\":\"\",\"waitingForSettings\":\"\"}}");
    EXPECT_EQ(field(out.lines[1], "language"), std::string("\"") + c.language + "\"") << c.locale;
    EXPECT_EQ(out.lines[2], std::string("{\"texts\":{\"soundUnavailable\":\"") + c.unavailable +
                                "\",\"openInOtherTab\":\"" + c.otherTab + "\",\"openHere\":\"" +
                                c.here + "\",\"cannotLoad\":\"" + c.cannotLoad + "\",\"retry\":\"" +
                                c.retry + "\",\"waitingForSettings\":\"" + c.waiting + "\"}}")
        << c.locale;
  }
}

// Besides locales, bare regions and language names are matched, exactly as spelled: "de_DE" is
// German, but "de-DE", "DE_de" and "deutsch" match nothing and fall back to en_US.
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

// The second argument is returned when no number can be read; -1 makes that visible, as no version
// yields it. A sign, a space or a dot in front counts as no number, and so do digits too large for
// an int, as in "99999999999.1". Reading stops at the first other character, so "10b3" gives 10.
TEST(Language, TheMajorVersionIsTheDigitsTheTextBeginsWith) {
  const std::pair<const char*, int> table[] = {
      {"14.2", 14}, {"9", 9},   {"10.3.1", 10},       {"10b3", 10}, {"007.1", 7},
      {"0", 0},     {"", -1},   {"beta", -1},         {".9", -1},   {"-3", -1},
      {"+9", -1},   {" 9", -1}, {"99999999999.1", -1}};
  for (const auto& [text, major] : table)
    EXPECT_EQ(lv::app::majorVersion(text, -1), major) << "version " << text;
}

TEST(Language, IosVersionText) {
  using lv::app::chooseLanguage;
  // Version 8 is below 9, so the user-interface language "es" decides; with 10.3.1 it is the
  // locale "de".
  EXPECT_EQ(chooseLanguage("iOS", "8", "es", "de"), "es_ES");
  EXPECT_EQ(chooseLanguage("iOS", "10.3.1", "es", "de"), "de_DE");
  // A version text that does not begin with a number is taken as a current system.
  EXPECT_EQ(chooseLanguage("iOS", "beta", "es", "de"), "de_DE");
}

}  // namespace
