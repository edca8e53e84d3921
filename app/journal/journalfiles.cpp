/*
 * Writes the journal as a CSV table and as a JSON backup, writes a daily reminder as a calendar
 * file, and reads the first two back. An import has two stages: parseImport checks the whole text
 * and collects it without touching the app, then importJournal applies the result to journal,
 * settings and state. Sessions of both formats pass through entryFromFields and Rows, so they meet
 * the same checks, and one bad record refuses the file. If the final save fails, the store is
 * reverted and the earlier state put back.
 */
#include "app/journal/journalfiles.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "app/core/context.h"
#include "app/core/startup.h"
#include "app/core/translations.h"
#include "app/journal/journalstore.h"
#include "engine/jsonreader.h"
#include "engine/numbers.h"

namespace lv::app {

namespace {

const char* const kDamaged =
    "Die Datei ist beschädigt oder keine Lumivara-Datei; nichts wurde geändert.";
const char* const kNewerBackup =
    "Eine neuere Version der App hat diese Sicherung geschrieben; nichts wurde geändert.";

// A text field as RFC 4180 writes it. One a spreadsheet would run as a formula (it begins with
// =, +, -, @, a tab or a carriage return; no value the app records does) is written quoted,
// after an apostrophe, which a spreadsheet shows as text and never runs.
std::string csvField(const std::string& s) {
  const bool formula =
      !s.empty() && std::string_view("=+-@\t\r").find(s[0]) != std::string_view::npos;
  if (!formula && s.find_first_of(",\"\r\n") == std::string::npos) return s;
  // A quote inside is doubled: a"b becomes "a""b", and -5 becomes "'-5".
  std::string q = formula ? "\"'" : "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// A whole number written as this app writes it (plain digits, no sign, no leading zero),
// within [lo, hi].
bool wholeField(std::string_view s, int lo, int hi, int& out) {
  long long value = 0;
  // The range is checked while the value is still a long long, so the cast cannot cut it. On
  // failure out keeps its old value.
  if (!canonicalWhole(s, value) || value < lo || value > hi) return false;
  out = static_cast<int>(value);
  return true;
}

// Fixed-width digits of a date or time ("05", "2026").
bool digits(std::string_view s, int& out) {
  // Has no overflow check, so it suits short fields only; the callers pass 2 or 4 digits. Empty
  // text gives false.
  out = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return !s.empty();
}

// Every field of a session, whichever file it came from.
bool validEntry(const JournalEntry& e, std::int64_t nowUtc) {
  auto choice = [](const std::string& s, int hi) {
    // One digit from 1 to hi: with hi 8, "8" passes, while "9", "0" and "10" do not. The sum with
    // '0' only works for hi up to 9.
    return s.size() == 1 && s[0] >= '1' && s[0] <= '0' + hi;
  };
  if (e.plannedMinutes < 1 || e.plannedMinutes > 120) return false;
  // Credit lies between 1 and the planned time: of 20 planned minutes, 20 may be credited, but not
  // 0 or 21.
  if (e.creditedMinutes < 1 || e.creditedMinutes > e.plannedMinutes) return false;
  if (e.gongs < 0 || e.gongs > 120) return false;
  if (!choice(e.gong, 8) || (!e.music.empty() && !choice(e.music, 5))) return false;
  if (!knownEnding(e.ending)) return false;
  // Not before the app could exist, not ending in the future (as the add-session screen).
  return e.start.year >= 2000 && !endsInTheFuture(e, nowUtc);
}

// RFC 4180 records: fields quoted or not, CRLF (or LF) between records, no bare CR.
bool csvRecords(const std::string& text, std::vector<std::vector<std::string>>& records) {
  // fields holds the record being read and starts with one empty field, which the characters fill.
  // quoted means inside quotes; wasQuoted means the field has had its quotes, after which only a
  // comma, a line end or the end of the text may follow. The text "a,b",c gives the two fields a,b
  // and c.
  std::vector<std::string> fields(1);
  bool quoted = false, wasQuoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
      continue;
    }
    if (c == '"') {
      if (!fields.back().empty() || wasQuoted) return false;
      quoted = wasQuoted = true;
    } else if (c == ',') {
      fields.emplace_back();
      wasQuoted = false;
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) return false;
      // Steps over the line feed of the pair, which would otherwise end a second, empty record.
      if (c == '\r') ++i;
      records.push_back(std::move(fields));
      // A moved-from vector has no promised content, so the next record gets its one empty field
      // set here.
      fields.assign(1, "");
      wasQuoted = false;
    } else {
      if (wasQuoted) return false;
      fields.back() += c;
    }
  }
  if (quoted) return false;
  // A last record may lack its line break. After a final break only one empty field is left, and
  // that adds no record.
  if (fields.size() > 1 || !fields[0].empty()) records.push_back(std::move(fields));
  return true;
}

