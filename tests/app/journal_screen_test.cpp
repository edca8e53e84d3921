// The journal screen as a user sees it, in three languages, and its files: export, import of
// what was exported (every row as it was, nothing twice) and refusal of anything damaged.
#include <gtest/gtest.h>
#include <sqlite3.h>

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
// February; the clock stands at 2026-03-05 08:00.
void seedJournal(const lvtest::TempStore& db) {
  db.seed({{"tagImMonat", 5.0}, {"tag", 3.0}, {"gesamtMinuten", 100.0}});
  lv::SqliteStore store(db.path());
  lv::app::JournalStore journal(store);
  auto* j = &journal;
  j->add(row({2026, 3, 3, 7, 0, 0}, 60, 10));
  j->add(row({2026, 3, 3, 19, 0, 0}, 60, 20, "cancel"));
  j->add(row({2026, 3, 5, 0, 30, 0}, 60, 5));
  j->add(row({2026, 2, 10, 21, 15, 0}, 60, 25));
  j->save();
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

// The text elements of a shown screen whose text is exactly this.
std::vector<std::string> shown(const Output& out, const std::string& text) {
  return out.with("\"text\":\"" + text + "\"");
}

struct LanguageCase {
  const char* locale;
  const char* button;
  const char* march;
  const char* marchLine;
  const char* february;
  const char* februaryLine;
  const char* april;
};

const LanguageCase languageCases[] = {
    {"de_DE", "Journal", "März 2026", "2 Tage in diesem Monat, 35 Min.", "Februar 2026",
     "1 Tag in diesem Monat, 25 Min.", "April 2026"},
    {"en_US", "Journal", "March 2026", "2 days this month, 35 min", "February 2026",
     "1 day this month, 25 min", "April 2026"},
    {"es_ES", "Diario", "Marzo 2026", "2 días este mes, 35 min", "Febrero 2026",
     "1 día este mes, 25 min", "Abril 2026"},
};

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
  // 2026-03-01 is a Sunday: the 3rd is Tuesday of the second row, the 4th beside it.
  EXPECT_EQ(field(marks30[0], "x"), "50");
  EXPECT_EQ(field(marks5[0], "x"), "94");
  EXPECT_EQ(field(marks30[0], "y"), field(marks5[0], "y"));
  EXPECT_EQ(shown(out, c.march).size(), 1u);
  EXPECT_EQ(shown(out, c.marchLine).size(), 1u);
  // February through the arrow, April by swiping twice.
  EXPECT_EQ(shown(out, c.february).size(), 1u);
  EXPECT_EQ(shown(out, c.februaryLine).size(), 1u);
  EXPECT_EQ(shown(out, "25'").size(), 1u);
  EXPECT_EQ(shown(out, c.april).size(), 1u);
  EXPECT_EQ(out.last("\"screen\""), "{\"screen\":\"statistik\"}");
  // No streak anywhere: only the gentle count.
  for (const auto& l : out.lines) EXPECT_EQ(l.find("Streak"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Journal, JournalScreen, ::testing::ValuesIn(languageCases),
                         [](const auto& info) { return std::string(info.param.locale); });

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

TEST(JournalFiles, ExportThenImportKeepsEveryRowAndImportingTwiceAddsNothing) {
  lvtest::TempStore from, to;
  seedJournal(from);
  auto first = run(from, std::string(kToJournal) +
                             "tap Exportieren\nwait 10\ndocument lumivara-journal.csv\n"
                             "document lumivara-backup.json\njournal\n");
  ASSERT_EQ(first.status, 0) << first.lines.back();
  const std::string csv = exported(first, "lumivara-journal.csv");
  const std::string json = exported(first, "lumivara-backup.json");
  ASSERT_EQ(csv.rfind(std::string(lv::app::kCsvHeader) + "\r\n2026-02-10T21:15:00+01:00,", 0), 0u);
  EXPECT_NE(csv.find("2026-03-05T00:30:00+01:00,5,5,1,2,,false,end\r\n"), std::string::npos);

  // A new phone: the CSV, then the same again, then the backup.
  to.seed({{"tagImMonat", 5.0}, {"tag", 1.0}, {"gesamtMinuten", 0.0}});
  const std::string csvPath = tempFile(to, "j.csv", csv);
  const std::string jsonPath = tempFile(to, "b.json", json);
  auto second = run(to, std::string(kToJournal) + "offer " + csvPath +
                            "\ntap Importieren\nwait 10\nshow\njournal\noffer " + csvPath +
                            "\ntap Importieren\nwait 10\nshow\noffer " + jsonPath +
                            "\ntap Importieren\nwait 10\nshow\njournal\nstore\n"
                            "tap Exportieren\nwait 10\ndocument lumivara-journal.csv\n");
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
}

struct RefusedCase {
  const char* name;
  std::string text;
};

std::ostream& operator<<(std::ostream& o, const RefusedCase& c) { return o << c.name; }

const std::string kHeader = std::string(lv::app::kCsvHeader) + "\r\n";
const std::string kGood = "2026-03-01T07:00:00+01:00,10,10,1,1,,false,end\r\n";

const RefusedCase refusedCases[] = {
    {"BadRow", kHeader + kGood + "2026-03-02T07:00:00+01:00,10,ten,1,1,,false,end\r\n"},
    {"WrongHeader", "start,minutes\r\n" + kGood},
    {"FutureDate", kHeader + kGood + "2027-03-02T07:00:00+01:00,10,10,1,1,,false,end\r\n"},
    {"NegativeDuration", kHeader + kGood + "2026-03-02T07:00:00+01:00,10,-5,1,1,,false,end\r\n"},
    {"AbsurdDuration", kHeader + kGood + "2026-03-02T07:00:00+01:00,5000,5000,1,1,,false,end\r\n"},
    {"CreditedBeyondPlanned", kHeader + "2026-03-02T07:00:00+01:00,5,9,1,1,,false,end\r\n"},
    {"NoSuchGong", kHeader + "2026-03-02T07:00:00+01:00,5,5,1,9,,false,end\r\n"},
    {"ImpossibleDate", kHeader + "2026-02-30T07:00:00+01:00,5,5,1,1,,false,end\r\n"},
    {"SignedMinutes", kHeader + "2026-03-02T07:00:00+01:00,+5,5,1,1,,false,end\r\n"},
    {"MinutesWithABlank", kHeader + "2026-03-02T07:00:00+01:00,5, 5,1,1,,false,end\r\n"},
    {"FiveDigitGongs", kHeader + "2026-03-02T07:00:00+01:00,5,5,00001,1,,false,end\r\n"},
    {"SignedHour", kHeader + "2026-03-02T-7:00:00+01:00,5,5,1,1,,false,end\r\n"},
    {"TenMegabytesOfGarbage", std::string(10 * 1024 * 1024, '\x9c')},
    {"GarbageAfterAGoodHeader", kHeader + kGood + std::string(4096, 'x')},
    {"ForeignJson", "{\"format\":\"other\",\"version\":1,\"settings\":{},\"sessions\":[]}"},
    {"BackupWithAnUnknownSetting",
     "{\"format\":\"lumivara-backup\",\"version\":1,\"settings\":{\"password\":\"x\"},"
     "\"sessions\":[]}"},
    {"BackupWithAGongOutOfRange",
     "{\"format\":\"lumivara-backup\",\"version\":1,\"settings\":{\"gong\":12},\"sessions\":[]}"},
    {"NewerBackup",
     "{\"format\":\"lumivara-backup\",\"version\":2,\"settings\":{},\"sessions\":[]}"},
    {"CutShortJson", "{\"format\":\"lumivara-backup\",\"version\":1,\"settings\":{"},
    {"BackupWithASignedText",
     "{\"format\":\"lumivara-backup\",\"version\":1,\"settings\":{\"tag\":\"+3\"},"
     "\"sessions\":[]}"},
    {"BackupWithATextOfElevenDigits",
     "{\"format\":\"lumivara-backup\",\"version\":1,\"settings\":{\"tag\":\"00000000003\"},"
     "\"sessions\":[]}"},
};

class Refused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, WholeWithOneLineAndTheStoreUntouched) {
  const RefusedCase& c = GetParam();
  std::string reason;
  // 2026-03-05 08:00 at +01:00.
  EXPECT_FALSE(lv::app::parseImport(c.text, 1772694000, reason));
  if (std::string(c.name) != "BadRow" && std::string(c.name) != "TenMegabytesOfGarbage") return;
  // Through the screen: one line, and the file as it was.
  lvtest::TempStore db;
  seedJournal(db);
  const std::string path = tempFile(db, "in.csv", c.text);
  const std::string file = [&] {
    std::ifstream f(db.path(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
  }();
  auto out = run(db, std::string(kToJournal) + "offer " + path +
                         "\ntap Importieren\nwait 10\nshow\nkill\njournal\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  EXPECT_EQ(shown(out, "Die Datei ist beschädigt oder keine Lumivara-Datei; nichts wurde geändert.")
                .size(),
            1u);
  EXPECT_EQ(out.with("\"session\"").size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Journal, Refused, ::testing::ValuesIn(refusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JournalFiles, ABackupsSettingsWrittenAsDigitsAreTakenAsTheirNumbers) {
  lvtest::TempStore db;
  seedJournal(db);
  const std::string path =
      tempFile(db, "b.json",
               "{\"format\":\"lumivara-backup\",\"version\":1,\"settings\":{\"gesamtMinuten\":"
               "\"0000000250\",\"tag\":\"7\"},\"sessions\":[]}");
  auto out =
      run(db, std::string(kToJournal) + "offer " + path + "\ntap Importieren\nwait 10\nstore\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  EXPECT_EQ(field(out.last("\"store\""), "gesamtMinuten"), "250");  // it rose, so it is taken
  EXPECT_EQ(field(out.last("\"store\""), "tag"), "\"7\"");
}

TEST(JournalFiles, AnIsoTimeIsDigitsWhereTheFormatHasThem) {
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
      {"2026-03-05T08:00:00+15:00", false, {}, 0},
      {"2026-03-05T08:00:00+-1:00", false, {}, 0},
      {"2026-03-05T08:00:00++1:00", false, {}, 0},
      {"2026-03-05T 8:00:00Z", false, {}, 0},
      {"2026-03-05T+8:00:00Z", false, {}, 0},
      {"+026-03-05T08:00:00Z", false, {}, 0},
      {"2026-3-05T08:00:00Z", false, {}, 0},
      {"2026-03-05T08:00:0xZ", false, {}, 0},
      {"2025-02-29T08:00:00Z", false, {}, 0},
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

TEST(JournalFiles, TheReminderIsADailyEventWithAnAlarm) {
  const std::string ics =
      lv::app::reminderCalendar(7 * 60 + 30, {2026, 3, 5, 8, 0, 0}, "Zeit, jetzt");
  EXPECT_EQ(ics.rfind("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n", 0), 0u);
  EXPECT_NE(ics.find("DTSTART:20260305T073000\r\n"), std::string::npos);
  EXPECT_NE(ics.find("RRULE:FREQ=DAILY\r\n"), std::string::npos);
  EXPECT_NE(ics.find("BEGIN:VALARM\r\nACTION:DISPLAY\r\n"), std::string::npos);
  EXPECT_NE(ics.find("SUMMARY:Zeit\\, jetzt\r\n"), std::string::npos);
  EXPECT_EQ(ics.substr(ics.size() - 15), "END:VCALENDAR\r\n");
}

}  // namespace

namespace {

struct CorrectionCase {
  const char* name;
  const char* steps;  // on the journal screen
  int total;          // the total afterwards (100 before)
  std::size_t rows;   // the journal's rows afterwards (4 before)
};

std::ostream& operator<<(std::ostream& o, const CorrectionCase& c) { return o << c.name; }

// The session list shows March's three sessions; the second is the one of 19:00 (20 minutes).
const CorrectionCase correctionCases[] = {
    {"AddedToTheJournalOnly", "tap Nachtragen\nwait 600\ntap -#1\ntap Hinzufügen\nwait 600\n", 100,
     5},
    {"AddedToTheJournalAndTheTotal",
     "tap Nachtragen\nwait 600\ntap -#1\ntap #zurGesamtzeit\ntap Hinzufügen\nwait 600\n", 105, 5},
    {"AnAddedSessionInTheFutureIsRefused",
     "tap Nachtragen\nwait 600\ntap +#2\ntap +#2\ntap +#2\ntap Hinzufügen\nwait 600\n", 100, 4},
    {"DeletedFromTheJournalOnly",
     "tap Di 3. 19:00   20 Min.\nwait 10\ntap Nur im Journal\nwait 10\n", 100, 3},
    {"DeletedFromTheJournalAndTheTotal",
     "tap Di 3. 19:00   20 Min.\nwait 10\ntap Auch Gesamtzeit\nwait 10\n", 80, 3},
    {"DeletingCancelled", "tap Di 3. 19:00   20 Min.\nwait 10\ntap Abbrechen\nwait 10\n", 100, 4},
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

TEST(JournalScreen, AJournalOfANewerVersionIsSaidOnceAndLeftAlone) {
  lvtest::TempStore db;
  seedJournal(db);
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.path().c_str(), &raw), SQLITE_OK);
    sqlite3_exec(raw, "UPDATE journal_schema SET version = 7", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
  }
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

namespace {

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
    editing(std::string(kToJournal) + "tap Nachtragen\nwait 600\ntap -#1\ntap #zurGesamtzeit\n");
    other("start\nenter meditationstart\nwait 600500\n");
    editing("tap Hinzufügen\nwait 600\n");
    EXPECT_EQ(field(editing("store\n").at(0), "gesamtMinuten"), c.after) << c.before;
  }
}

}  // namespace
