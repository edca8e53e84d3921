// Import through the journal screen, as a user picks a file: every rule of the import and
// every kind of damage a file may come with (cut short, nested, huge, in another encoding,
// with byte-order marks or NUL bytes, spreadsheet formulas, members twice, sessions at one
// instant, values out of range or of the wrong kind, other versions), each refused whole with
// nothing changed, or taken with exactly what it brings. The damaged files are made here from
// two good ones, a CSV and a backup as the app writes them.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/journal/journalfiles.h"
#include "app/journal/journalstore.h"
#include "engine/calendar.h"
#include "engine/jsonreader.h"
#include "journal_support.h"
#include "platform/sqlite/sqlite_store.h"
#include "scenario_support.h"

namespace {

using lv::app::JournalEntry;
using lvtest::field;
using lvtest::Output;
using namespace lvtest::journal;

// ---- What the screen says ---------------------------------------------------------------

const char* const kDamaged =
    "Die Datei ist beschädigt oder keine Lumivara-Datei; nichts wurde geändert.";
const char* const kTooLarge = "Die Datei ist größer als 8 MB; nichts wurde geändert.";
const char* const kNewerBackup =
    "Eine neuere Version der App hat diese Sicherung geschrieben; nichts wurde geändert.";
const char* const kNewerJournal =
    "Eine neuere Version der App hat dieses Journal geschrieben; nichts wurde importiert.";
const char* const kForeignJournal =
    "Dieses Journal hat eine Form, die die App nicht kennt; nichts wurde importiert.";
const char* const kUnread =
    "Deine Einstellungen können gerade nicht gelesen werden; nichts wurde importiert.";
const char* const kNotSaved = "Der Import konnte nicht gespeichert werden; nichts wurde geändert.";

constexpr std::size_t kEightMegabytes = 8 * 1024 * 1024;
const std::string kBom = "\xEF\xBB\xBF";

// ---- The two good files -------------------------------------------------------------------

// Five sessions, oldest first: one far west, one with music and the introduction, one ended
// by its app and credited at the next start, one plain, and one the journal already holds.
const std::string kR3 = "2026-01-15T22:45:00-05:00,120,120,120,4,1,false,manual";
const std::string kR2 = "2026-02-20T06:30:00+01:00,30,25,3,8,5,true,cancel";
const std::string kR4 = "2026-02-28T07:00:00+01:00,15,12,0,3,,false,interrupted";
const std::string kR1 = "2026-03-01T07:00:00+01:00,10,10,1,1,,false,end";
const std::string kR0 = "2026-03-03T19:00:00+01:00,20,20,1,2,,false,cancel";
const std::string kHeader = std::string(lv::app::kCsvHeader) + "\r\n";
const std::string kCsv =
    kHeader + kR3 + "\r\n" + kR2 + "\r\n" + kR4 + "\r\n" + kR1 + "\r\n" + kR0 + "\r\n";

const std::string kSettingsPart =
    "{\"einleitungen\":1,\"gong\":\"4\",\"musik\":3,\"spielMusik\":1,\"tag\":7,\"dauer\":20,"
    "\"anzahl\":3,\"gesamtMinuten\":250,\"tagImMonat\":9,\"gamma\":0.5,\"maxArchiv\":7}";
const std::string kJournalPart = "{\"dayStart\":240,\"reminder\":450}";
const std::string kS3 =
    "{\"start\":\"2026-01-15T22:45:00-05:00\",\"planned\":120,\"credited\":120,\"gongs\":120,"
    "\"gong\":\"4\",\"music\":\"1\",\"introduction\":false,\"ending\":\"manual\"}";
const std::string kS2 =
    "{\"start\":\"2026-02-20T06:30:00+01:00\",\"planned\":30,\"credited\":25,\"gongs\":3,"
    "\"gong\":\"8\",\"music\":\"5\",\"introduction\":true,\"ending\":\"cancel\"}";
const std::string kS4 =
    "{\"start\":\"2026-02-28T07:00:00+01:00\",\"planned\":15,\"credited\":12,\"gongs\":0,"
    "\"gong\":\"3\",\"music\":\"\",\"introduction\":false,\"ending\":\"interrupted\"}";
const std::string kS1 =
    "{\"start\":\"2026-03-01T07:00:00+01:00\",\"planned\":10,\"credited\":10,\"gongs\":1,"
    "\"gong\":\"1\",\"music\":\"\",\"introduction\":false,\"ending\":\"end\"}";
const std::string kS0 =
    "{\"start\":\"2026-03-03T19:00:00+01:00\",\"planned\":20,\"credited\":20,\"gongs\":1,"
    "\"gong\":\"2\",\"music\":\"\",\"introduction\":false,\"ending\":\"cancel\"}";
const std::string kSessionsPart =
    "[\n" + kS3 + ",\n" + kS2 + ",\n" + kS4 + ",\n" + kS1 + ",\n" + kS0 + "]";
// As the app writes it: one session a line.
const std::string kBackup =
    "{\"format\":\"lumivara-backup\",\"version\":1,\"settings\":" + kSettingsPart +
    ",\"journalSettings\":" + kJournalPart + ",\"sessions\":" + kSessionsPart + "}\n";

// ---- Files made from them -----------------------------------------------------------------

using Text = std::function<std::string()>;

Text same(const std::string& file) {
  return [file] { return file; };
}

// The file with each `from` replaced by its `to`, in turn (the first place it stands).
Text edited(const std::string& file, std::vector<std::pair<std::string, std::string>> edits) {
  return [file, edits] {
    std::string out = file;
    for (const auto& [from, to] : edits) {
      const auto at = out.find(from);
      if (at == std::string::npos) {
        ADD_FAILURE() << "the file has no " << from;
        continue;
      }
      out.replace(at, from.size(), to);
    }
    return out;
  };
}
Text edited(const std::string& file, const std::string& from, const std::string& to) {
  return edited(file, {{from, to}});
}

// Every `from` replaced.
Text everywhere(const std::string& file, const std::string& from, const std::string& to) {
  return [file, from, to] {
    std::string out;
    std::size_t at = 0;
    for (std::size_t next; (next = file.find(from, at)) != std::string::npos;
         at = next + from.size())
      out += file.substr(at, next - at) + to;
    return out + file.substr(at);
  };
}

// The first `bytes` bytes; negative: all but the last -bytes.
Text cut(const std::string& file, long bytes) {
  return [file, bytes] {
    const long keep = bytes >= 0 ? bytes : static_cast<long>(file.size()) + bytes;
    return file.substr(0, static_cast<std::size_t>(keep));
  };
}

Text around(const std::string& before, const std::string& file, const std::string& after) {
  return [before, file, after] { return before + file + after; };
}

// The text in UTF-16 or UTF-32, with its byte-order mark or without.
enum class Encoding { Utf16LittleEndian, Utf16BigEndian, Utf32LittleEndian };
Text encoded(const std::string& file, Encoding e, bool mark) {
  return [file, e, mark] {
    std::string out;
    auto unit = [&out, e](unsigned code) {
      const char lo = static_cast<char>(code & 0xff), hi = static_cast<char>(code >> 8);
      if (e == Encoding::Utf16BigEndian) {
        out += hi;
        out += lo;
      } else {
        out += lo;
        out += hi;
        if (e == Encoding::Utf32LittleEndian) out += std::string(2, '\0');
      }
    };
    if (mark) unit(0xFEFF);
    for (unsigned char c : file) unit(c);  // the fixtures are ASCII
    return out;
  };
}

// The CSV grown to exactly `size` bytes with the journal's own session again and again, in
// both line ends, which counts once.
Text csvOfSize(std::size_t size) {
  return [size] {
    std::string out = kCsv;
    const std::size_t rest = size - out.size(), line = kR0.size() + 1;
    const std::size_t lines = rest / line, crlf = rest % line;
    out.reserve(size);
    for (std::size_t i = 0; i < lines; ++i) out += kR0 + (i < crlf ? "\r\n" : "\n");
    return out;
  };
}

// The backup grown to exactly `size` bytes with blanks after it.
Text backupOfSize(std::size_t size) {
  return [size] { return kBackup + std::string(size - kBackup.size(), ' '); };
}

// The backup as an indenting writer would have it.
Text indented(const std::string& file) {
  return [file] { return lv::dumpJson(lv::readJson(file).value_or(lv::Json()), 2); };
}

// ---- What an import must do ---------------------------------------------------------------

struct Outcome {
  const char* says;  // refused: the line the screen shows; null: taken
  int added;         // taken: new sessions
  // Taken: the stored values that change, "box/key" -> SQLite's quote() of the value.
  std::map<std::string, std::string> changes;
};

Outcome refused(const char* says = kDamaged) { return {says, 0, {}}; }
Outcome taken(int added, std::map<std::string, std::string> changes = {}) {
  return {nullptr, added, std::move(changes)};
}

// The good backup's settings, as they are kept: the total grows to its own, the day of the
// month stays this device's, the archive bound follows the course day.
const std::map<std::string, std::string> kBackupSettings = {
    {"settings/einleitungen", "1"}, {"settings/gong", "'4'"},
    {"settings/musik", "3"},        {"settings/spielMusik", "1"},
    {"settings/tag", "7"},          {"settings/dauer", "20"},
    {"settings/anzahl", "3"},       {"settings/gesamtMinuten", "250"},
    {"settings/gamma", "0.5"},      {"settings/maxArchiv", "7"},
    {"journal/dayStart", "240"},    {"journal/reminder", "450"}};
std::map<std::string, std::string> backupSettingsWith(std::map<std::string, std::string> changed,
                                                      const std::set<std::string>& kept = {}) {
  auto out = kBackupSettings;
  for (const auto& k : kept) out.erase(k);
  for (auto& [k, v] : changed) out[k] = v;
  return out;
}
const Outcome kBackupTaken = taken(4, kBackupSettings);

// What the settings file is like before the import.
struct Before {
  const char* sql = nullptr;  // statements run on the file
  bool locked = false;        // another process holds it from before the app starts on
  // Another process takes it after the app has read it, and lets go after the import.
  bool lockedWhenPicked = false;
};

struct ImportCase {
  const char* name;
  Text file;
  Outcome outcome;
  Before before = {};
  ImportCase(const char* n, Text f, Outcome o, Before b = {})
      : name(n), file(std::move(f)), outcome(std::move(o)), before(b) {}
  // A file refused: the damaged-file line unless another is named.
  ImportCase(const char* n, const std::string& text, const char* says = kDamaged,
             const char* sql = nullptr)
      : ImportCase(n, same(text), refused(says), {sql}) {}
};

std::ostream& operator<<(std::ostream& o, const ImportCase& c) { return o << c.name; }

// Small files for single rules (the same rules the table's generated files break).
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
const std::map<std::string, std::string> kSmallBackupJournal = {{"journal/dayStart", "180"},
                                                                {"journal/reminder", "420"}};

// The journal's table made again with a constraint the app never writes, which refuses a
// session of 30 minutes: the app reads and writes it as its own, and its save fails.
const char* const kRefusesThirtyMinutes =
    "ALTER TABLE journal_sessions RENAME TO journal_old;"
    "CREATE TABLE journal_sessions ("
    " start_utc INTEGER PRIMARY KEY, start_local TEXT NOT NULL, utc_offset INTEGER NOT NULL,"
    " planned INTEGER NOT NULL CHECK (planned <> 30), credited INTEGER NOT NULL,"
    " gongs INTEGER NOT NULL, gong TEXT NOT NULL, music TEXT NOT NULL,"
    " introduction INTEGER NOT NULL, ending TEXT NOT NULL);"
    "INSERT INTO journal_sessions SELECT * FROM journal_old; DROP TABLE journal_old;";

// The store holds a practised box, the journal's settings and four sessions (one of them the
// files' kR0); the clock stands at 2026-03-05 08:00:00 +01:00 when the file is picked.
const ImportCase importCases[] = {
    // ---- Taken ----------------------------------------------------------------------------
    // The app's own files, and what a careful hand or another program may change in them.
    {"CsvAsTheAppWritesIt", same(kCsv), taken(4)},
    {"CsvFixtureWithLineFeedsOnly", everywhere(kCsv, "\r\n", "\n"), taken(4)},
    {"CsvLineEndsMixed", edited(kCsv, kR2 + "\r\n", kR2 + "\n"), taken(4)},
    {"CsvWithoutTheLastLineEnd", cut(kCsv, -2), taken(4)},
    {"CsvFieldsQuoted",
     edited(kCsv, kR2,
            "\"2026-02-20T06:30:00+01:00\",\"30\",\"25\",\"3\",\"8\",\"5\",\"true\",\"cancel\""),
     taken(4)},
    {"CsvRowsInAnyOrder",
     same(kHeader + kR0 + "\r\n" + kR1 + "\r\n" + kR4 + "\r\n" + kR2 + "\r\n" + kR3 + "\r\n"),
     taken(4)},
    {"CsvHeaderOnly", same(kHeader), taken(0)},
    {"CsvHeaderOnlyWithoutALineEnd", same(lv::app::kCsvHeader), taken(0)},
    {"CsvWithAByteOrderMark", same(kBom + kHeader + kGood), taken(1)},
    {"CsvWithLineFeedsOnly",
     same(std::string(lv::app::kCsvHeader) + "\n" +
          "2026-03-01T07:00:00+01:00,10,10,1,1,,false,end\n"),
     taken(1)},
    {"CsvOffsetsAtTheWorldsEdges",
     same(kHeader + "2026-03-01T07:00:00+14:00,10,10,1,1,,false,end\r\n"
                    "2026-03-01T07:00:00-12:00,10,10,1,1,,false,end\r\n"),
     taken(2)},
    {"CsvLeapDayOf2000", edited(kCsv, kR1, "2000-02-29T07:00:00+01:00,10,10,1,1,,false,end"),
     taken(4)},
    {"CsvFirstSecondOf2000", edited(kCsv, kR1, "2000-01-01T00:00:00Z,10,10,1,1,,false,end"),
     taken(4)},
    // Duplicates and sessions the journal holds: the same row twice counts once, and a
    // session already there is kept as it is, whatever the file says of it.
    {"CsvTheSameSessionTwice", same(kHeader + kGood + kGood), taken(1)},
    {"CsvASessionTheJournalHoldsWithOtherValues",
     edited(kCsv, kR0, "2026-03-03T19:00:00+01:00,30,30,2,5,1,true,end"), taken(4)},
    {"CsvASessionTheJournalHoldsInAnotherZone",
     edited(kCsv, kR0, "2026-03-03T18:00:00Z,20,20,1,2,,false,cancel"), taken(4)},
    // A cancelled session's credit is rounded, so its row may end up to 30 s after now.
    {"CsvSessionEndingNowWithItsCreditRounded",
     same(kHeader + "2026-03-05T07:58:30+01:00,2,2,0,1,,false,cancel\r\n"), taken(1)},
    {"CsvExactlyEightMegabytes", csvOfSize(kEightMegabytes), taken(4)},
    {"JsonAsTheAppWritesIt", same(kBackup), kBackupTaken},
    {"JsonOnOneLine", everywhere(kBackup, "\n", ""), kBackupTaken},
    {"JsonIndented", indented(kBackup), kBackupTaken},
    {"JsonWithAByteOrderMark", around(kBom, kBackup, ""), kBackupTaken},
    {"JsonMembersInAnotherOrder",
     same("{\"sessions\":" + kSessionsPart + ",\"journalSettings\":" + kJournalPart +
          ",\"settings\":" + kSettingsPart + ",\"version\":1,\"format\":\"lumivara-backup\"}"),
     kBackupTaken},
    {"JsonEscapedLetters",
     edited(kBackup, {{"\"gong\":\"4\"", "\"gong\":\"\\u0034\""},
                      {"\"ending\":\"end\"", "\"ending\":\"\\u0065n\\u0064\""}}),
     kBackupTaken},
    {"JsonExactlyEightMegabytes", backupOfSize(kEightMegabytes), kBackupTaken},
    {"JsonEmptySettings", edited(kBackup, kSettingsPart, "{}"),
     taken(4, {{"journal/dayStart", "240"}, {"journal/reminder", "450"}})},
    {"JsonEmptySessions", edited(kBackup, kSessionsPart, "[]"), taken(0, kBackupSettings)},
    {"JsonALowerTotal", edited(kBackup, "\"gesamtMinuten\":250", "\"gesamtMinuten\":40"),
     taken(4, backupSettingsWith({}, {"settings/gesamtMinuten"}))},
    {"JsonTheLargestTotal",
     edited(kBackup, "\"gesamtMinuten\":250", "\"gesamtMinuten\":2147483647"),
     taken(4, backupSettingsWith({{"settings/gesamtMinuten", "2147483647"}}))},
    {"JsonAnArchiveBeyondTheLessons", edited(kBackup, "\"maxArchiv\":7", "\"maxArchiv\":500"),
     taken(4, backupSettingsWith({{"settings/maxArchiv", "64"}}))},
    {"JsonSettingsAsTheirDigits", same(backup("\"tag\":\"7\",\"gong\":\"3\"")),
     taken(0, {{"settings/tag", "'7'"},
               {"settings/gong", "'3'"},
               {"settings/maxArchiv", "7"},
               {"journal/dayStart", "180"},
               {"journal/reminder", "420"}})},
    {"JsonTheSameSessionTwice",
     same(backup(
         "", session("2026-03-01T07:00:00+01:00") + "," + session("2026-03-01T07:00:00+01:00"))),
     taken(1, kSmallBackupJournal)},
    {"JsonASessionTheJournalHoldsWithOtherValues",
     edited(kBackup, "\"planned\":20,\"credited\":20", "\"planned\":25,\"credited\":25"),
     kBackupTaken},
    {"IntoASettingsFileWithoutAJournal",
     same(kCsv),
     taken(5),
     {"DROP TABLE journal_sessions; DROP TABLE journal_schema"}},

    // ---- The CSV's shape ------------------------------------------------------------------
    {"CsvEmpty", ""},
    {"CsvOnlyAByteOrderMark", kBom},
    {"CsvWrongHeader", "start,minutes\r\n" + kGood},
    {"CsvHeaderWithATail", kHeader.substr(0, kHeader.size() - 2) + "XYZ\r\n" + kGood},
    {"CsvHeaderInAnotherOrder",
     "start,credited_minutes,planned_minutes,gongs,gong,music,introduction,ending\r\n" + kGood},
    {"CsvHeaderWithANinthField",
     edited(kCsv, kHeader, std::string(lv::app::kCsvHeader) + ",mood\r\n"), refused()},
    {"CsvHeaderInCapitals", edited(kCsv, "start,planned", "START,PLANNED"), refused()},
    {"CsvHeaderQuoted",
     edited(kCsv, kHeader,
            "\"start\",\"planned_minutes\",\"credited_minutes\",\"gongs\",\"gong\",\"music\","
            "\"introduction\",\"ending\"\r\n"),
     refused()},
    {"CsvHeaderTwice", around(kHeader, kCsv, ""), refused()},
    {"CsvCutInTheHeader", cut(kCsv, 30), refused()},
    {"CsvCutInsideARow", cut(kCsv, -10), refused()},
    {"CsvCutInsideAQuotedField", same(kHeader + kGood + "2026-03-02T07:00:00+01:00,10,10,1,\"1"),
     refused()},
    {"CsvRowWithANinthField", kHeader + "2026-03-01T07:00:00+01:00,10,10,1,1,,false,end,x\r\n"},
    {"CsvRowWithSevenFields", edited(kCsv, ",false,manual", ",manual"), refused()},
    {"CsvEmptyLineBetweenRows", edited(kCsv, kR2 + "\r\n", kR2 + "\r\n\r\n"), refused()},
    {"CsvEmptyLineAtTheEnd", around("", kCsv, "\r\n"), refused()},
    {"CsvGarbageAfterAGoodRow", kHeader + kGood + std::string(4096, 'x')},
    {"CsvAHundredThousandFields", same(kHeader + kR1 + std::string(100000, ',') + "\r\n"),
     refused()},
    // Line ends: CRLF or LF, never a lone CR.
    {"CsvBareCarriageReturn", kHeader + "2026-03-01T07:00:00+01:00,10,10,1,1,,false,end\r"},
    {"CsvBareCarriageReturnBetweenRows", edited(kCsv, kR2 + "\r\n", kR2 + "\r"), refused()},
    {"CsvCarriageReturnTwice", edited(kCsv, kR2 + "\r\n", kR2 + "\r\r\n"), refused()},
    {"CsvLineFeedThenCarriageReturn", edited(kCsv, kR2 + "\r\n", kR2 + "\n\r"), refused()},
    // Quotes as RFC 4180 has them.
    {"CsvQuoteInsideAField", edited(kCsv, ",manual", ",man\"ual"), refused()},
    {"CsvTextAfterAClosingQuote", edited(kCsv, ",manual", ",\"manual\"x"), refused()},
    // Encodings: UTF-8, a byte-order mark at the start at most.
    {"CsvUtf16", std::string("\xFF\xFE") + "s\0t\0a\0r\0t\0"},
    {"CsvUtf16LittleEndian", encoded(kCsv, Encoding::Utf16LittleEndian, true), refused()},
    {"CsvUtf16BigEndian", encoded(kCsv, Encoding::Utf16BigEndian, true), refused()},
    {"CsvUtf16WithoutAByteOrderMark", encoded(kCsv, Encoding::Utf16LittleEndian, false), refused()},
    {"CsvUtf32", encoded(kCsv, Encoding::Utf32LittleEndian, true), refused()},
    {"CsvByteOrderMarkTwice", around(kBom + kBom, kCsv, ""), refused()},
    {"CsvByteOrderMarkInsideARow", edited(kCsv, kR2, kBom + kR2), refused()},
    {"CsvLatin1Letter", edited(kCsv, ",manual", ",manu\xE4l"), refused()},
    // NUL bytes.
    {"CsvNulInAField",
     kHeader + std::string("2026-03-01T07:00:00+01:00,10,10,1,1\0,,false,end\r\n", 48)},
    {"CsvNulAtTheStart", around(std::string(1, '\0'), kCsv, ""), refused()},
    {"CsvNulAfterTheLastLine", around("", kCsv, std::string(1, '\0')), refused()},
    {"CsvNulForAComma", edited(kCsv, ",manual", std::string("\0manual", 7)), refused()},
    // What a spreadsheet would run: no field of the format can hold it, so the file is
    // refused (and an export never writes one, see below).
    {"CsvSpreadsheetFormula", kHeader + "2026-03-01T07:00:00+01:00,10,10,1,=1+1,,false,end\r\n"},
    {"CsvFormulaWithAPlus", edited(kCsv, ",8,5,true", ",8,+5,true"), refused()},
    {"CsvFormulaWithAMinus", edited(kCsv, ",4,1,false,manual", ",-4+1,1,false,manual"), refused()},
    {"CsvFormulaWithAnAt", edited(kCsv, ",manual", ",@SUM(1+1)"), refused()},
    {"CsvFormulaQuoted",
     edited(kCsv, ",manual", ",\"=HYPERLINK(\"\"http://example.com\"\",\"\"x\"\")\""), refused()},
    {"CsvFormulaAsTheStart", edited(kCsv, "2026-03-01T07:00:00+01:00", "=NOW()"), refused()},
    {"CsvFormulaAfterATab", edited(kCsv, ",manual", ",\t=1+1"), refused()},

    // ---- The CSV's values -----------------------------------------------------------------
    // Numbers as the app writes them: digits, no sign, no leading zero.
    {"CsvSignedMinutes", kHeader + "2026-03-02T07:00:00+01:00,+5,5,1,1,,false,end\r\n"},
    {"CsvMinutesWithALeadingZero", kHeader + "2026-03-02T07:00:00+01:00,010,10,1,1,,false,end\r\n"},
    {"CsvMinutesWithABlank", kHeader + "2026-03-02T07:00:00+01:00,5, 5,1,1,,false,end\r\n"},
    {"CsvMinutesInWords", kHeader + "2026-03-02T07:00:00+01:00,10,ten,1,1,,false,end\r\n"},
    {"CsvMinutesAsAFraction", edited(kCsv, ",10,10,1,1,", ",10.0,10,1,1,"), refused()},
    {"CsvMinutesInHexadecimal", edited(kCsv, ",10,10,1,1,", ",0xA,10,1,1,"), refused()},
    {"CsvMinutesBeyondAnInt", edited(kCsv, ",10,10,1,1,", ",99999999999,10,1,1,"), refused()},
    {"CsvNoMinutes", edited(kCsv, ",10,10,1,1,", ",,10,1,1,"), refused()},
    // Sessions as the app records them.
    {"CsvNegativeDuration", kHeader + "2026-03-02T07:00:00+01:00,10,-5,1,1,,false,end\r\n"},
    {"CsvAbsurdDuration", kHeader + "2026-03-02T07:00:00+01:00,5000,5000,1,1,,false,end\r\n"},
    {"CsvNoMinuteAtAll", edited(kCsv, ",10,10,1,1,", ",0,0,1,1,"), refused()},
    {"CsvMinutesOneBeyondTheLongest", edited(kCsv, ",120,120,120,", ",121,121,120,"), refused()},
    {"CsvCreditedBeyondPlanned", kHeader + "2026-03-02T07:00:00+01:00,5,9,1,1,,false,end\r\n"},
    {"CsvGongsOneBeyondTheMost", edited(kCsv, ",120,120,120,", ",120,120,121,"), refused()},
    {"CsvGongsBelowZero", edited(kCsv, ",15,12,0,3,", ",15,12,-1,3,"), refused()},
    {"CsvNoSuchGong", kHeader + "2026-03-02T07:00:00+01:00,5,5,1,9,,false,end\r\n"},
    {"CsvGongZero", edited(kCsv, ",10,10,1,1,,", ",10,10,1,0,,"), refused()},
    {"CsvMusicZero", edited(kCsv, ",8,5,true", ",8,0,true"), refused()},
    {"CsvMusicSix", edited(kCsv, ",8,5,true", ",8,6,true"), refused()},
    {"CsvIntroductionInCapitals", edited(kCsv, ",true,cancel", ",TRUE,cancel"), refused()},
    {"CsvIntroductionAsADigit", edited(kCsv, ",true,cancel", ",1,cancel"), refused()},
    {"CsvNoSuchEnding", kHeader + "2026-03-02T07:00:00+01:00,5,5,1,1,,false,ended\r\n"},
    {"CsvEndingInCapitals", edited(kCsv, ",manual", ",Manual"), refused()},
    {"CsvNoEnding", edited(kCsv, ",false,manual", ",false,"), refused()},
    // Times that exist, offsets the world has.
    {"CsvSignedHour", kHeader + "2026-03-02T-7:00:00+01:00,5,5,1,1,,false,end\r\n"},
    {"CsvImpossibleDate", kHeader + "2026-02-30T07:00:00+01:00,5,5,1,1,,false,end\r\n"},
    {"CsvLeapDayOfAnOrdinaryYear",
     edited(kCsv, "2026-03-01T07:00:00+01:00", "2025-02-29T07:00:00+01:00"), refused()},
    {"CsvLeapSecond", edited(kCsv, "2026-03-01T07:00:00+01:00", "2026-03-01T07:00:60+01:00"),
     refused()},
    {"CsvHour24", edited(kCsv, "2026-03-01T07:00:00+01:00", "2026-03-01T24:00:00+01:00"),
     refused()},
    {"CsvMonth13", edited(kCsv, "2026-03-01T07:00:00+01:00", "2026-13-01T07:00:00+01:00"),
     refused()},
    {"CsvDayZero", edited(kCsv, "2026-03-01T07:00:00+01:00", "2026-03-00T07:00:00+01:00"),
     refused()},
    {"CsvBefore2000", edited(kCsv, "2026-03-01T07:00:00+01:00", "1999-12-31T23:59:59Z"), refused()},
    {"CsvOffsetWithoutAColon",
     edited(kCsv, "2026-03-01T07:00:00+01:00", "2026-03-01T07:00:00+0100"), refused()},
    {"CsvSmallZ", edited(kCsv, "2026-03-01T07:00:00+01:00", "2026-03-01T06:00:00z"), refused()},
    {"CsvBlankForT", edited(kCsv, "2026-03-01T07:00:00+01:00", "2026-03-01 07:00:00+01:00"),
     refused()},
    {"CsvFractionOfASecond",
     edited(kCsv, "2026-03-01T07:00:00+01:00", "2026-03-01T07:00:00.5+01:00"), refused()},
    {"CsvNoOffset", edited(kCsv, "2026-03-01T07:00:00+01:00", "2026-03-01T07:00:00"), refused()},
    {"CsvDateOnly", edited(kCsv, "2026-03-01T07:00:00+01:00", "2026-03-01"), refused()},
    {"CsvOffsetOfFourteenHoursAndAMinute",
     edited(kCsv, "2026-03-01T07:00:00+01:00", "2026-03-01T07:00:00+14:01"), refused()},
    {"CsvOffsetOfFourteenAndAHalfHours",
     kHeader + "2026-03-02T07:00:00+14:30,5,5,1,1,,false,end\r\n"},
    {"CsvOffsetOfFifteenHours", kHeader + "2026-03-02T07:00:00-15:00,5,5,1,1,,false,end\r\n"},
    // Nothing that ends in the future, beyond a cancelled session's rounding.
    {"CsvStartInTheFuture", kHeader + kGood + "2027-03-02T07:00:00+01:00,10,10,1,1,,false,end\r\n"},
    {"CsvEndsFiveMinutesAhead", kHeader + "2026-03-05T07:50:00+01:00,15,15,1,1,,false,end\r\n"},
    {"CsvEndsThirtyOneSecondsAhead",
     kHeader + "2026-03-05T07:58:31+01:00,2,2,0,1,,false,cancel\r\n"},
    // Two different rows at one instant make the file impossible.
    {"CsvTwoDifferentSessionsAtOneInstant",
     kHeader + kGood + "2026-03-01T06:00:00+00:00,12,12,1,1,,false,end\r\n"},
    {"CsvOneSessionInTwoZones", around("", kCsv, "2026-03-01T06:00:00Z,10,10,1,1,,false,end\r\n"),
     refused()},
    // Huge: the picker refuses more than 8 MB; within them, no field that long.
    {"TenMegabytesOfGarbage", std::string(10 * 1024 * 1024, '\x9c'), kTooLarge},
    {"CsvEightMegabytesAndAByte", csvOfSize(kEightMegabytes + 1), refused(kTooLarge)},
    {"CsvAHugeField", edited(kCsv, ",manual", "," + std::string(7 * 1024 * 1024, 'x')), refused()},

    // ---- The backup's shape ---------------------------------------------------------------
    {"JsonEmptyObject", "{}"},
    {"JsonNull", "null"},
    {"JsonAnArray", "[]"},
    {"JsonAString", "\"lumivara-backup\""},
    {"JsonOfAnotherFormat", "{\"format\":\"other\",\"version\":1,\"settings\":{},\"sessions\":[]}"},
    {"JsonFormatInCapitals",
     edited(kBackup, "\"format\":\"lumivara-backup\"", "\"format\":\"Lumivara-Backup\""),
     refused()},
    {"JsonFormatWithABlank",
     edited(kBackup, "\"format\":\"lumivara-backup\"", "\"format\":\"lumivara-backup \""),
     refused()},
    {"JsonCutShort", backup("").substr(0, 60)},
    {"JsonCutAtAQuarter", cut(kBackup, static_cast<long>(kBackup.size() / 4)), refused()},
    {"JsonCutInHalf", cut(kBackup, static_cast<long>(kBackup.size() / 2)), refused()},
    {"JsonCutBeforeItsLastBrackets", cut(kBackup, -3), refused()},
    {"JsonCutInsideAString", cut(kBackup, 20), refused()},
    {"JsonTwice", around("", kBackup, kBackup), refused()},
    {"JsonTextAfterTheValue", around("", kBackup, "x"), refused()},
    {"JsonTrailingComma", edited(kBackup, kS0 + "]", kS0 + ",]"), refused()},
    {"JsonComment", edited(kBackup, "\"version\":1,", "\"version\":1,/* one */"), refused()},
    {"JsonSingleQuotes", edited(kBackup, "\"format\"", "'format'"), refused()},
    // Encodings and bytes that are no text.
    {"JsonUtf16LittleEndian", encoded(kBackup, Encoding::Utf16LittleEndian, true), refused()},
    {"JsonUtf16BigEndian", encoded(kBackup, Encoding::Utf16BigEndian, true), refused()},
    {"JsonByteOrderMarkTwice", around(kBom + kBom, kBackup, ""), refused()},
    {"JsonNotUtf8", backup("", session("2026-03-01T07:00:00+01:00\xC3"))},
    {"JsonLatin1Letter", edited(kBackup, "\"ending\":\"manual\"", "\"ending\":\"manu\xE4l\""),
     refused()},
    {"JsonOverlongUtf8", edited(kBackup, "\"gong\":\"4\"", "\"gong\":\"\xC0\xB4\""), refused()},
    {"JsonEncodedSurrogate", edited(kBackup, "\"gong\":\"4\"", "\"gong\":\"\xED\xA0\x80\""),
     refused()},
    {"JsonNoEscape", backup("\"gong\":\"\\u+031\"")},
    {"JsonHalfASurrogatePair", backup("", session("2026-03-01T07:00:00+01:00\\ud800"))},
    {"JsonNulAtTheEnd", around("", kBackup, std::string(1, '\0')), refused()},
    {"JsonNulInAString",
     edited(kBackup, "\"ending\":\"manual\"", std::string("\"ending\":\"man\0ual\"", 17)),
     refused()},
    {"JsonEscapedNulInAString",
     edited(kBackup, "\"ending\":\"manual\"", "\"ending\":\"manual\\u0000\""), refused()},
    // Nesting: at most 8 levels, however deep the file goes.
    {"JsonNestedNineDeep", edited(kBackup, "\"music\":\"1\"", "\"music\":[[[[[[1]]]]]]"),
     refused()},
    {"JsonNestedDeep", nested(100000)},
    {"JsonEightMegabytesOfNesting",
     same(std::string(kEightMegabytes / 2, '[') + std::string(kEightMegabytes / 2, ']')),
     refused()},
    // Huge.
    {"JsonEightMegabytesAndAByte", backupOfSize(kEightMegabytes + 1), refused(kTooLarge)},
    {"JsonAHugeString",
     edited(kBackup, "\"ending\":\"manual\"",
            "\"ending\":\"" + std::string(7 * 1024 * 1024, 'x') + "\""),
     refused()},
    // Members: exactly the format's, each once.
    {"JsonUnknownMember", backup("", "", ",\"comment\":\"hello\"")},
    {"JsonAnUnknownMemberForAKnownOne",
     edited(kBackup, "\"journalSettings\"", "\"journalSetting\""), refused()},
    {"JsonWithoutJournalSettings", edited(kBackup, ",\"journalSettings\":" + kJournalPart, ""),
     refused()},
    {"JsonWithoutSessions", edited(kBackup, ",\"sessions\":" + kSessionsPart, ""), refused()},
    {"JsonWithoutSettings", edited(kBackup, "\"settings\":" + kSettingsPart + ",", ""), refused()},
    {"JsonWithoutFormat", edited(kBackup, "\"format\":\"lumivara-backup\",", ""), refused()},
    {"JsonWithoutVersion", edited(kBackup, "\"version\":1,", ""), refused()},
    {"JsonMemberTwice", backup("", session("2026-03-01T07:00:00+01:00"), ",\"sessions\":[5]")},
    {"JsonSettingTwice", backup("\"tag\":4,\"tag\":5")},
    {"JsonUnknownSetting", backup("\"password\":\"x\"")},
    {"JsonJournalSettingInTheSettings",
     edited(kBackup, "\"maxArchiv\":7}", "\"maxArchiv\":7,\"dayStart\":240}"), refused()},
    {"JsonJournalSettingTwice",
     edited(kBackup, "\"reminder\":450}", "\"reminder\":450,\"reminder\":460}"), refused()},
    {"JsonUnknownJournalSetting",
     edited(kBackup, "\"reminder\":450}", "\"reminder\":450,\"reminderUid\":7}"), refused()},
    {"JsonSessionWithANinthMember",
     backup("", session("2026-03-01T07:00:00+01:00", "10", ",\"mood\":\"calm\""))},
    {"JsonSessionMemberTwice",
     backup("", session("2026-03-01T07:00:00+01:00", "10", ",\"gongs\":2"))},
    {"JsonSessionWithoutItsIntroduction",
     edited(kBackup, "\"introduction\":false,\"ending\":\"manual\"", "\"ending\":\"manual\""),
     refused()},
    {"JsonSessionMemberRenamed", edited(kBackup, "\"music\":\"1\"", "\"musik\":\"1\""), refused()},
    {"JsonSessionMemberInCapitals", edited(kBackup, "\"planned\":120", "\"Planned\":120"),
     refused()},

    // ---- The backup's values --------------------------------------------------------------
    // Kinds.
    {"JsonFormatAsANumber", edited(kBackup, "\"format\":\"lumivara-backup\"", "\"format\":1"),
     refused()},
    {"JsonVersionAsText", edited(kBackup, "\"version\":1", "\"version\":\"1\""), refused()},
    {"JsonVersionAsAFraction", edited(kBackup, "\"version\":1", "\"version\":1.0"), refused()},
    {"JsonSettingsAsAnArray", edited(kBackup, kSettingsPart, "[1,2]"), refused()},
    {"JsonJournalSettingsAsAnArray", edited(kBackup, kJournalPart, "[240,450]"), refused()},
    {"JsonSessionsAsAnObject", edited(kBackup, kSessionsPart, "{\"first\":" + kS1 + "}"),
     refused()},
    {"JsonASessionAsAnArray", edited(kBackup, kS1, "[\"2026-03-01T07:00:00+01:00\",10]"),
     refused()},
    {"JsonSettingTrue", edited(kBackup, "\"spielMusik\":1", "\"spielMusik\":true"), refused()},
    {"JsonSettingNull", edited(kBackup, "\"musik\":3", "\"musik\":null"), refused()},
    {"JsonSettingAnArray", edited(kBackup, "\"dauer\":20", "\"dauer\":[20]"), refused()},
    {"JsonSettingAnObject", edited(kBackup, "\"dauer\":20", "\"dauer\":{\"minutes\":20}"),
     refused()},
    {"JsonDayStartAsText", edited(kBackup, "\"dayStart\":240", "\"dayStart\":\"240\""), refused()},
    {"JsonDayStartAsAFraction", edited(kBackup, "\"dayStart\":240", "\"dayStart\":240.5"),
     refused()},
    {"JsonMinutesAsText", edited(kBackup, "\"planned\":120", "\"planned\":\"120\""), refused()},
    {"JsonIntroductionAsText",
     edited(kBackup, "\"introduction\":true", "\"introduction\":\"true\""), refused()},
    {"JsonIntroductionAsANumber", edited(kBackup, "\"introduction\":true", "\"introduction\":1"),
     refused()},
    {"JsonGongAsANumber", edited(kBackup, "\"gong\":\"8\"", "\"gong\":8"), refused()},
    {"JsonMusicNull", edited(kBackup, "\"music\":\"5\"", "\"music\":null"), refused()},
    {"JsonStartAsANumber",
     edited(kBackup, "\"start\":\"2026-03-01T07:00:00+01:00\"", "\"start\":1772344800"), refused()},
    // Numbers as JSON writes them, and whole ones where the format has them.
    {"JsonSignedNumber", backup("", session("2026-03-01T07:00:00+01:00", "+10"))},
    {"JsonNumberWithALeadingZero", backup("", session("2026-03-01T07:00:00+01:00", "010"))},
    {"JsonFractionOfAMinute", backup("", session("2026-03-01T07:00:00+01:00", "10.5"))},
    {"JsonMinutesWithAnExponent", edited(kBackup, "\"planned\":120", "\"planned\":1.2e2"),
     refused()},
    {"JsonMinutesAsAHugeUnsigned",
     edited(kBackup, "\"planned\":120", "\"planned\":18446744073709551615"), refused()},
    {"JsonSignedText", backup("\"tag\":\"+3\"")},
    {"JsonTextWithALeadingZero", backup("\"tag\":\"03\"")},
    // Ranges.
    {"JsonGongOutOfRange", backup("\"gong\":12")},
    {"JsonDayOfTheCourseBeyondAnInt", backup("\"tag\":3000000000")},
    {"JsonCourseDayZero", edited(kBackup, "\"tag\":7", "\"tag\":0"), refused()},
    {"JsonTotalBelowZero", edited(kBackup, "\"gesamtMinuten\":250", "\"gesamtMinuten\":-1"),
     refused()},
    {"JsonTotalBeyondAnInt",
     edited(kBackup, "\"gesamtMinuten\":250", "\"gesamtMinuten\":2147483648"), refused()},
    {"JsonTotalAsAHugeUnsigned",
     edited(kBackup, "\"gesamtMinuten\":250", "\"gesamtMinuten\":18446744073709551615"), refused()},
    {"JsonBrightnessAboveOne", edited(kBackup, "\"gamma\":0.5", "\"gamma\":1.5"), refused()},
    {"JsonBrightnessBelowZero", edited(kBackup, "\"gamma\":0.5", "\"gamma\":-0.1"), refused()},
    {"JsonDurationZero", edited(kBackup, "\"dauer\":20", "\"dauer\":0"), refused()},
    {"JsonDurationWithAFraction", edited(kBackup, "\"dauer\":20", "\"dauer\":20.5"), refused()},
    {"JsonIntroductionSwitchTwo", edited(kBackup, "\"einleitungen\":1", "\"einleitungen\":2"),
     refused()},
    {"JsonDayStartAfterSix", edited(kBackup, "\"dayStart\":240", "\"dayStart\":361"), refused()},
    {"JsonDayStartBeforeMidnight", edited(kBackup, "\"dayStart\":240", "\"dayStart\":-30"),
     refused()},
    {"JsonReminderAtTheNextMidnight", edited(kBackup, "\"reminder\":450", "\"reminder\":1440"),
     refused()},
    {"JsonSessionOffsetOfFifteenHours",
     edited(kBackup, "2026-01-15T22:45:00-05:00", "2026-01-15T22:45:00-15:00"), refused()},
    {"JsonSessionBefore2000",
     edited(kBackup, "2026-01-15T22:45:00-05:00", "1999-01-15T22:45:00-05:00"), refused()},
    {"JsonFormulaInAnEnding", edited(kBackup, "\"ending\":\"manual\"", "\"ending\":\"=1+1\""),
     refused()},
    {"JsonSessionEndsAhead", backup("", session("2026-03-05T07:50:00+01:00", "15"))},
    {"JsonTwoDifferentSessionsAtOneInstant", backup("", session("2026-03-01T07:00:00+01:00") + "," +
                                                            session("2026-03-01T06:00:00Z", "12"))},
    {"JsonOneSessionInTwoZones",
     edited(kBackup, kS0 + "]",
            kS0 + ",\n" + std::string(kS1).replace(10, 25, "2026-03-01T06:00:00Z") + "]"),
     refused()},
    // Versions.
    {"JsonNewerVersion",
     "{\"format\":\"lumivara-backup\",\"version\":2,\"settings\":{},\"sessions\":[]}",
     kNewerBackup},
    {"JsonTheGoodBackupOfANewerVersion", edited(kBackup, "\"version\":1", "\"version\":2"),
     refused(kNewerBackup)},
    {"JsonVersionZero", edited(kBackup, "\"version\":1", "\"version\":0"), refused()},
    {"JsonVersionBelowZero", edited(kBackup, "\"version\":1", "\"version\":-1"), refused()},

    // ---- The settings file it goes into ---------------------------------------------------
    // A good backup into a journal this version cannot write: refused whole, settings too.
    {"IntoAJournalOfAForeignLayout",
     backup("\"gesamtMinuten\":500,\"tag\":9,\"dauer\":20,\"gong\":4",
            session("2026-03-01T07:00:00+01:00")),
     kForeignJournal, "ALTER TABLE journal_sessions ADD COLUMN mood TEXT"},
    {"IntoAJournalOfANewerVersion",
     backup("\"gesamtMinuten\":500,\"tag\":9,\"dauer\":20,\"gong\":4",
            session("2026-03-01T07:00:00+01:00")),
     kNewerJournal, "UPDATE journal_schema SET version = 2"},
    {"IntoASettingsFileNotReadYet", same(kBackup), refused(kUnread), {nullptr, true}},
    {"IntoAJournalThatRefusesARow", same(kBackup), refused(kNotSaved), {kRefusesThirtyMinutes}},
    // The import's save waits for the file in vain; what it brought is gone from memory, so
    // the save at the end, with the file free again, writes none of it.
    {"IntoASettingsFileLockedWhenItIsSaved",
     same(kBackup),
     refused(kNotSaved),
     {nullptr, false, true}},
};

// The settings file as far as an import may change it: every stored value ("box/key" ->
// quote(value)), the journal's rows and the file's tables.
struct FileState {
  std::map<std::string, std::string> values;
  std::vector<std::string> rows;
  std::string schema;
};

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < text.size();) {
    const auto nl = text.find('\n', at);
    out.push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  return out;
}