// Split by the same reader as the file, so the two compare field by field.
std::vector<std::string> headerFields() {
  std::vector<std::vector<std::string>> records;
  csvRecords(kCsvHeader, records);
  return records.at(0);
}

// Takes the eight fields in the column order journalCsv writes; both must change together. It
// settles only the form: 9999 is a wide bound, and validEntry judges the real ranges.
std::optional<JournalEntry> entryFromFields(const std::vector<std::string>& f) {
  if (f.size() != 8) return std::nullopt;
  JournalEntry e;
  if (!parseIsoTime(f[0], e.start, e.utcOffsetMinutes)) return std::nullopt;
  if (!wholeField(f[1], 0, 9999, e.plannedMinutes) ||
      !wholeField(f[2], 0, 9999, e.creditedMinutes) || !wholeField(f[3], 0, 9999, e.gongs))
    return std::nullopt;
  e.gong = f[4];
  e.music = f[5];
  if (f[6] != "true" && f[6] != "false") return std::nullopt;
  e.introduction = f[6] == "true";
  e.ending = f[7];
  return e;
}

// The rows of a file, once each: the same session twice counts once, two different ones at
// one instant make the file impossible.
class Rows {
 public:
  explicit Rows(std::int64_t nowUtc) : nowUtc_(nowUtc) {}
  bool take(const std::optional<JournalEntry>& e) {
    if (!e || !validEntry(*e, nowUtc_)) return false;
    auto at = journalSlot(rows_, e->startUtc());
    if (at != rows_.end() && at->startUtc() == e->startUtc()) return *at == *e;
    rows_.insert(at, *e);
    return true;
  }
  // Only callable on an object given up with std::move, since it empties the collection.
  std::vector<JournalEntry> rows() && { return std::move(rows_); }

 private:
  std::int64_t nowUtc_;
  std::vector<JournalEntry> rows_;  // sorted by start
};

bool readCsv(const std::string& body, Rows& rows) {
  std::vector<std::vector<std::string>> records;
  // The whole header must match, so an added column refuses the file. A header without rows passes
  // and brings no session.
  if (!csvRecords(body, records) || records.empty() || records[0] != headerFields()) return false;
  for (std::size_t i = 1; i < records.size(); ++i)
    if (!rows.take(entryFromFields(records[i]))) return false;
  return true;
}

// A member of a session object, of the JSON kind its field has.
std::optional<std::string> textMember(const Json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Returned as text because entryFromFields takes CSV fields. A JSON number with a fraction part,
// such as 20.0, is refused.
std::optional<std::string> wholeMember(const Json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end() || !it->is_number_integer()) return std::nullopt;
  const auto n = it->get<long long>();
  if (n < 0 || n > 9999) return std::nullopt;
  return std::to_string(n);
}

// Exactly these members, each once (the reader refuses a member named twice).
bool hasMembers(const Json& o, std::initializer_list<const char*> names) {
  // Equal counts and no unknown name together mean that none is missing, given that names are
  // unique.
  if (!o.is_object() || o.size() != names.size()) return false;
  for (const auto& item : o.items()) {
    const std::string& key = item.key();
    if (std::none_of(names.begin(), names.end(), [&key](const char* n) { return key == n; }))
      return false;
  }
  return true;
}

