// The journal screens as a user sees them, in three languages, and their files: export, import
// of what was exported (every row as it was, nothing twice), refusal of anything the import's
// rules exclude, and the reminder a calendar reads.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <fstream>

#include "app/journal/journalfiles.h"
#include "app/journal/journalstore.h"
#include "journal_support.h"
#include "platform/sqlite/sqlite_store.h"
#include "scenario_support.h"

namespace {

using lv::app::JournalEntry;
using lvtest::field;
using lvtest::Output;
using namespace lvtest::journal;

// ---- The month ------------------------------------------------------------------------------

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
  // The added session has 5 minutes and the deleted one 20, so the total becomes 100 + 5 = 105 or
  // 100 - 20 = 80 when the user includes it, and stays 100 otherwise.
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
  // The kill comes before the store and the journal are printed, so the checks concern what
  // outlasted it and not just what the screen showed.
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
