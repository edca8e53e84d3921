// The journal screens as a user sees them, in three languages, and their files: export, import
// of what was exported (every row as it was, nothing twice), refusal of anything the import's
// rules exclude, and the reminder a calendar reads.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <fstream>

#include "app/journal/journalfiles.h"
#include "app/journal/journalstore.h"
#include "platform/sqlite/sqlite_store.h"
#include "scenario_support.h"

namespace {

using lv::app::JournalEntry;
using lvtest::field;
using lvtest::Output;

JournalEntry row(lv::LocalTime t, int offset, int minutes, const char* ending = "end") {
  JournalEntry e;
  e.start = t;
  e.utcOffsetMinutes = offset;
  e.plannedMinutes = minutes;
  e.creditedMinutes = minutes;
  e.gongs = 1;
  e.gong = "2";
  e.ending = ending;
  return e;
}

// Three sessions in March (one after midnight, counted for the evening before) and one in
// February; the clock stands at 2026-03-05 08:00 (+01:00).
void seedJournal(const lvtest::TempStore& db) {
  db.seed({{"tagImMonat", 5.0}, {"tag", 3.0}, {"gesamtMinuten", 100.0}});
  lv::SqliteStore store(db.path());
  lv::app::JournalStore journal(store);
  journal.add(row({2026, 3, 3, 7, 0, 0}, 60, 10));
  journal.add(row({2026, 3, 3, 19, 0, 0}, 60, 20, "cancel"));
  journal.add(row({2026, 3, 5, 0, 30, 0}, 60, 5));
  journal.add(row({2026, 2, 10, 21, 15, 0}, 60, 25));
  EXPECT_TRUE(journal.save());
}

constexpr const char* kToJournal = "start\nenter statistik\nwait 600\ntap Journal\nwait 600\n";

Output run(const lvtest::TempStore& db, const std::string& script, const char* locale = "de_DE") {
  auto o = lvtest::defaultOptions();
  o.store = db.path();
  o.locale = locale;
  return lvtest::runScript(script, o);
}

std::string sqlText(const std::string& path, const char* query) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, query, -1, &s, nullptr);
    while (s && sqlite3_step(s) == SQLITE_ROW) {
      auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      out += std::string(t ? t : "NULL") + "\n";
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return out;
}

void sql(const std::string& path, const char* statements) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK) << statements;
  sqlite3_close(db);
}

// The text elements of a shown screen whose text is exactly this.
std::vector<std::string> shown(const Output& out, const std::string& text) {
  return out.with("\"text\":\"" + text + "\"");
}

std::string tempFile(const lvtest::TempStore& db, const std::string& name,
                     const std::string& text) {
  const std::string path = (db.dir() / name).string();
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string exported(const Output& out, const std::string& name) {
  for (const auto& l : out.with("\"document\":\"" + name + "\"")) {
    // The text as printed, unescaped enough for the files' own characters.
    std::string t = l.substr(l.find("\"text\":\"") + 8);
    t.pop_back();
    t.pop_back();
    std::string o;
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i] == '\\' && i + 1 < t.size()) {
        const char e = t[++i];
        o += e == 'n' ? '\n' : e == 'r' ? '\r' : e;
      } else {
        o += t[i];
      }
    }
    return o;
  }
  return "";
}

// ---- The month --------------------------------------------------------------------------

struct LanguageCase {
  const char* locale;
  const char* button;
  const char* march;
  const char* marchLine;
  const char* weekLine;
  const char* weeksBefore;
  const char* tuesday;
  const char* afterMidnight;  // the session of 5 March 00:30, listed under 4 March
  const char* february;
  const char* februaryLine;
  const char* april;
  const char* aprilLine;
};

const LanguageCase languageCases[] = {
    {"de_DE", "Journal", "März 2026", "2 Tage in diesem Monat, 35 Min.", "Diese Woche: 35 Min.",
     "Die vier Wochen davor: 0 · 0 · 25 · 0 Min.", "Di", "Do 5. · 00:30 · 5 Min.", "Februar 2026",
     "1 Tag in diesem Monat, 25 Min.", "April 2026", "Noch keine Sitzung in diesem Monat."},
    {"en_US", "Journal", "March 2026", "2 days this month, 35 min", "This week: 35 min",
     "The four weeks before: 0 · 0 · 25 · 0 min", "Tue", "Thu 5 · 00:30 · 5 min", "February 2026",
     "1 day this month, 25 min", "April 2026", "No session yet this month."},
    {"es_ES", "Diario", "Marzo 2026", "2 días este mes, 35 min", "Esta semana: 35 min",
     "Las cuatro semanas anteriores: 0 · 0 · 25 · 0 min", "mar", "jue 5 · 00:30 · 5 min",
     "Febrero 2026", "1 día este mes, 25 min", "Abril 2026", "No hay sesiones este mes."},
};

std::ostream& operator<<(std::ostream& o, const LanguageCase& c) { return o << c.locale; }