std::optional<StoreValue> storeValue(const Json& v) {
  if (v.is_number_integer()) return StoreValue{static_cast<double>(v.get<long long>())};
  if (v.is_number_float()) return StoreValue{v.get<double>()};
  if (v.is_string()) return StoreValue{v.get<std::string>()};
  return std::nullopt;
}

// A backup: its format, then its version, then every part of it; reason says why not.
bool readBackup(const std::string& body, Rows& rows, ImportData& data, const char*& reason) {
  auto doc = readJson(body, {kLargestImport, 8});
  if (!doc || !doc->is_object()) return false;
  auto format = textMember(*doc, "format");
  auto version = doc->find("version");
  if (format != "lumivara-backup" || version == doc->end() || !version->is_number_integer())
    return false;
  // Tested before the member list, because a later version may have other members and should get
  // its own message rather than the one for damage.
  if (version->get<long long>() > 1) {
    reason = kNewerBackup;
    return false;
  }
  if (version->get<long long>() != 1 ||
      !hasMembers(*doc, {"format", "version", "settings", "journalSettings", "sessions"}))
    return false;
  const Json& settings = doc->at("settings");
  const Json& sessions = doc->at("sessions");
  if (!settings.is_object() || !sessions.is_array()) return false;
  for (const auto& item : settings.items()) {
    const std::string& key = item.key();
    const Setting* s = findSetting(key);
    auto given = storeValue(item.value());
    // An unknown key and an unacceptable value both end as nullopt. What is kept is the value
    // acceptedSetting returned, not the one from the file.
    auto accepted = s && given ? acceptedSetting(*s, *given) : std::nullopt;
    if (!accepted) return false;
    data.settings[key] = *accepted;
  }
  if (const Json& j = doc->at("journalSettings"); j.is_object()) {
    for (const auto& item : j.items()) {
      const std::string& key = item.key();
      const Json& value = item.value();
      auto s = std::find_if(std::begin(kJournalSettings), std::end(kJournalSettings),
                            [&key](const Setting& k) { return key == k.key; });
      auto given = storeValue(value);
      // The end test must come first, as *s is read last. A number such as 240.0 is refused: these
      // settings must be JSON integers.
      if (s == std::end(kJournalSettings) || !given || !value.is_number_integer() ||
          !acceptedSetting(*s, *given))
        return false;
      data.journalSettings[key] = static_cast<int>(value.get<long long>());
    }
  } else {
    return false;
  }
  for (const Json& s : sessions) {
    if (!hasMembers(s, {"start", "planned", "credited", "gongs", "gong", "music", "introduction",
                        "ending"}))
      return false;
    auto start = textMember(s, "start"), planned = wholeMember(s, "planned"),
         credited = wholeMember(s, "credited"), gongs = wholeMember(s, "gongs"),
         gong = textMember(s, "gong"), music = textMember(s, "music"),
         ending = textMember(s, "ending");
    const Json& intro = s.at("introduction");
    if (!start || !planned || !credited || !gongs || !gong || !music || !ending ||
        !intro.is_boolean())
      return false;
    if (!rows.take(entryFromFields({*start, *planned, *credited, *gongs, *gong, *music,
                                    intro.get<bool>() ? "true" : "false", *ending})))
      return false;
  }
  return true;
}

Json jsonOf(const StoreValue& v) {
  if (auto* d = std::get_if<double>(&v)) {
    // A whole number is written without a fraction: 20.0 becomes 20, while 0.5 stays 0.5.
    if (*d == static_cast<double>(static_cast<long long>(*d))) return static_cast<long long>(*d);
    return *d;
  }
  return std::get<std::string>(v);
}