FileState fileState(const lvtest::TempStore& db) {
  FileState s;
  for (const std::string& l :
       linesOf(sqlText(db.path(),
                       "SELECT box || '/' || key || '=' || quote(value) FROM "
                       "box_values ORDER BY box, key"))) {
    const auto eq = l.find('=');
    s.values[l.substr(0, eq)] = l.substr(eq + 1);
  }
  s.rows = linesOf(sqlText(db.path(),
                           "SELECT start_utc || '|' || start_local || '|' || utc_offset || '|' ||"
                           " planned || '|' || credited || '|' || gongs || '|' || gong || '|' ||"
                           " music || '|' || introduction || '|' || ending"
                           " FROM journal_sessions ORDER BY start_utc"));
  s.schema = sqlText(db.path(),
                     "SELECT type || ' ' || name || ' ' || ifnull(sql, '') FROM sqlite_schema"
                     " ORDER BY name");
  return s;
}

// A practised user's settings file: every setting at a value of its own, the journal's
// settings, and the four seeded sessions.
void seedForImport(const lvtest::TempStore& db) {
  seedJournal(db);
  lv::SqliteStore store(db.path());
  auto& box = store.box("settings");
  for (const auto& [key, value] : std::map<std::string, lv::StoreValue>{{"einleitungen", 0.0},
                                                                        {"gong", std::string("2")},
                                                                        {"musik", 2.0},
                                                                        {"spielMusik", 0.0},
                                                                        {"dauer", 10.0},
                                                                        {"anzahl", 1.0},
                                                                        {"gamma", 0.7},
                                                                        {"maxArchiv", 3.0}})
    box.set(key, value);
  store.box("journal").set("dayStart", 120.0);
  store.box("journal").set("reminder", 480.0);
  EXPECT_TRUE(store.save());
}