class JournalScreen : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(JournalScreen, MarksDaysByTheirMinutesAndTurnsMonthsByArrowsAndSwipes) {
  const LanguageCase& c = GetParam();
  lvtest::TempStore db;
  seedJournal(db);
  auto out = run(db,
                 "start\nenter statistik\nwait 600\ntap " + std::string(c.button) +
                     "\nwait 600\nshow\ntap <#2\nwait 10\nshow\n" +
                     "down 250 200\nmove 150 200\nup 100 200\nwait 10\n"
                     "down 250 200\nmove 150 200\nup 100 200\nwait 10\nshow\nback\nwait 10\n"
                     "screen\n",
                 c.locale);
  ASSERT_EQ(out.status, 0) << out.lines.back();
  // March: the 3rd holds 30 minutes, the 4th the session begun after midnight.
  auto marks30 = shown(out, "30'"), marks5 = shown(out, "5'");
  ASSERT_EQ(marks30.size(), 1u);
  ASSERT_EQ(marks5.size(), 1u);
  // 2026-03-01 is a Sunday: the 3rd is Tuesday of the second row, under the Tuesday column's
  // name, and the 4th beside it.
  auto tuesday = shown(out, c.tuesday);
  ASSERT_FALSE(tuesday.empty());
  EXPECT_EQ(field(marks30[0], "x"), field(tuesday[0], "x"));
  EXPECT_GT(std::stof(field(marks5[0], "x")), std::stof(field(marks30[0], "x")));
  EXPECT_EQ(field(marks30[0], "y"), field(marks5[0], "y"));
  EXPECT_EQ(shown(out, c.march).size(), 1u);
  EXPECT_EQ(shown(out, c.marchLine).size(), 1u);
  EXPECT_EQ(shown(out, c.weekLine).size(), 3u);  // the weeks stay on every month shown
  EXPECT_EQ(shown(out, c.weeksBefore).size(), 3u);
  // A session after midnight is listed under the day it counts for, with its own date.
  EXPECT_EQ(out.with("\"label\":\"" + std::string(c.afterMidnight) + "\"").size(), 1u);
  // February through the arrow, April by swiping twice.
  EXPECT_EQ(shown(out, c.february).size(), 1u);
  EXPECT_EQ(shown(out, c.februaryLine).size(), 1u);
  EXPECT_EQ(shown(out, "25'").size(), 1u);
  EXPECT_EQ(shown(out, c.april).size(), 1u);
  EXPECT_EQ(shown(out, c.aprilLine).size(), 1u);
  EXPECT_EQ(out.last("\"screen\""), "{\"screen\":\"statistik\"}");
  // No streak anywhere: only the gentle count.
  for (const auto& l : out.lines) EXPECT_EQ(l.find("Streak"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Journal, JournalScreen, ::testing::ValuesIn(languageCases),
                         [](const auto& info) { return std::string(info.param.locale); });

TEST(JournalScreen, ASessionListedUnderTheMonthBeforeShowsItsMonth) {
  lvtest::TempStore db;
  db.seed({{"tagImMonat", 5.0}, {"tag", 3.0}});
  {
    lv::SqliteStore store(db.path());
    lv::app::JournalStore journal(store);
    // 1 March 02:30, before the day start: February's last practice day.
    journal.add(row({2026, 3, 1, 2, 30, 0}, 60, 15));
    ASSERT_TRUE(journal.save());
  }
  for (auto [locale, line] : {std::pair{"de_DE", "So 1.3. · 02:30 · 15 Min."},
                              {"en_US", "Sun Mar 1 · 02:30 · 15 min"},
                              {"es_ES", "dom 1/3 · 02:30 · 15 min"}}) {
    auto out = run(db, "start\nenter journal\nwait 600\ntap <#2\nwait 10\nsemantics\n", locale);
    ASSERT_EQ(out.status, 0) << out.lines.back();
    EXPECT_EQ(out.with("\"label\":\"" + std::string(line) + "\"").size(), 1u) << locale;
  }
}

// ---- Export and import ------------------------------------------------------------------

TEST(JournalFiles, ExportThenImportKeepsEveryRowAndImportingTwiceAddsNothing) {
  lvtest::TempStore from, to;
  seedJournal(from);
  auto first = run(from, std::string(kToJournal) +
                             "tap Exportieren\nwait 10\nshow\ndocument lumivara-journal.csv\n"
                             "document lumivara-backup.json\njournal\n");
  ASSERT_EQ(first.status, 0) << first.lines.back();
  const std::string csv = exported(first, "lumivara-journal.csv");
  const std::string json = exported(first, "lumivara-backup.json");
  ASSERT_EQ(csv.rfind(std::string(lv::app::kCsvHeader) + "\r\n2026-02-10T21:15:00+01:00,", 0), 0u);
  EXPECT_NE(csv.find("2026-03-05T00:30:00+01:00,5,5,1,2,,false,end\r\n"), std::string::npos);
  EXPECT_EQ(shown(first,
                  "Gespeichert: documents/lumivara-journal.csv, "
                  "documents/lumivara-backup.json")
                .size(),
            1u);

  // A new phone: the CSV, then the same again, then the backup.
  to.seed({{"tagImMonat", 5.0}, {"tag", 1.0}, {"gesamtMinuten", 0.0}});
  const std::string csvPath = tempFile(to, "j.csv", csv);
  const std::string jsonPath = tempFile(to, "b.json", json);
  auto second = run(to, std::string(kToJournal) + "offer " + csvPath +
                            "\ntap Importieren\nwait 10\nshow\njournal\noffer " + csvPath +
                            "\ntap Importieren\nwait 10\nshow\noffer " + jsonPath +
                            "\ntap Importieren\nwait 10\nshow\njournal\nstore\n"
                            "tap Exportieren\nwait 10\ndocument lumivara-journal.csv\n"
                            "document lumivara-backup.json\n");
  ASSERT_EQ(second.status, 0) << second.lines.back();
  EXPECT_EQ(shown(second, "Importiert: 4 neue Sitzungen").size(), 1u);
  EXPECT_EQ(shown(second, "Importiert: 0 neue Sitzungen").size(), 2u);
  auto before = first.with("\"session\""), after = second.with("\"session\"");
  ASSERT_EQ(before.size(), 4u);
  ASSERT_EQ(after.size(), 8u);  // printed twice, the same four
  EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + 4), before);
  EXPECT_EQ(std::vector<std::string>(after.begin() + 4, after.end()), before);
  EXPECT_EQ(exported(second, "lumivara-journal.csv"), csv);
  // The backup brought the settings; the total came with it, as it cannot fall.
  EXPECT_EQ(field(second.last("\"store\""), "gesamtMinuten"), "100");
  EXPECT_EQ(field(second.last("\"store\""), "tag"), "3");
  // The new phone's backup holds the same sessions, line for line.
  const std::string again = exported(second, "lumivara-backup.json");
  EXPECT_EQ(again.substr(again.find("\"sessions\"")), json.substr(json.find("\"sessions\"")));
}

