// The practice journal: a row for every session that adds to the total, kept in the settings
// file beside the box, the practice day of a session, and the journal tables of older and
// newer versions of the app.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include "app/journal/journalmodel.h"
#include "app/journal/journalstore.h"
#include "platform/sqlite/sqlite_store.h"
#include "scenario_support.h"

namespace {

using lv::LocalTime;
using lv::StoreValue;
using lv::app::JournalEntry;
using lvtest::field;
using lvtest::Output;

// A finished ten-minute session on 5 March 2026 at 8:00, one hour east of UTC.
JournalEntry tenMinutesOnTheFifth() {
  // Eight o'clock at 60 minutes east is the instant 07:00 UTC. A test that needs a second session
  // copies this entry and changes the hour.
  JournalEntry e;
  e.start = {2026, 3, 5, 8, 0, 0};
  e.utcOffsetMinutes = 60;
  e.plannedMinutes = e.creditedMinutes = 10;
  e.gong = "1";
  e.ending = "end";
  return e;
}

// Works through a connection of its own, closed before the caller goes on to open the store. It
// returns void because ASSERT_EQ leaves a function with a plain return; a failed assertion here
// ends this helper, not the calling test.
void sql(const std::string& path, const char* statements) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK) << statements;
  sqlite3_close(db);
}

// Gives a query's whole result as one string that can be compared: columns joined by "|", a line
// break after each row, so a single count of zero reads "0\n". The file is opened read-only, so
// looking at it neither creates nor changes it. If it cannot be opened or the query cannot be
// prepared, the result is empty.
std::string sqlText(const std::string& path, const char* query) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, query, -1, &s, nullptr);
    while (s && sqlite3_step(s) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(s); ++c) {
        // SQLite answers an SQL NULL with a null pointer, which std::string must not be built
        // from, so it is spelled out as a word.
        auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
        out += (c ? "|" : "") + std::string(t ? t : "NULL");
      }
      out += "\n";
    }
    sqlite3_finalize(s);
  }
  // This stands outside the condition because SQLite usually hands out a connection even when
  // opening fails, and that one has to be closed too; closing a null one does nothing.
  sqlite3_close(db);
  return out;
}

Output runSeeded(lvtest::TempStore& db, std::map<std::string, StoreValue> stored,
                 const std::string& script) {
  // The tests count up from the total of 100 set here: a session credited with 5 minutes must
  // leave 105.
  const std::map<std::string, StoreValue> base = {
      {"tagImMonat", 5.0}, {"tag", 3.0}, {"gesamtMinuten", 100.0}, {"einleitungen", 0.0}};
  // emplace leaves a key that is already there alone, so a case's own value wins: a case that
  // seeds einleitungen with 1 keeps it, and the others get the 0 from the base.
  for (const auto& [k, v] : base) stored.emplace(k, v);
  db.seed(stored);
  auto o = lvtest::defaultOptions();
  o.store = db.path();
  return lvtest::runScript(script, o);
}

// Leads from the app's start to just after the tap that begins a session. Waits are in
// milliseconds, so what a case appends counts from 300 ms after that tap.
constexpr const char* kStart =
    "start\ntap Ich will meditieren!\nwait 150\ntap starten1-de_DE.png\nwait 300\n";

struct EndingCase {
  const char* name;
  std::map<std::string, StoreValue> seed;
  const char* during;
  int credited;  // 0: no row
  // The row's printed line, when the case names it whole; else the fields it names.
  const char* session = nullptr;
  std::map<std::string, std::string> fields = {};
  const char* before = "";  // commands before the start
};

// GoogleTest prints a parameter through this operator; without it a failing case would be shown as
// raw bytes instead of its name.
std::ostream& operator<<(std::ostream& o, const EndingCase& c) { return o << c.name; }