class Import : public ::testing::TestWithParam<ImportCase> {};

TEST_P(Import, ThroughTheScreenRefusesTheWholeFileOrTakesExactlyWhatItBrings) {
  const ImportCase& c = GetParam();
  lvtest::TempStore db;
  seedForImport(db);
  if (c.before.sql) sql(db.path(), c.before.sql);
  const std::string path = tempFile(db, "picked", c.file());
  const FileState before = fileState(db);
  std::optional<lvtest::Lock> lock;
  if (c.before.locked) lock.emplace(db.path());
  auto options = lvtest::defaultOptions();
  options.store = db.path();
  testing::internal::CaptureStderr();
  lvtest::StepRunner app(options);
  app(kToJournal);
  const auto stateBefore = app("state\n");
  if (c.before.lockedWhenPicked) lock.emplace(db.path());
  Output shownAfter;
  shownAfter.lines =
      app("offer " + path + "\nclock 2026-03-05 08:00:00\ntap Importieren\nwait 10\nshow\n");
  const auto stateAfter = app("state\n");
  lock.reset();
  // An orderly end saves whatever is in memory: a refused import has left nothing there.
  app("quit\n");
  testing::internal::GetCapturedStderr();
  const FileState after = fileState(db);

  if (c.outcome.says) {
    EXPECT_EQ(shown(shownAfter, c.outcome.says).size(), 1u);
    EXPECT_TRUE(shownAfter.with("Importiert").empty());
    EXPECT_EQ(stateAfter, stateBefore);
    EXPECT_EQ(after.values, before.values);
    EXPECT_EQ(after.rows, before.rows);
    EXPECT_EQ(after.schema, before.schema);
    return;
  }
  const std::string line = "Importiert: " + std::to_string(c.outcome.added) + " neue Sitzung";
  EXPECT_EQ(shownAfter.with("\"text\":\"" + line).size(), 1u) << line;
  auto expected = before.values;
  for (const auto& [key, value] : c.outcome.changes) expected[key] = value;
  EXPECT_EQ(after.values, expected);
  // Every row the journal held stays as it was; the new ones join them.
  const std::set<std::string> now(after.rows.begin(), after.rows.end());
  for (const auto& r : before.rows) EXPECT_TRUE(now.count(r)) << r;
  EXPECT_EQ(after.rows.size(), before.rows.size() + static_cast<std::size_t>(c.outcome.added));
}