TEST(JournalFiles, OneSessionIsOneInEveryLanguage) {
  lvtest::TempStore db;
  db.seed({{"tagImMonat", 5.0}, {"tag", 3.0}});
  const std::string path = tempFile(
      db, "one.csv",
      std::string(lv::app::kCsvHeader) + "\r\n2026-03-01T07:00:00+01:00,10,10,1,1,,false,end\r\n");
  for (auto [locale, button, line] :
       {std::tuple{"de_DE", "Importieren", "Importiert: 1 neue Sitzung"},
        {"en_US", "Import", "Imported: 1 new session"},
        {"es_ES", "Importar", "Importada: 1 sesión nueva"}}) {
    lvtest::TempStore fresh;
    fresh.seed({{"tagImMonat", 5.0}});
    auto out = run(
        fresh,
        "start\nenter journal\nwait 600\noffer " + path + "\ntap " + button + "\nwait 10\nshow\n",
        locale);
    ASSERT_EQ(out.status, 0) << out.lines.back();
    EXPECT_EQ(shown(out, line).size(), 1u) << locale;
  }
}

TEST(JournalFiles, ACancelledPickerSaysNothingAndAnUnreadableFileSaysSo) {
  lvtest::TempStore db;
  seedJournal(db);
  auto out = run(db, std::string(kToJournal) +
                         "show\ntap Importieren\nwait 10\nshow\noffer unreadable\n"
                         "tap Importieren\nwait 10\nshow\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  const auto count = [&out](const std::string& kind) { return out.with(kind).size(); };
  // The first two listings are alike: cancelling changed nothing shown.
  std::vector<std::string> listings[3];
  int n = -1;
  for (const auto& l : out.lines) {
    if (l.find("\"text\":\"Journal\"") != std::string::npos) ++n;
    if (n >= 0 && n < 3) listings[n].push_back(l);
  }
  EXPECT_EQ(listings[0], listings[1]);
  EXPECT_EQ(shown(out, "Die Datei konnte nicht gelesen werden; nichts wurde geändert.").size(), 1u);
  EXPECT_EQ(count("Keine Datei"), 0u);
}

struct RuleCase {
  const char* name;
  std::string text;
  // What the screen says: the damaged-file line unless another is named.
  const char* says = "Die Datei ist beschädigt oder keine Lumivara-Datei; nichts wurde geändert.";
  // What is done to the settings file before, when the journal there is the case.
  const char* journalChange = nullptr;
};

std::ostream& operator<<(std::ostream& o, const RuleCase& c) { return o << c.name; }

const std::string kHeader = std::string(lv::app::kCsvHeader) + "\r\n";
const std::string kGood = "2026-03-01T07:00:00+01:00,10,10,1,1,,false,end\r\n";
std::string backup(const std::string& settings, const std::string& sessions = "",
                   const std::string& extra = "") {
  return "{\"format\":\"lumivara-backup\",\"version\":1,\"settings\":{" + settings +
         "},\"journalSettings\":{\"dayStart\":180,\"reminder\":420}" + extra + ",\"sessions\":[" +
         sessions + "]}";
}
std::string session(const std::string& start, const std::string& minutes = "10",
                    const std::string& extra = "") {
  return "{\"start\":\"" + start + "\",\"planned\":" + minutes + ",\"credited\":" + minutes +
         ",\"gongs\":1,\"gong\":\"1\",\"music\":\"\",\"introduction\":false,\"ending\":\"end\"" +
         extra + "}";
}
std::string nested(std::size_t depth) {
  return backup("", std::string(depth, '[') + std::string(depth, ']'));
}

// Every rule of the import, each broken once; the store holds the seeded journal, and the
// clock stands at 2026-03-05 08:00 +01:00.
const RuleCase ruleCases[] = {
    // The CSV's shape.
    {"CsvWrongHeader", "start,minutes\r\n" + kGood},
    {"CsvHeaderWithATail", kHeader.substr(0, kHeader.size() - 2) + "XYZ\r\n" + kGood},
    {"CsvHeaderInAnotherOrder",
     "start,credited_minutes,planned_minutes,gongs,gong,music,introduction,ending\r\n" + kGood},
    {"CsvRowWithANinthField", kHeader + "2026-03-01T07:00:00+01:00,10,10,1,1,,false,end,x\r\n"},
    {"CsvBareCarriageReturn", kHeader + "2026-03-01T07:00:00+01:00,10,10,1,1,,false,end\r"},
    {"CsvGarbageAfterAGoodRow", kHeader + kGood + std::string(4096, 'x')},
    {"CsvUtf16", std::string("\xFF\xFE") + "s\0t\0a\0r\0t\0"},
    {"CsvNulInAField",
     kHeader + std::string("2026-03-01T07:00:00+01:00,10,10,1,1\0,,false,end\r\n", 48)},
    {"CsvSpreadsheetFormula", kHeader + "2026-03-01T07:00:00+01:00,10,10,1,=1+1,,false,end\r\n"},
    // Numbers as the app writes them: digits, no sign, no leading zero.
    {"CsvSignedMinutes", kHeader + "2026-03-02T07:00:00+01:00,+5,5,1,1,,false,end\r\n"},
    {"CsvMinutesWithALeadingZero", kHeader + "2026-03-02T07:00:00+01:00,010,10,1,1,,false,end\r\n"},
    {"CsvMinutesWithABlank", kHeader + "2026-03-02T07:00:00+01:00,5, 5,1,1,,false,end\r\n"},
    {"CsvMinutesInWords", kHeader + "2026-03-02T07:00:00+01:00,10,ten,1,1,,false,end\r\n"},
    // Times that exist, offsets the world has.
    {"CsvSignedHour", kHeader + "2026-03-02T-7:00:00+01:00,5,5,1,1,,false,end\r\n"},
    {"CsvImpossibleDate", kHeader + "2026-02-30T07:00:00+01:00,5,5,1,1,,false,end\r\n"},
    {"CsvOffsetOfFourteenAndAHalfHours",
     kHeader + "2026-03-02T07:00:00+14:30,5,5,1,1,,false,end\r\n"},
    {"CsvOffsetOfFifteenHours", kHeader + "2026-03-02T07:00:00-15:00,5,5,1,1,,false,end\r\n"},
    // Sessions as the app records them.
    {"CsvNegativeDuration", kHeader + "2026-03-02T07:00:00+01:00,10,-5,1,1,,false,end\r\n"},
    {"CsvAbsurdDuration", kHeader + "2026-03-02T07:00:00+01:00,5000,5000,1,1,,false,end\r\n"},
    {"CsvCreditedBeyondPlanned", kHeader + "2026-03-02T07:00:00+01:00,5,9,1,1,,false,end\r\n"},
    {"CsvNoSuchGong", kHeader + "2026-03-02T07:00:00+01:00,5,5,1,9,,false,end\r\n"},
    {"CsvNoSuchEnding", kHeader + "2026-03-02T07:00:00+01:00,5,5,1,1,,false,ended\r\n"},
    {"CsvStartInTheFuture", kHeader + kGood + "2027-03-02T07:00:00+01:00,10,10,1,1,,false,end\r\n"},
    {"CsvEndsFiveMinutesAhead", kHeader + "2026-03-05T07:50:00+01:00,15,15,1,1,,false,end\r\n"},
    {"CsvTwoDifferentSessionsAtOneInstant",
     kHeader + kGood + "2026-03-01T06:00:00+00:00,12,12,1,1,,false,end\r\n"},
    {"TenMegabytesOfGarbage", std::string(10 * 1024 * 1024, '\x9c'),
     "Die Datei ist größer als 8 MB; nichts wurde geändert."},
    // The backup's shape.
    {"JsonOfAnotherFormat", "{\"format\":\"other\",\"version\":1,\"settings\":{},\"sessions\":[]}"},
    {"JsonCutShort", backup("").substr(0, 60)},
    {"JsonNewerVersion",
     "{\"format\":\"lumivara-backup\",\"version\":2,\"settings\":{},\"sessions\":[]}",
     "Eine neuere Version der App hat diese Sicherung geschrieben; nichts wurde geändert."},
    {"JsonUnknownMember", backup("", "", ",\"comment\":\"hello\"")},
    {"JsonMemberTwice", backup("", session("2026-03-01T07:00:00+01:00"), ",\"sessions\":[5]")},
    {"JsonSettingTwice", backup("\"tag\":4,\"tag\":5")},
    {"JsonUnknownSetting", backup("\"password\":\"x\"")},
    {"JsonSessionWithANinthMember",
     backup("", session("2026-03-01T07:00:00+01:00", "10", ",\"mood\":\"calm\""))},
    {"JsonSessionMemberTwice",
     backup("", session("2026-03-01T07:00:00+01:00", "10", ",\"gongs\":2"))},
    {"JsonNestedDeep", nested(100000)},
    // The backup's values.
    {"JsonGongOutOfRange", backup("\"gong\":12")},
    {"JsonDayOfTheCourseBeyondAnInt", backup("\"tag\":3000000000")},
    {"JsonSignedNumber", backup("", session("2026-03-01T07:00:00+01:00", "+10"))},
    {"JsonNumberWithALeadingZero", backup("", session("2026-03-01T07:00:00+01:00", "010"))},
    {"JsonFractionOfAMinute", backup("", session("2026-03-01T07:00:00+01:00", "10.5"))},
    {"JsonSignedText", backup("\"tag\":\"+3\"")},
    {"JsonTextWithALeadingZero", backup("\"tag\":\"03\"")},
    {"JsonNoEscape", backup("\"gong\":\"\\u+031\"")},
    {"JsonHalfASurrogatePair", backup("", session("2026-03-01T07:00:00+01:00\\ud800"))},
    {"JsonNotUtf8", backup("", session("2026-03-01T07:00:00+01:00\xC3"))},
    {"JsonSessionEndsAhead", backup("", session("2026-03-05T07:50:00+01:00", "15"))},
    {"JsonTwoDifferentSessionsAtOneInstant", backup("", session("2026-03-01T07:00:00+01:00") + "," +
                                                            session("2026-03-01T06:00:00Z", "12"))},
    // A good backup into a journal this version cannot write: refused whole, settings too.
    {"IntoAJournalOfAForeignLayout",
     backup("\"gesamtMinuten\":500,\"tag\":9,\"dauer\":20,\"gong\":4",
            session("2026-03-01T07:00:00+01:00")),
     "Dieses Journal hat eine Form, die die App nicht kennt; nichts wurde importiert.",
     "ALTER TABLE journal_sessions ADD COLUMN mood TEXT"},
    {"IntoAJournalOfANewerVersion",
     backup("\"gesamtMinuten\":500,\"tag\":9,\"dauer\":20,\"gong\":4",
            session("2026-03-01T07:00:00+01:00")),
     "Eine neuere Version der App hat dieses Journal geschrieben; nichts wurde importiert.",
     "UPDATE journal_schema SET version = 2"},
};

class ImportRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ImportRule, RefusesTheWholeFileThroughTheScreenAndChangesNothing) {
  const RuleCase& c = GetParam();
  lvtest::TempStore db;
  seedJournal(db);
  if (c.journalChange) sql(db.path(), c.journalChange);
  const std::string path = tempFile(db, "in.txt", c.text);
  const std::string sessionsBefore = sqlText(db.path(), "SELECT * FROM journal_sessions");
  auto out = run(db, std::string(kToJournal) + "store\noffer " + path +
                         "\ntap Importieren\nwait 10\nshow\nquit\nstore\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  EXPECT_EQ(shown(out, c.says).size(), 1u);
  // The file as it was, even after an orderly end that saves whatever is in memory.
  auto stores = out.with("\"store\"");
  ASSERT_EQ(stores.size(), 2u);
  EXPECT_EQ(stores[0], stores[1]);
  EXPECT_EQ(field(stores[1], "gesamtMinuten"), "100");
  EXPECT_EQ(sqlText(db.path(), "SELECT * FROM journal_sessions"), sessionsBefore);
  EXPECT_EQ(sqlText(db.path(), "SELECT count(*) FROM journal_sessions"), "4\n");
}

INSTANTIATE_TEST_SUITE_P(Journal, ImportRule, ::testing::ValuesIn(ruleCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct AcceptedCase {
  const char* name;
  std::string text;
  int added;
};

std::ostream& operator<<(std::ostream& o, const AcceptedCase& c) { return o << c.name; }

// What the rules allow at their edges.
const AcceptedCase acceptedCases[] = {
    {"CsvOffsetsAtTheWorldsEdges",
     kHeader + "2026-03-01T07:00:00+14:00,10,10,1,1,,false,end\r\n"
               "2026-03-01T07:00:00-12:00,10,10,1,1,,false,end\r\n",
     2},
    {"CsvWithAByteOrderMark", "\xEF\xBB\xBF" + kHeader + kGood, 1},
    {"CsvWithLineFeedsOnly",
     std::string(lv::app::kCsvHeader) + "\n" + "2026-03-01T07:00:00+01:00,10,10,1,1,,false,end\n",
     1},
    {"CsvTheSameSessionTwice", kHeader + kGood + kGood, 1},
    {"CsvSessionEndingNowWithItsCreditRounded",
     kHeader + "2026-03-05T07:58:30+01:00,2,2,0,1,,false,cancel\r\n", 1},
    {"JsonSettingsAsTheirDigits", backup("\"tag\":\"7\",\"gong\":\"3\""), 0},
    {"JsonTheSameSessionTwice",
     backup("", session("2026-03-01T07:00:00+01:00") + "," + session("2026-03-01T07:00:00+01:00")),
     1},
};

class ImportEdge : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(ImportEdge, IsTaken) {
  const AcceptedCase& c = GetParam();
  lvtest::TempStore db;
  seedJournal(db);
  const std::string path = tempFile(db, "in.txt", c.text);
  auto out = run(db, std::string(kToJournal) + "offer " + path +
                         "\ntap Importieren\nwait 10\nshow\nkill\njournal\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  EXPECT_EQ(out.with("\"text\":\"Importiert: " + std::to_string(c.added)).size(), 1u);
  EXPECT_EQ(out.with("\"session\"").size(), 4u + static_cast<std::size_t>(c.added));
}

INSTANTIATE_TEST_SUITE_P(Journal, ImportEdge, ::testing::ValuesIn(acceptedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JournalFiles, ABackupsSettingsAreReadAsStartUpReadsThemAndTheTotalOnlyGrows) {
  lvtest::TempStore db;
  seedJournal(db);
  // The archive bound beyond the German lessons is brought to their count, as start-up would;
  // the day of the month is this device's; a lower total leaves the total as it is.
  const std::string path =
      tempFile(db, "b.json",
               backup("\"gesamtMinuten\":\"0000000250\",\"tag\":\"7\",\"maxArchiv\":500,"
                      "\"tagImMonat\":9,\"gamma\":0.25"));
  const std::string lower = tempFile(db, "c.json", backup("\"gesamtMinuten\":40"));
  auto out = run(db, std::string(kToJournal) + "offer " + path +
                         "\ntap Importieren\nwait 10\nshow\nstore\nstate\noffer " + lower +
                         "\ntap Importieren\nwait 10\nstore\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  // Ten digits with leading zeros are no number as the app writes it: refused whole.
  EXPECT_EQ(shown(out, "Die Datei ist beschädigt oder keine Lumivara-Datei; nichts wurde geändert.")
                .size(),
            1u);
  const std::string good =
      tempFile(db, "d.json",
               backup("\"gesamtMinuten\":250,\"tag\":\"7\",\"maxArchiv\":500,\"tagImMonat\":9,"
                      "\"gamma\":0.25"));
  out = run(db, std::string(kToJournal) + "offer " + good +
                    "\ntap Importieren\nwait 10\nstore\nstate\noffer " + lower +
                    "\ntap Importieren\nwait 10\nstore\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  auto stores = out.with("\"store\"");
  ASSERT_EQ(stores.size(), 2u);
  EXPECT_EQ(field(stores[0], "gesamtMinuten"), "250");
  EXPECT_EQ(field(stores[0], "tag"), "\"7\"");
  EXPECT_EQ(field(stores[0], "maxArchiv"), "64");
  EXPECT_EQ(field(stores[0], "tagImMonat"), "5");
  EXPECT_EQ(field(stores[0], "gamma"), "0.25");
  EXPECT_EQ(field(out.last("\"state\""), "maxArchiv"), "64");
  EXPECT_EQ(field(out.last("\"state\""), "mediTag"), "7");
  EXPECT_EQ(field(stores[1], "gesamtMinuten"), "250");
}

// The import's save fails between its steps (the settings written, the journal's rows
// refused by the file): nothing of it reaches the file, nothing stays in memory to be saved
// later, and the screen says so.
TEST(JournalFiles, AnImportWhoseSaveFailsChangesNothingAndSaysSo) {
  lvtest::TempStore db;
  seedJournal(db);
  // The journal's table made again with a constraint the app never writes, which refuses a
  // session of 12 minutes: the app reads and writes it as its own.
  sql(db.path(),
      "ALTER TABLE journal_sessions RENAME TO journal_old;"
      "CREATE TABLE journal_sessions ("
      " start_utc INTEGER PRIMARY KEY, start_local TEXT NOT NULL, utc_offset INTEGER NOT NULL,"
      " planned INTEGER NOT NULL CHECK (planned <> 12), credited INTEGER NOT NULL,"
      " gongs INTEGER NOT NULL, gong TEXT NOT NULL, music TEXT NOT NULL,"
      " introduction INTEGER NOT NULL, ending TEXT NOT NULL);"
      "INSERT INTO journal_sessions SELECT * FROM journal_old; DROP TABLE journal_old;");
  const std::string path = tempFile(db, "b.json",
                                    backup("\"gesamtMinuten\":500,\"tag\":9,\"dauer\":20",
                                           session("2026-03-01T07:00:00+01:00", "11") + "," +
                                               session("2026-03-02T07:00:00+01:00", "12")));
  auto out = run(db, std::string(kToJournal) + "store\nstate\noffer " + path +
                         "\ntap Importieren\nwait 10\nshow\nstate\nquit\nstore\njournal\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  EXPECT_EQ(shown(out, "Der Import konnte nicht gespeichert werden; nichts wurde geändert.").size(),
            1u);
  auto stores = out.with("\"store\""), states = out.with("\"state\"");
  ASSERT_EQ(stores.size(), 2u);
  EXPECT_EQ(stores[0], stores[1]);
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0], states[1]);
  EXPECT_EQ(out.with("\"session\"").size(), 4u);
}

TEST(JournalFiles, AnIsoTimeIsDigitsWhereTheFormatHasThemAndAnOffsetThatOfAPlace) {
  struct Case {
    const char* text;
    bool ok;
    lv::LocalTime t;
    int offset;
  };
  const Case cases[] = {
      {"2026-03-05T08:00:00+01:00", true, {2026, 3, 5, 8, 0, 0}, 60},
      {"2026-03-05T23:59:59-03:30", true, {2026, 3, 5, 23, 59, 59}, -210},
      {"2024-02-29T00:00:09Z", true, {2024, 2, 29, 0, 0, 9}, 0},
      {"2026-03-05T08:00:00+14:00", true, {2026, 3, 5, 8, 0, 0}, 840},
      {"2026-03-05T08:00:00-14:00", true, {2026, 3, 5, 8, 0, 0}, -840},
      {"2026-03-05T08:00:00+14:01", false, {}, 0},
      {"2026-03-05T08:00:00+14:59", false, {}, 0},
      {"2026-03-05T08:00:00+15:00", false, {}, 0},
      {"2026-03-05T08:00:00+05:60", false, {}, 0},
      {"2026-03-05T08:00:00+-1:00", false, {}, 0},
      {"2026-03-05T08:00:00++1:00", false, {}, 0},
      {"2026-03-05T 8:00:00Z", false, {}, 0},
      {"2026-03-05T+8:00:00Z", false, {}, 0},
      {"+026-03-05T08:00:00Z", false, {}, 0},
      {"2026-3-05T08:00:00Z", false, {}, 0},
      {"2026-03-05T08:00:0xZ", false, {}, 0},
      {"2025-02-29T08:00:00Z", false, {}, 0},
      {"2100-02-29T08:00:00Z", false, {}, 0},
      {"2000-02-29T08:00:00Z", true, {2000, 2, 29, 8, 0, 0}, 0},
      {"2026-03-05T24:00:00Z", false, {}, 0},
      {"2026-03-05T08:00:00", false, {}, 0},
  };
  for (const Case& c : cases) {
    lv::LocalTime t;
    int offset = 0;
    EXPECT_EQ(lv::app::parseIsoTime(c.text, t, offset), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(std::vector<int>({t.year, t.month, t.day, t.hour, t.minute, t.second}),
              std::vector<int>({c.t.year, c.t.month, c.t.day, c.t.hour, c.t.minute, c.t.second}))
        << c.text;
    EXPECT_EQ(offset, c.offset) << c.text;
  }
}

// ---- The reminder -----------------------------------------------------------------------

// Two exports of the reminder, the second at another time, as a calendar reads them
// (python3-icalendar): one daily event each, free time, stamped in UTC, one identity.
TEST(JournalReminder, TwoExportsAreOneEventACalendarReplaces) {
  lvtest::TempStore db;
  seedJournal(db);
  auto out = run(db, std::string(kToJournal) +
                         "tap Einstellungen\nwait 600\ntap Kalenderdatei speichern\nwait 10\n"
                         "show\ndocument lumivara-reminder.ics\nact increment #erinnerung\n"
                         "wait 61000\ntap Kalenderdatei speichern\nwait 10\n"
                         "document lumivara-reminder.ics\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  EXPECT_EQ(shown(out, "Gespeichert: documents/lumivara-reminder.ics").size(), 1u);
  auto docs = out.with("\"document\":\"lumivara-reminder.ics\"");
  ASSERT_EQ(docs.size(), 2u);
  std::vector<std::string> files;
  for (const auto& d : docs) {
    Output one;
    one.lines = {d};
    files.push_back(tempFile(db, "r" + std::to_string(files.size()) + ".ics",
                             exported(one, "lumivara-reminder.ics")));
  }
  const std::string script = tempFile(db, "read.py", R"(import sys, datetime, icalendar
events = []
for name in sys.argv[1:]:
    cal = icalendar.Calendar.from_ical(open(name, 'rb').read())
    found = [c for c in cal.walk('VEVENT')]
    assert len(found) == 1, len(found)
    e = found[0]
    stamp = e.decoded('DTSTAMP')
    assert stamp.tzinfo is not None and stamp.utcoffset() == datetime.timedelta(0), stamp
    start = e.decoded('DTSTART')
    assert start.tzinfo is None, start  # floating: the hour stays when the phone travels
    assert str(e['TRANSP']) == 'TRANSPARENT'
    assert e['RRULE']['FREQ'] == ['DAILY']
    alarms = [a for a in e.walk('VALARM')]
    assert len(alarms) == 1 and str(alarms[0]['ACTION']) == 'DISPLAY'
    events.append((str(e['UID']), stamp.isoformat(), start.isoformat(), str(e['SUMMARY'])))
for event in events:
    print('|'.join(event))
)");
  // Debian's interpreter, whose package python3-icalendar the set-up installs (a python3 of
  // another origin earlier in PATH would not have it).
  const std::string command =
      "/usr/bin/python3 " + script + " " + files[0] + " " + files[1] + " 2>&1";
  std::string printed;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) printed += buf;
    EXPECT_EQ(pclose(p), 0) << printed;
  }
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < printed.size();) {
    const auto nl = printed.find('\n', at);
    lines.push_back(printed.substr(at, nl - at));
    at = nl == std::string::npos ? printed.size() : nl + 1;
  }
  ASSERT_EQ(lines.size(), 2u) << printed;
  const auto part = [](const std::string& l, int n) {
    std::size_t at = 0;
    for (int i = 0; i < n; ++i) at = l.find('|', at) + 1;
    return l.substr(at, l.find('|', at) - at);
  };
  EXPECT_EQ(part(lines[0], 0), part(lines[1], 0));  // one identity
  EXPECT_EQ(part(lines[0], 0).rfind("lumivara-reminder-", 0), 0u);
  // The instants of the exports: the clock stood at 08:00 +01:00, and the taps took their time.
  EXPECT_EQ(part(lines[0], 1), "2026-03-05T07:00:01+00:00");
  EXPECT_EQ(part(lines[1], 1), "2026-03-05T07:01:02+00:00");
  EXPECT_EQ(part(lines[0], 2), "2026-03-05T07:00:00");
  EXPECT_EQ(part(lines[1], 2), "2026-03-05T07:15:00");
  EXPECT_EQ(part(lines[0], 3), "Zeit zu meditieren");
}

TEST(JournalReminder, TheDayStartAndTheReminderAreKeptWhenTheScreenIsLeft) {
  lvtest::TempStore db;
  seedJournal(db);
  auto o = lvtest::defaultOptions();
  o.store = db.path();
  lvtest::StepRunner app(o);
  app(std::string(kToJournal) +
      "tap Einstellungen\nwait 600\nact increment #tagesbeginn\nact decrement #erinnerung\n");
  // Nothing is kept while the screen is shown: another process reads the old values.
  EXPECT_EQ(lv::SqliteStore::readSaved(db.path(), "journal").count("dayStart"), 0u);
  auto shownThen = app("semantics\n");
  bool sentence = false;
  for (const auto& l : shownThen)
    sentence |= l.find("Sitzungen vor dieser Uhrzeit zählen zum Vortag.") != std::string::npos;
  EXPECT_TRUE(sentence);
  app("back\nwait 600\n");
  auto box = lv::SqliteStore::readSaved(db.path(), "journal");
  EXPECT_EQ(box.at("dayStart"), lv::StoreValue(210.0));
  EXPECT_EQ(box.at("reminder"), lv::StoreValue(405.0));
}

// ---- Corrections by hand ----------------------------------------------------------------

struct CorrectionCase {
  const char* name;
  const char* steps;  // on the journal screen
  int total;          // the total afterwards (100 before)
  std::size_t rows;   // the journal's rows afterwards (4 before)
};

std::ostream& operator<<(std::ostream& o, const CorrectionCase& c) { return o << c.name; }

// The session list shows March's three sessions; the second is the one of 19:00 (20 minutes).
const CorrectionCase correctionCases[] = {
    {"AddedToTheJournalOnly",
     "tap Nachtragen\nwait 600\nact decrement #datum\ntap Hinzufügen\nwait 600\n", 100, 5},
    {"AddedToTheJournalAndTheTotal",
     "tap Nachtragen\nwait 600\nact decrement #datum\ntap #zurGesamtzeit\ntap Hinzufügen\n"
     "wait 600\n",
     105, 5},
    {"AnAddedSessionInTheFutureIsRefused",
     "tap Nachtragen\nwait 600\nact increment #uhrzeit\nact increment #uhrzeit\n"
     "act increment #uhrzeit\ntap Hinzufügen\nwait 600\n",
     100, 4},
    {"DeletedFromTheJournalOnly",
     "tap Di 3. · 19:00 · 20 Min.\nwait 10\ntap Nur aus dem Journal\nwait 10\n", 100, 3},
    {"DeletedFromTheJournalAndTheTotal",
     "tap Di 3. · 19:00 · 20 Min.\nwait 10\ntap Auch von der Gesamtzeit\nwait 10\n", 80, 3},
    {"DeletingCancelled", "tap Di 3. · 19:00 · 20 Min.\nwait 10\ntap Abbrechen\nwait 10\n", 100, 4},
};

class Correction : public ::testing::TestWithParam<CorrectionCase> {};

TEST_P(Correction, ChangesTheJournalAndTheTotalOnlyWhenAskedInTheSameStep) {
  const CorrectionCase& c = GetParam();
  lvtest::TempStore db;
  seedJournal(db);
  auto out = run(db, std::string(kToJournal) + c.steps + "kill\nstore\njournal\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  EXPECT_EQ(field(out.last("\"store\""), "gesamtMinuten"), std::to_string(c.total));
  EXPECT_EQ(out.with("\"session\"").size(), c.rows);
}