const EndingCase endingCases[] = {
    {"NaturalEnd",
     {{"dauer", 5.0}, {"anzahl", 2.0}},
     "wait 300000\n",
     5,
     "{\"session\":\"2026-03-05T08:00:00+01:00\",\"planned\":5,\"credited\":5,\"gongs\":2,"
     "\"gong\":\"1\",\"music\":\"\",\"introduction\":false,\"ending\":\"end\"}"},
    {"CancelAfter91s",
     {{"dauer", 10.0}, {"anzahl", 0.0}, {"gong", std::string("4")}},
     "wait 91000\ntap abbrechen1-de_DE.png\n",
     2,
     "{\"session\":\"2026-03-05T08:00:00+01:00\",\"planned\":10,\"credited\":2,\"gongs\":0,"
     "\"gong\":\"4\",\"music\":\"\",\"introduction\":false,\"ending\":\"cancel\"}"},
    {"WithMusicAndTheIntroduction",
     {{"dauer", 1.0}, {"anzahl", 1.0}, {"spielMusik", 1.0}, {"musik", 3.0}, {"einleitungen", 1.0}},
     "wait 200000\nwait 60000\n",
     1,
     nullptr,
     {{"music", "\"3\""}, {"introduction", "true"}, {"credited", "1"}}},
    {"CancelWithinHalfAMinute", {{"dauer", 5.0}}, "wait 29000\ntap abbrechen1-de_DE.png\n", 0},
    {"BackKey", {{"dauer", 5.0}}, "wait 200000\nback\n", 0},
    {"ZoneWest",
     {{"dauer", 1.0}},
     "wait 60000\n",
     1,
     "{\"session\":\"2026-03-05T08:00:00-05:00\",\"planned\":1,\"credited\":1,\"gongs\":1,"
     "\"gong\":\"1\",\"music\":\"\",\"introduction\":false,\"ending\":\"end\"}",
     {},
     "zone -05:00\n"},
    // A traveller's phone moved from UTC+1 to UTC+9 during the session: the row keeps the
    // start's own zone and local time.
    {"ZoneChangedDuringTheSession",
     {{"dauer", 1.0}},
     "wait 30000\nzone +09:00 travel\nwait 30000\n",
     1,
     "{\"session\":\"2026-03-05T08:00:00+01:00\",\"planned\":1,\"credited\":1,\"gongs\":1,"
     "\"gong\":\"1\",\"music\":\"\",\"introduction\":false,\"ending\":\"end\"}"},
};

class Ending : public ::testing::TestWithParam<EndingCase> {};

TEST_P(Ending, ARowExactlyWhenTheTotalGrowsAndTheTotalOnlyByTheSession) {
  const EndingCase& c = GetParam();
  lvtest::TempStore db;
  auto out = runSeeded(db, c.seed,
                       std::string(c.before) + kStart + c.during + "wait 2000\nstore\njournal\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  EXPECT_EQ(field(out.last("\"store\""), "gesamtMinuten"), std::to_string(100 + c.credited));
  auto rows = out.with("\"session\"");
  ASSERT_EQ(rows.size(), c.credited > 0 ? 1u : 0u);
  if (c.session) {
    EXPECT_EQ(rows[0], c.session);
  }
  for (const auto& [key, value] : c.fields) EXPECT_EQ(field(rows.at(0), key), value) << key;
}

// GoogleTest allows only letters, digits and underscores in these names and wants each one once,
// so a new case needs a unique name without spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(Journal, Ending, ::testing::ValuesIn(endingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The first session runs its full minute and brings the total from 100 to 101. The second is
// cancelled after about 45 s, which counts as one more minute, and the process is killed straight
// after, with no wait in which a later save could happen.
TEST(Journal, SessionsAddUpAndAKilledProcessKeepsTotalAndRowsTogether) {
  lvtest::TempStore db;
  auto out = runSeeded(db, {{"dauer", 1.0}, {"anzahl", 0.0}},
                       std::string(kStart) + "wait 60000\nwait 2000\n" +
                           "tap Ich will meditieren!\nwait 150\ntap starten1-de_DE.png\nwait 300\n"
                           "wait 45000\ntap abbrechen1-de_DE.png\nkill\nstore\njournal\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  EXPECT_EQ(field(out.last("\"store\""), "gesamtMinuten"), "102");
  auto rows = out.with("\"session\"");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(field(rows[0], "ending"), "\"end\"");
  EXPECT_EQ(field(rows[1], "ending"), "\"cancel\"");
}