std::string calendarText(const std::string& text) {
  // TEXT values escape these (RFC 5545, 3.3.11).
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    if (c == ',' || c == ';' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

// Accepts just two lengths: 20 characters ending in Z, or 25 ending in an offset like +01:00. The
// length test comes first because the fixed positions below rely on it. After a false result t may
// be partly filled.
bool parseIsoTime(const std::string& s, LocalTime& t, int& offsetMinutes) {
  if (s.size() != 20 && s.size() != 25) return false;
  auto num = [&s](std::size_t at, std::size_t len, int& out) {
    return digits(std::string_view(s).substr(at, len), out);
  };
  if (s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':') return false;
  if (!num(0, 4, t.year) || !num(5, 2, t.month) || !num(8, 2, t.day) || !num(11, 2, t.hour) ||
      !num(14, 2, t.minute) || !num(17, 2, t.second) || !validTime(t))
    return false;
  if (s.size() == 20) {
    offsetMinutes = 0;
    return s[19] == 'Z';
  }
  int oh = 0, om = 0;
  if ((s[19] != '+' && s[19] != '-') || s[22] != ':' || !num(20, 2, oh) || !num(23, 2, om) ||
      om > 59 || oh * 60 + om > kLargestOffsetMinutes)
    return false;
  // An offset of -05:30 gives -(5 * 60 + 30) = -330.
  offsetMinutes = (s[19] == '-' ? -1 : 1) * (oh * 60 + om);
  return true;
}

std::string journalCsv(const std::vector<JournalEntry>& rows) {
  std::string out = std::string(kCsvHeader) + "\r\n";
  for (const JournalEntry& e : rows) {
    out += isoTime(e) + "," + std::to_string(e.plannedMinutes) + "," +
           std::to_string(e.creditedMinutes) + "," + std::to_string(e.gongs) + "," +
           csvField(e.gong) + "," + csvField(e.music) + "," + (e.introduction ? "true" : "false") +
           "," + csvField(e.ending) + "\r\n";
  }
  return out;
}

std::string backupJson(AppContext& ctx, const std::vector<JournalEntry>& rows) {
  Json head = {{"format", "lumivara-backup"}, {"version", 1}};
  Json settings = Json::object();
  // A setting the box does not hold is left out rather than written with a default.
  for (const Setting& s : kSettings)
    if (auto v = ctx.box.read(s.key)) settings[s.key] = jsonOf(*v);
  head["settings"] = std::move(settings);
  head["journalSettings"] = {{journalKeys::dayStart, dayStartMinutes(ctx.services.store)},
                             {journalKeys::reminder, reminderMinutes(ctx.services.store)}};
  // One session a line, so the file reads (and compares) line by line.
  std::string out = dumpJson(head);
  // Takes off the head's closing brace so that the sessions can be added by hand as its last
  // member; the return puts the brace back. readBackup insists on this member, even when the list
  // is empty.
  out.pop_back();
  out += ",\"sessions\":[";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const JournalEntry& e = rows[i];
    const Json session = {{"start", isoTime(e)},
                          {"planned", e.plannedMinutes},
                          {"credited", e.creditedMinutes},
                          {"gongs", e.gongs},
                          {"gong", e.gong},
                          {"music", e.music},
                          {"introduction", e.introduction},
                          {"ending", e.ending}};
    out += (i ? ",\n" : "\n") + dumpJson(session);
  }
  return out + "]}\n";
}

std::string reminderCalendar(const Reminder& r) {
  const int m = r.minutesAfterMidnight;
  char start[32], stamp[32];
  // The start has no Z, so it is local time wherever the calendar is; the stamp below is UTC and
  // has one. 1110 minutes give T183000.
  std::snprintf(start, sizeof start, "%04d%02d%02dT%02d%02d00", r.today.year, r.today.month,
                r.today.day, m / 60 % 24, m % 60);
  const LocalTime now = civilTime(r.nowUtc);
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02dT%02d%02d%02dZ", now.year, now.month, now.day,
                now.hour, now.minute, now.second);
  const std::string text = calendarText(r.summary);
  return std::string("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Lumivara//Journal//EN\r\n") +
         "BEGIN:VEVENT\r\nUID:" + r.uid + "\r\nDTSTAMP:" + stamp + "\r\nDTSTART:" + start +
         "\r\nDURATION:PT10M\r\nRRULE:FREQ=DAILY\r\nTRANSP:TRANSPARENT\r\nSUMMARY:" + text +
         "\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:" + text +
         "\r\nTRIGGER:PT0M\r\nEND:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

std::optional<ImportData> parseImport(const std::string& text, std::int64_t nowUtc,
                                      std::string& reason) {
  const char* why = kDamaged;
  // Set before any test and left in place on success, so callers must go by the optional and not
  // by the reason.
  reason = why;
  if (text.size() > kLargestImport) return std::nullopt;
  std::string_view body = text;
  if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);  // a byte-order mark
  ImportData data;
  Rows rows(nowUtc);
  // A text that starts with the CSV header is read as CSV; anything else has to be a backup.
  const bool csv = body.substr(0, std::string_view(kCsvHeader).size()) == kCsvHeader;
  if (!(csv ? readCsv(std::string(body), rows) : readBackup(std::string(body), rows, data, why))) {
    reason = why;
    return std::nullopt;
  }
  data.rows = std::move(rows).rows();
  return data;
}