INSTANTIATE_TEST_SUITE_P(Journal, Correction, ::testing::ValuesIn(correctionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A session added by hand to the total, while another process credits a session of its own:
// the total holds both, and stops at the most an int keeps.
TEST(JournalTotal, ASessionAddedByHandAddsToTheFileAndStopsAtTheTop) {
  struct Case {
    double before;
    const char* after;
  } cases[] = {{1000, "1020"}, {2147483640, "2147483647"}};
  for (const Case& c : cases) {
    lvtest::TempStore db;
    db.seed({{"tagImMonat", 5.0}, {"tag", 3.0}, {"dauer", 10.0}, {"gesamtMinuten", c.before}});
    auto o = lvtest::defaultOptions();
    o.store = db.path();
    lvtest::StepRunner editing(o), other(o);
    editing(std::string(kToJournal) +
            "tap Nachtragen\nwait 600\nact decrement #datum\ntap #zurGesamtzeit\n");
    other("start\nenter meditationstart\nwait 600500\n");
    editing("tap Hinzufügen\nwait 600\n");
    EXPECT_EQ(field(editing("store\n").at(0), "gesamtMinuten"), c.after) << c.before;
  }
}

// In every zone, with the clock keeping UTC: a session that ends now is accepted, one that
// ends five minutes from now refused, and the row keeps the zone's local time.
TEST(JournalZones, ASessionEndingNowIsTakenAndOneEndingInFiveMinutesIsNot) {
  for (const char* zone : {"+14:00", "+05:30", "+01:00", "+00:00", "-03:00", "-10:00"}) {
    lvtest::TempStore db;
    db.seed({{"tagImMonat", 5.0}, {"tag", 3.0}, {"dauer", 20.0}});
    // 08:05 there: the screen offers 07:45 and the lesson's 20 minutes, which end at 08:05.
    auto out = run(db, std::string("zone ") + zone +
                           "\nclock 2026-03-05 08:05:00\nstart\nenter journalnachtrag\nwait 600\n"
                           "act increment #dauer\nact increment #dauer\nact increment #dauer\n"
                           "act increment #dauer\nact increment #dauer\ntap Hinzufügen\n"
                           "wait 600\nshow\nact set=20 #dauer\ntap Hinzufügen\nwait 600\n"
                           "screen\njournal\n");
    ASSERT_EQ(out.status, 0) << zone << ": " << out.lines.back();
    EXPECT_EQ(shown(out, "Eine Sitzung in der Zukunft kann nicht nachgetragen werden.").size(), 1u)
        << zone;
    EXPECT_EQ(out.last("\"screen\""), "{\"screen\":\"journal\"}") << zone;
    auto rows = out.with("\"session\"");
    ASSERT_EQ(rows.size(), 1u) << zone;
    EXPECT_EQ(field(rows[0], "session"), "\"2026-03-05T07:45:00" + std::string(zone) + "\"");
    EXPECT_EQ(field(rows[0], "credited"), "20");
  }
}

TEST(JournalScreen, AJournalOfANewerVersionIsSaidOnceAndLeftAlone) {
  lvtest::TempStore db;
  seedJournal(db);
  sql(db.path(), "UPDATE journal_schema SET version = 7");
  auto out = run(db, std::string(kToJournal) +
                         "show\ntap Nachtragen\nwait 600\ntap Hinzufügen\nwait 600\nshow\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  const std::string note =
      "Eine neuere Version der App hat dieses Journal geschrieben. Es bleibt unverändert.";
  EXPECT_EQ(shown(out, note).size(), 2u);  // on the journal, and for the refused addition
  EXPECT_TRUE(shown(out, "30'").empty());
  EXPECT_EQ(sqlText(db.path(), "SELECT count(*) FROM journal_sessions"), "4\n");
}

}  // namespace