// ---- Practice days ------------------------------------------------------------------------

struct DayCase {
  const char* name;
  LocalTime start;
  int offset;    // minutes east of UTC
  int dayStart;  // minutes after midnight
  lv::Date day;
};

std::ostream& operator<<(std::ostream& o, const DayCase& c) { return o << c.name; }

// With a day start of 180, a session at 00:10 is 10 minutes into the date, before the day start,
// and belongs to the day before. One at 03:00 is exactly 180 minutes in and belongs to the new
// day. The offset plays no part in the expected day, as the two Berlin rows at 02:30 show. The
// cases at the start of a month or year check that stepping back crosses it, in 2028 to 29
// February.
const DayCase dayCases[] = {
    {"TenToMidnightDayStartMidnight", {2026, 3, 5, 23, 50, 0}, 60, 0, {2026, 3, 5}},
    {"TenPastMidnightDayStartMidnight", {2026, 3, 6, 0, 10, 0}, 60, 0, {2026, 3, 6}},
    {"TenToMidnightDayStartThree", {2026, 3, 5, 23, 50, 0}, 60, 180, {2026, 3, 5}},
    {"TenPastMidnightDayStartThree", {2026, 3, 6, 0, 10, 0}, 60, 180, {2026, 3, 5}},
    {"ThreeOClockBelongsToTheNewDay", {2026, 3, 6, 3, 0, 0}, 60, 180, {2026, 3, 6}},
    {"FirstOfAMonthAfterMidnight", {2026, 4, 1, 0, 30, 0}, 120, 180, {2026, 3, 31}},
    {"FirstOfAYearAfterMidnight", {2027, 1, 1, 1, 0, 0}, 60, 180, {2026, 12, 31}},
    {"FirstOfAMonthInTheMorning", {2026, 4, 1, 7, 0, 0}, 120, 180, {2026, 4, 1}},
    {"LeapDayAfterMidnight", {2028, 3, 1, 2, 0, 0}, 60, 180, {2028, 2, 29}},
    // Europe/Berlin: on 2026-03-29 clocks go from 02:00 CET to 03:00 CEST.
    {"BerlinSpringBeforeTheChange", {2026, 3, 29, 1, 59, 0}, 60, 180, {2026, 3, 28}},
    {"BerlinSpringAfterTheChange", {2026, 3, 29, 3, 0, 0}, 120, 180, {2026, 3, 29}},
    // On 2026-10-25 02:30 comes twice, first in CEST, then in CET: both the evening before.
    {"BerlinAutumnFirstHalfPastTwo", {2026, 10, 25, 2, 30, 0}, 120, 180, {2026, 10, 24}},
    {"BerlinAutumnSecondHalfPastTwo", {2026, 10, 25, 2, 30, 0}, 60, 180, {2026, 10, 24}},
    // A journey: a row in Berlin, the next in New York, each by its own local clock.
    {"JourneyBerlinEvening", {2026, 6, 1, 22, 0, 0}, 120, 180, {2026, 6, 1}},
    {"JourneyNewYorkLateNight", {2026, 6, 2, 0, 30, 0}, -240, 180, {2026, 6, 1}},
};

class PracticeDay : public ::testing::TestWithParam<DayCase> {};