INSTANTIATE_TEST_SUITE_P(Journal, Import, ::testing::ValuesIn(importCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The rows the good files bring, exactly as they were written.
TEST(ImportFiles, TheGoodFilesBringTheirSessionsAsWritten) {
  for (const std::string* file : {&kCsv, &kBackup}) {
    lvtest::TempStore db;
    seedForImport(db);
    const std::string path = tempFile(db, "picked", *file);
    auto out = run(db, std::string(kToJournal) + "offer " + path +
                           "\ntap Importieren\nwait 10\nkill\njournal\n");
    ASSERT_EQ(out.status, 0) << out.lines.back();
    auto rows = out.with("\"session\"");
    ASSERT_EQ(rows.size(), 8u);
    const std::vector<std::string> expected = {
        "{\"session\":\"2026-01-15T22:45:00-05:00\",\"planned\":120,\"credited\":120,"
        "\"gongs\":120,\"gong\":\"4\",\"music\":\"1\",\"introduction\":false,\"ending\":"
        "\"manual\"}",
        "{\"session\":\"2026-02-20T06:30:00+01:00\",\"planned\":30,\"credited\":25,\"gongs\":3,"
        "\"gong\":\"8\",\"music\":\"5\",\"introduction\":true,\"ending\":\"cancel\"}",
        "{\"session\":\"2026-02-28T07:00:00+01:00\",\"planned\":15,\"credited\":12,\"gongs\":0,"
        "\"gong\":\"3\",\"music\":\"\",\"introduction\":false,\"ending\":\"interrupted\"}",
        "{\"session\":\"2026-03-01T07:00:00+01:00\",\"planned\":10,\"credited\":10,\"gongs\":1,"
        "\"gong\":\"1\",\"music\":\"\",\"introduction\":false,\"ending\":\"end\"}"};
    for (const auto& e : expected) EXPECT_EQ(std::count(rows.begin(), rows.end(), e), 1) << e;
  }
}

// The picker refuses more than 8 MB; the import's own reading holds the same bound, for a
// platform whose picker hands over more (a CSV at the bound is taken through the screen above).
TEST(ImportFiles, AreReadUpToEightMegabytesAndNotAByteMore) {
  std::string reason;
  const auto now = lv::civilSeconds({2026, 3, 5, 7, 0, 0});
  EXPECT_TRUE(lv::app::parseImport(backupOfSize(kEightMegabytes)(), now, reason)) << reason;
  EXPECT_FALSE(lv::app::parseImport(backupOfSize(kEightMegabytes + 1)(), now, reason));
  EXPECT_FALSE(lv::app::parseImport(csvOfSize(kEightMegabytes + 1)(), now, reason));
}

// Reads a file with `room` bytes of address space beyond what the process holds, and ends the
// process: 0 when it is refused, 1 when taken (a failed allocation ends it otherwise).
[[noreturn]] void importWithin(const std::string& file, rlim_t room) {
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  room += static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
  const rlimit limit{room, room};
  if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
  std::string reason;
  std::_Exit(lv::app::parseImport(file, lv::civilSeconds({2026, 3, 5, 7, 0, 0}), reason) ? 1 : 0);
}

// 8 MB of nesting are refused at the ninth level, before anything deeper is built: the reading
// fits in a quarter of a gigabyte beyond what the process holds, where building the four
// million levels would take several times that (a phone's browser tab would not survive it).
TEST(ImportFiles, EightMegabytesOfNestingAreRefusedWithoutBeingBuilt) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator holds its address space from the start";
#endif
  const std::string deep =
      std::string(kEightMegabytes / 2, '[') + std::string(kEightMegabytes / 2, ']');
  EXPECT_EXIT(importWithin(deep, rlim_t{256} << 20), testing::ExitedWithCode(0), "");
}

// Texts a spreadsheet would run, in rows of the journal that another program wrote: the export
// writes each after an apostrophe, so that a spreadsheet opening the file (read here by
// Python's csv module, as one reads it) finds no cell that begins a formula, and the texts are
// kept behind their apostrophes. The backup, which no spreadsheet runs, keeps them as they are.
TEST(JournalFiles, AnExportedCsvHoldsNoCellASpreadsheetWouldRun) {
  lvtest::TempStore db;
  seedJournal(db);
  const std::vector<std::array<std::string, 3>> texts = {
      {"=1+1", "+A1", "@SUM(A1:A9)"},
      {"-2+3", "\t=1", "\r=2"},
      {"=HYPERLINK(\"http://example.com\",\"x\")", "=cmd|' /C calc'!A0", "-"}};
  {
    sqlite3* file = nullptr;
    ASSERT_EQ(sqlite3_open(db.path().c_str(), &file), SQLITE_OK);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const lv::LocalTime start{2026, 3, 2, 7 + static_cast<int>(i), 0, 0};
      sqlite3_stmt* s = nullptr;
      sqlite3_prepare_v2(
          file, "INSERT INTO journal_sessions VALUES (?1, ?2, 60, 10, 10, 1, ?3, ?4, 0, ?5)", -1,
          &s, nullptr);
      char local[32];
      std::snprintf(local, sizeof local, "2026-03-02T%02d:00:00", start.hour);
      sqlite3_bind_int64(s, 1, lv::civilSeconds(start) - 3600);
      sqlite3_bind_text(s, 2, local, -1, SQLITE_TRANSIENT);
      for (int c = 0; c < 3; ++c)
        sqlite3_bind_text(s, 3 + c, texts[i][c].c_str(), -1, SQLITE_TRANSIENT);
      EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
      sqlite3_finalize(s);
    }
    sqlite3_close(file);
  }
  auto out = run(db, std::string(kToJournal) +
                         "tap Exportieren\nwait 10\ndocument lumivara-journal.csv\n"
                         "document lumivara-backup.json\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  auto text = [&out](const std::string& name) {
    auto line = lv::readJson(out.last("\"document\":\"" + name + "\""));
    return line ? line->at("text").get<std::string>() : std::string();
  };
  const std::string csv = tempFile(db, "exported.csv", text("lumivara-journal.csv"));
  lv::Json expected = lv::Json::array();
  for (const auto& row : texts)
    for (const auto& t : row) expected.push_back(t);
  const std::string kept = tempFile(db, "kept.json", lv::dumpJson(expected));
  const std::string script = tempFile(db, "cells.py", R"(import csv, json, re, sys
rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))
assert len(rows) == 8, len(rows)
kept = set()
for row in rows:
    assert len(row) == 8, row
    for cell in row:
        runs = cell[:1] in ('=', '+', '@', '\t', '\r') or (
            cell[:1] == '-' and not re.fullmatch(r'-[0-9]+', cell))
        assert not runs, repr(cell)
        if cell.startswith("'"):
            kept.add(cell[1:])
for text in json.load(open(sys.argv[2], encoding='utf-8')):
    assert text in kept, repr(text)
print('ok')
)");
  std::string printed;
  const std::string command = "/usr/bin/python3 " + script + " " + csv + " " + kept + " 2>&1";
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) printed += buf;
    EXPECT_EQ(pclose(p), 0) << printed;
  }
  EXPECT_EQ(printed, "ok\n");
  const std::string json = text("lumivara-backup.json");
  for (const auto& row : texts)
    for (const auto& t : row) EXPECT_NE(json.find(lv::dumpJson(t)), std::string::npos) << t;
}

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

}  // namespace