ImportResult importJournal(AppContext& ctx, const std::string& text) {
  const std::string& lang = *ctx.state.language;
  auto refused = [&lang](const char* key) { return ImportResult{false, 0, translate(key, lang)}; };
  // The refusals down to the first save come before the journal or a setting is changed, which is
  // what lets them say that nothing was imported.
  switch (ctx.journal.layout()) {
    case JournalStore::Layout::Newer:
      return refused(
          "Eine neuere Version der App hat dieses Journal geschrieben; nichts wurde importiert.");
    case JournalStore::Layout::Foreign:
      return refused(
          "Dieses Journal hat eine Form, die die App nicht kennt; nichts wurde importiert.");
    case JournalStore::Layout::Ours:
      break;
  }
  if (ctx.box.unread())
    return refused(
        "Deine Einstellungen können gerade nicht gelesen werden; nichts wurde importiert.");
  std::string reason;
  auto data = parseImport(text, ctx.services.clock.wallSeconds(), reason);
  if (!data) return refused(reason.c_str());
  const char* notSaved = "Der Import konnte nicht gespeichert werden; nichts wurde geändert.";
  KeyValueStore& store = ctx.services.store;
  // Whatever else waits to be saved goes first, so that the import's save holds it alone.
  if (!store.save()) return refused(notSaved);
  // A full copy, taken before the first change, because the state is put back separately from the
  // store if the last save fails.
  const AppState before = ctx.state;
  int added = 0;
  // Counts only the sessions add() took, so the message can name fewer than the file holds, even
  // 0.
  for (const JournalEntry& e : data->rows) added += ctx.journal.add(e) ? 1 : 0;
  for (const auto& [key, v] : data->settings) {
    const Setting& s = setting(key);
    if (s.key == std::string_view(keys::gesamtMinuten)) {
      // The total never falls, and grows as the file holds it at the save.
      const int total = static_cast<int>(numericValue(v).value_or(0));
      // Adds just the difference: 500 in the file against 300 here adds 200, while 200 against 300
      // changes nothing.
      if (total > ctx.box.gesamtMinuten()) ctx.box.addMinutes(total - ctx.box.gesamtMinuten());
    } else if (s.restored) {
      // A setting not marked restored was checked by the reader but is not applied.
      ctx.box.write(key, v);
    }
  }
  for (const auto& [key, minutes] : data->journalSettings)
    store.box(journalKeys::box).set(key, static_cast<double>(minutes));
  // The box's values into the state as start-up reads them: the same ranges, the same
  // corrections, the archive bound.
  readSettings(ctx);
  if (!store.save()) {
    // The state goes back along with the store, since readSettings has already filled it from the
    // imported values.
    store.revert();
    ctx.state = before;
    return refused(notSaved);
  }
  return {true, added, translateWith("journal-importiert", lang, {std::to_string(added)})};
}

}  // namespace lv::app