TEST_P(PracticeDay, IsTheLocalDayThatBeganAtTheDayStart) {
  const DayCase& c = GetParam();
  EXPECT_EQ(lv::app::practiceDay(c.start, c.dayStart), c.day);
  // The month view counts the session on that day.
  JournalEntry e;
  e.start = c.start;
  e.utcOffsetMinutes = c.offset;
  e.creditedMinutes = 12;
  // The view is asked for the month of the expected day, not of the start: the session of 1 April
  // at 00:30 is looked for in March.
  auto v = lv::app::monthView({e}, c.day.year, c.day.month, c.dayStart);
  // The array is indexed by the day of the month itself, not by the day less one, so day 31 is
  // read at index 31.
  EXPECT_EQ(v.minutesByDay[static_cast<std::size_t>(c.day.day)], 12);
  EXPECT_EQ(v.daysMeditated, 1);
}

INSTANTIATE_TEST_SUITE_P(Journal, PracticeDay, ::testing::ValuesIn(dayCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Journal, TheSameLocalTimeInTwoZonesIsTwoSessionsAndTheSameInstantIsOne) {
  lv::SqliteStore store(":memory:");
  lv::app::JournalStore j(store);
  JournalEntry cest, cet, sameInstant;
  cest.start = cet.start = {2026, 10, 25, 2, 30, 0};
  cest.utcOffsetMinutes = 120;
  cet.utcOffsetMinutes = 60;
  EXPECT_TRUE(j.add(cest));
  EXPECT_TRUE(j.add(cet));
  sameInstant.start = {2026, 10, 25, 1, 30, 0};
  sameInstant.utcOffsetMinutes = 60;  // the same instant as 02:30 CEST
  EXPECT_FALSE(j.add(sameInstant));
  ASSERT_EQ(j.entries().size(), 2u);
  EXPECT_EQ(j.entries()[0].utcOffsetMinutes, 120);  // the earlier instant first
}

TEST(Journal, WeeksRunMondayToSundayAndTheFourBeforeThisOne) {
  std::vector<JournalEntry> rows;
  auto at = [&](LocalTime t, int minutes) {
    JournalEntry e;
    e.start = t;
    e.utcOffsetMinutes = 60;
    e.creditedMinutes = minutes;
    rows.push_back(e);
  };
  at({2026, 3, 2, 8, 0, 0}, 10);   // Monday of this week
  at({2026, 3, 2, 1, 0, 0}, 7);    // after midnight: Sunday, the week before
  at({2026, 2, 23, 8, 0, 0}, 20);  // the week before
  at({2026, 2, 2, 8, 0, 0}, 30);   // four weeks before
  at({2026, 1, 26, 8, 0, 0}, 99);  // five weeks before: not shown
  at({2026, 3, 9, 8, 0, 0}, 99);   // next week: not yet
  // The result starts with the week of the given day and goes back one week per index. The session
  // of Monday at 01:00 lies before the day start of 180 minutes, so its 7 minutes join the 20 of
  // the week before and make 27. The two entries of 99 would stand out in the sums if a week too
  // many were counted.
  auto w = lv::app::weekMinutes(rows, {2026, 3, 5}, 180);
  EXPECT_EQ(w, (std::array<int, 5>{10, 27, 0, 0, 30}));
}

// ---- The journal in the settings file -----------------------------------------------------

TEST(JournalStore, AStoreFromBeforeTheJournalKeepsEveryValueAndGainsTheTablesWithItsFirstRow) {
  lvtest::TempStore db;
  sql(db.path(),
      "CREATE TABLE box_values (box TEXT NOT NULL, key TEXT NOT NULL, value,"
      " PRIMARY KEY (box, key)) WITHOUT ROWID;"
      "INSERT INTO box_values VALUES ('settings', 'gesamtMinuten', 777);"
      "INSERT INTO box_values VALUES ('settings', 'gong', '3');"
      "INSERT INTO box_values VALUES ('settings', 'tag', 12);");
  const std::string before = sqlText(db.path(), "SELECT * FROM box_values ORDER BY key");
  const char* journalTables = "SELECT name FROM sqlite_schema WHERE name LIKE 'journal%'";
  {
    lv::SqliteStore store(db.path());
    lv::app::JournalStore journal(store);
    EXPECT_TRUE(store.setAside().empty());
    EXPECT_EQ(std::get<double>(*store.box("settings").get("gesamtMinuten")), 777);
    // Looking writes nothing: no table, no transaction.
    const auto commits = store.commits();
    EXPECT_TRUE(journal.entries().empty());
    EXPECT_TRUE(journal.writable());
    EXPECT_FALSE(journal.newerVersion());
    EXPECT_EQ(store.commits(), commits);
    EXPECT_EQ(sqlText(db.path(), journalTables), "");
  }
  EXPECT_EQ(sqlText(db.path(), "SELECT * FROM box_values ORDER BY key"), before);
  // And the app starts on it as on any store of its own; its first session makes the tables.
  auto o = lvtest::defaultOptions();
  o.store = db.path();
  auto out = lvtest::runScript("start\nenter journal\nwait 1000\nstore\n", o);
  EXPECT_EQ(field(out.last("\"store\""), "gesamtMinuten"), "777");
  EXPECT_EQ(field(out.last("\"store\""), "tag"), "12");
  EXPECT_EQ(sqlText(db.path(), journalTables), "");
  lv::SqliteStore store(db.path());
  lv::app::JournalStore journal(store);
  ASSERT_TRUE(journal.add(tenMinutesOnTheFifth()));
  ASSERT_TRUE(journal.save());
  EXPECT_EQ(sqlText(db.path(), "SELECT version FROM journal_schema"), "1\n");
  EXPECT_EQ(sqlText(db.path(), "SELECT count(*) FROM journal_sessions"), "1\n");
}

TEST(JournalStore, ANewerJournalIsNeitherReadNorWrittenAndTheSettingsWorkAsUsual) {
  lvtest::TempStore db;
  db.seed({{"tagImMonat", 5.0},
           {"tag", 3.0},
           {"gesamtMinuten", 100.0},
           {"dauer", 1.0},
           {"einleitungen", 0.0}});
  // The tables are dropped first in case seeding has already made them. The ones put in their
  // place have version 2, other columns and an extra table and index.
  sql(db.path(),
      "DROP TABLE IF EXISTS journal_sessions; DROP TABLE IF EXISTS journal_schema;"
      "CREATE TABLE journal_schema (version INTEGER NOT NULL);"
      "INSERT INTO journal_schema VALUES (2);"
      "CREATE TABLE journal_sessions (id INTEGER PRIMARY KEY, started TEXT, seconds INTEGER,"
      " mood TEXT);"
      "INSERT INTO journal_sessions VALUES (1, '2026-03-01T07:00:00+01:00', 600, 'calm');"
      "CREATE TABLE journal_tags (session INTEGER, tag TEXT);"
      "CREATE INDEX journal_tags_by_session ON journal_tags (session);");
  // Lists the definitions of tables and indexes alike, so one that is added, dropped or altered
  // changes the text.
  const char* everything =
      "SELECT name, sql FROM sqlite_schema WHERE name LIKE 'journal%' ORDER BY name";
  const std::string schema = sqlText(db.path(), everything);
  const std::string rows = sqlText(db.path(), "SELECT * FROM journal_sessions");
  auto o = lvtest::defaultOptions();
  o.store = db.path();
  auto out = lvtest::runScript(std::string(kStart) + "wait 60000\nwait 2000\nstore\njournal\n", o);
  ASSERT_EQ(out.status, 0) << out.lines.back();
  // The session's minute still reaches the total, 100 to 101, although its row has nowhere to go.
  EXPECT_EQ(field(out.last("\"store\""), "gesamtMinuten"), "101");
  EXPECT_EQ(out.last("\"journal\""), "{\"journal\":\"newer\"}");
  EXPECT_TRUE(out.with("\"session\"").empty());
  EXPECT_EQ(sqlText(db.path(), everything), schema);
  EXPECT_EQ(sqlText(db.path(), "SELECT * FROM journal_sessions"), rows);
}

// The journal is read at its first use, not when the store opens: rows another process saved
// in between are there, and the store's own rows join them.
TEST(JournalStore, RowsSavedElsewhereBeforeTheFirstUseAreRead) {
  lvtest::TempStore db;
  db.seed({{"gesamtMinuten", 100.0}});
  lv::SqliteStore late(db.path());
  lv::app::JournalStore lateJournal(late);
  JournalEntry a = tenMinutesOnTheFifth();
  JournalEntry b = a;
  b.start.hour = 19;
  {
    lv::SqliteStore other(db.path());
    lv::app::JournalStore otherJournal(other);
    ASSERT_TRUE(otherJournal.add(a));
    ASSERT_TRUE(otherJournal.save());
  }
  ASSERT_EQ(lateJournal.entries().size(), 1u);
  EXPECT_EQ(lateJournal.entries()[0], a);
  ASSERT_TRUE(lateJournal.add(b));
  ASSERT_TRUE(lateJournal.save());
  EXPECT_EQ(lvtest::savedJournal(db.path()), (std::vector<JournalEntry>{a, b}));
}

TEST(JournalStore, RowsComeBackAsTheyWereWritten) {
  lvtest::TempStore db;
  JournalEntry e;
  e.start = {2026, 10, 25, 2, 30, 59};
  e.utcOffsetMinutes = -570;
  e.plannedMinutes = 120;
  e.creditedMinutes = 119;
  e.gongs = 120;
  e.gong = "8";
  e.music = "5";
  e.introduction = true;
  e.ending = "cancel";
  {
    lv::SqliteStore store(db.path());
    lv::app::JournalStore journal(store);
    ASSERT_TRUE(journal.add(e));
    EXPECT_FALSE(journal.add(e));
    EXPECT_TRUE(journal.save());
  }
  lv::SqliteStore again(db.path());
  lv::app::JournalStore againJournal(again);
  ASSERT_EQ(againJournal.entries().size(), 1u);
  EXPECT_EQ(againJournal.entries()[0], e);
  EXPECT_TRUE(againJournal.remove(e.startUtc()));
  EXPECT_TRUE(againJournal.save());
  EXPECT_TRUE(lvtest::savedJournal(db.path()).empty());
}

}  // namespace

namespace {

// The total and the session's row reach the file in one save or not at all: a save that
// fails keeps both in memory, and the next one that succeeds brings both.
TEST(JournalStore, TheRowAndTheTotalAreSavedTogetherOrNotAtAll) {
  lvtest::TempStore db;
  db.seed({{"gesamtMinuten", 100.0}});
  ::chmod(db.path().c_str(), 0444);
  std::unique_ptr<lv::SqliteStore> store;
  std::unique_ptr<lv::app::JournalStore> journal;
  JournalEntry e = tenMinutesOnTheFifth();
  {
    lvtest::WithoutPrivileges user;
    if (!user.active()) {
      ::chmod(db.path().c_str(), 0644);
      GTEST_SKIP() << "cannot act as an ordinary user";
    }
    store = std::make_unique<lv::SqliteStore>(db.path());
    journal = std::make_unique<lv::app::JournalStore>(*store);
    auto& box = store->box("settings");
    box.set("gesamtMinuten", 110.0);
    ASSERT_TRUE(journal->add(e));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(box.save());
    testing::internal::GetCapturedStderr();
  }
  EXPECT_EQ(db.saved().at("gesamtMinuten"), StoreValue(100.0));
  EXPECT_TRUE(lvtest::savedJournal(db.path()).empty());
  ::chmod(db.path().c_str(), 0644);
  EXPECT_TRUE(store->box("settings").save());
  EXPECT_EQ(db.saved().at("gesamtMinuten"), StoreValue(110.0));
  auto rows = lvtest::savedJournal(db.path());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], e);
}

}  // namespace

namespace {

const char* const kJournalTables =
    "SELECT name FROM sqlite_schema WHERE name LIKE 'journal%' ORDER BY name";

// A row whose key is not the instant of its own local time and offset was not written by this
// app: it is not shown (never wrong), and it stays in the file as it is.
TEST(JournalStore, ARowWhoseKeyIsNotItsOwnStartIsSkippedAndKept) {
  lvtest::TempStore db;
  JournalEntry a = tenMinutesOnTheFifth(), b = a, c = a;
  b.start.hour = 19;
  c.start.hour = 21;
  {
    lv::SqliteStore store(db.path());
    lv::app::JournalStore journal(store);
    ASSERT_TRUE(journal.add(a));
    ASSERT_TRUE(journal.add(b));
    ASSERT_TRUE(journal.save());
  }
  sql(db.path(),
      "UPDATE journal_sessions SET start_utc = start_utc + 60 WHERE start_local LIKE '%T19:%'");
  const std::string moved = sqlText(db.path(),
                                    "SELECT * FROM journal_sessions WHERE start_local"
                                    " LIKE '%T19:%'");
  lv::SqliteStore store(db.path());
  lv::app::JournalStore journal(store);
  EXPECT_EQ(journal.entries(), std::vector<JournalEntry>{a});
  ASSERT_TRUE(journal.add(c));
  ASSERT_TRUE(journal.save());
  EXPECT_EQ(sqlText(db.path(), "SELECT count(*) FROM journal_sessions"), "3\n");
  EXPECT_EQ(sqlText(db.path(), "SELECT * FROM journal_sessions WHERE start_local LIKE '%T19:%'"),
            moved);
}

// What is added and removed again before a save never reaches the file; a row removed and
// added anew in one save is the new one.
TEST(JournalStore, ARowAddedAndRemovedBeforeASaveNeverReachesTheFile) {
  lvtest::TempStore db;
  JournalEntry kept = tenMinutesOnTheFifth(), gone = kept, again = kept;
  gone.start.hour = 19;
  again.creditedMinutes = 7;
  lv::SqliteStore store(db.path());
  lv::app::JournalStore journal(store);
  ASSERT_TRUE(journal.add(kept));
  ASSERT_TRUE(journal.save());
  ASSERT_TRUE(journal.add(gone));
  EXPECT_TRUE(journal.remove(gone.startUtc()));
  ASSERT_TRUE(journal.remove(kept.startUtc()));
  ASSERT_TRUE(journal.add(again));
  EXPECT_EQ(journal.entries(), std::vector<JournalEntry>{again});
  ASSERT_TRUE(journal.save());
  EXPECT_EQ(lvtest::savedJournal(db.path()), std::vector<JournalEntry>{again});
}

// A row deleted, saved, then added again by hand is kept by every save after.
TEST(JournalStore, ARowDeletedAndAddedAgainStaysThroughLaterSaves) {
  lvtest::TempStore db;
  db.seed({{"gesamtMinuten", 100.0}});
  JournalEntry e = tenMinutesOnTheFifth();
  lv::SqliteStore store(db.path());
  lv::app::JournalStore journal(store);
  ASSERT_TRUE(journal.add(e));
  ASSERT_TRUE(journal.save());
  ASSERT_TRUE(journal.remove(e.startUtc()));
  ASSERT_TRUE(journal.save());
  EXPECT_TRUE(lvtest::savedJournal(db.path()).empty());
  ASSERT_TRUE(journal.add(e));
  ASSERT_TRUE(journal.save());
  const auto commits = store.commits();
  EXPECT_TRUE(journal.save());  // nothing left to write
  EXPECT_EQ(store.commits(), commits);
  store.box("settings").set("gesamtMinuten", 110.0);
  ASSERT_TRUE(journal.save());
  EXPECT_EQ(lvtest::savedJournal(db.path()), std::vector<JournalEntry>{e});
}

// The save that makes the journal's tables fails at its commit (a reader holds the file): the
// tables go with the rolled-back save, and the next save makes them again and keeps the row.
TEST(JournalStore, TablesOfASaveRolledBackAreMadeAgainByTheNext) {
  lvtest::TempStore db;
  db.seed({{"gesamtMinuten", 100.0}});
  lv::SqliteStore store(db.path(), {}, 10);
  lv::app::JournalStore journal(store);
  JournalEntry e = tenMinutesOnTheFifth();
  ASSERT_TRUE(journal.add(e));
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open(db.path().c_str(), &reader), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT * FROM box_values", nullptr, nullptr, nullptr),
            SQLITE_OK);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(journal.save());
  testing::internal::GetCapturedStderr();
  sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(reader);
  EXPECT_EQ(sqlText(db.path(), kJournalTables), "");
  EXPECT_TRUE(journal.save());
  EXPECT_EQ(lvtest::savedJournal(db.path()), std::vector<JournalEntry>{e});
}

// Another program dropped the journal's sessions table while the app ran: the journal is no
// longer one this version wrote, so the next save leaves it alone and still saves the settings.
TEST(JournalStore, AJournalThatLostItsTableMeanwhileIsLeftAloneAndTheSettingsAreSaved) {
  lvtest::TempStore db;
  db.seed({{"gesamtMinuten", 100.0}});
  JournalEntry a = tenMinutesOnTheFifth(), b = a;
  b.start.hour = 19;
  lv::SqliteStore store(db.path());
  lv::app::JournalStore journal(store);
  ASSERT_TRUE(journal.add(a));
  ASSERT_TRUE(journal.save());
  sql(db.path(), "DROP TABLE journal_sessions");
  const std::string tables = sqlText(db.path(), kJournalTables);
  ASSERT_TRUE(journal.add(b));
  store.box("settings").set("gesamtMinuten", 110.0);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(journal.save());
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(db.saved().at("gesamtMinuten"), StoreValue(110.0));
  EXPECT_EQ(sqlText(db.path(), kJournalTables), tables);
}

// Rows recorded while the file was locked at start-up, found then to hold a newer version's
// journal: that journal is left exactly as it is, and the settings are saved as usual.
TEST(JournalStore, RowsAddedWhileTheFileWasLockedNeverGoIntoANewerJournal) {
  lvtest::TempStore db;
  db.seed({{"gesamtMinuten", 100.0}});
  JournalEntry a = tenMinutesOnTheFifth(), b = a;
  b.start.hour = 19;
  {
    lv::SqliteStore store(db.path());
    lv::app::JournalStore journal(store);
    ASSERT_TRUE(journal.add(a));
    ASSERT_TRUE(journal.save());
  }
  // A newer app's journal in the very same layout, only its version moved on.
  sql(db.path(), "UPDATE journal_schema SET version = 2");
  const std::string rows = sqlText(db.path(), "SELECT * FROM journal_sessions");
  lvtest::Lock lock(db.path());
  testing::internal::CaptureStderr();
  lv::SqliteStore store(db.path(), {}, 10);
  lv::app::JournalStore journal(store);
  ASSERT_TRUE(store.unread());
  EXPECT_TRUE(journal.add(b));  // not known yet to be a newer journal
  store.box("settings").add("gesamtMinuten", 10, 0, 2147483647);
  lock.release();
  EXPECT_TRUE(journal.save());
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(journal.newerVersion());
  EXPECT_EQ(db.saved().at("gesamtMinuten"), StoreValue(110.0));
  EXPECT_EQ(sqlText(db.path(), "SELECT * FROM journal_sessions"), rows);
  EXPECT_EQ(sqlText(db.path(), "SELECT version FROM journal_schema"), "2\n");
}

}  // namespace
