#include "app/journal/journalfiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string_view>

#include "app/core/context.h"
#include "app/core/translations.h"
#include "app/journal/journalmodel.h"
#include "app/journal/journalstore.h"
#include "engine/json.h"
#include "engine/numbers.h"

namespace lv::app {

namespace {

std::string csvField(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

std::string jsonString(const std::string& s) { return jsonQuoted(s); }

std::string jsonNumber(double d) {
  char buf[32];
  if (std::floor(d) == d && std::fabs(d) < 1e15)
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(d));
  else
    std::snprintf(buf, sizeof buf, "%.17g", d);
  return buf;
}

// A small JSON reader: enough for the backup, strict about everything else.
struct Json {
  enum class Kind { Null, Bool, Number, Text, Array, Object } kind = Kind::Null;
  bool b = false;
  double n = 0;
  std::string s;
  std::vector<Json> items;
  std::vector<std::pair<std::string, Json>> members;
  const Json* get(const std::string& k) const {
    for (const auto& [key, v] : members)
      if (key == k) return &v;
    return nullptr;
  }
};

class JsonReader {
 public:
  explicit JsonReader(const std::string& t) : t_(t) {}
  bool document(Json& out) {
    if (!value(out, 0)) return false;
    space();
    return i_ == t_.size();
  }

 private:
  void space() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\r' || t_[i_] == '\t'))
      ++i_;
  }
  bool literal(const char* w) {
    const std::string word(w);
    if (t_.compare(i_, word.size(), word) != 0) return false;
    i_ += word.size();
    return true;
  }
  bool text(std::string& out) {
    if (i_ >= t_.size() || t_[i_] != '"') return false;
    ++i_;
    while (i_ < t_.size() && t_[i_] != '"') {
      char c = t_[i_++];
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i_ >= t_.size()) return false;
      char e = t_[i_++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case 'r':
          out += '\r';
          break;
        case 'u': {
          // Only the control characters the writer escapes.
          if (i_ + 4 > t_.size()) return false;
          unsigned v = 0;
          if (std::sscanf(t_.substr(i_, 4).c_str(), "%4x", &v) != 1 || v >= 0x80) return false;
          out += static_cast<char>(v);
          i_ += 4;
          break;
        }
        default:
          return false;
      }
    }
    if (i_ >= t_.size()) return false;
    ++i_;
    return true;
  }
  bool value(Json& v, int depth) {
    if (depth > 8) return false;
    space();
    if (i_ >= t_.size()) return false;
    const char c = t_[i_];
    if (c == '{') {
      v.kind = Json::Kind::Object;
      ++i_;
      space();
      if (i_ < t_.size() && t_[i_] == '}') return ++i_, true;
      while (true) {
        space();
        std::string key;
        if (!text(key)) return false;
        space();
        if (i_ >= t_.size() || t_[i_++] != ':') return false;
        Json member;
        if (!value(member, depth + 1)) return false;
        v.members.emplace_back(std::move(key), std::move(member));
        space();
        if (i_ < t_.size() && t_[i_] == ',') {
          ++i_;
          continue;
        }
        return i_ < t_.size() && t_[i_++] == '}';
      }
    }
    if (c == '[') {
      v.kind = Json::Kind::Array;
      ++i_;
      space();
      if (i_ < t_.size() && t_[i_] == ']') return ++i_, true;
      while (true) {
        Json item;
        if (!value(item, depth + 1)) return false;
        v.items.push_back(std::move(item));
        space();
        if (i_ < t_.size() && t_[i_] == ',') {
          ++i_;
          continue;
        }
        return i_ < t_.size() && t_[i_++] == ']';
      }
    }
    if (c == '"') {
      v.kind = Json::Kind::Text;
      return text(v.s);
    }
    if (literal("true")) return v.kind = Json::Kind::Bool, v.b = true, true;
    if (literal("false")) return v.kind = Json::Kind::Bool, true;
    if (literal("null")) return true;
    const std::size_t from = i_;
    while (i_ < t_.size() && std::string("+-0123456789.eE").find(t_[i_]) != std::string::npos) ++i_;
    if (from == i_ || i_ - from > 24) return false;
    char* end = nullptr;
    const std::string num = t_.substr(from, i_ - from);
    v.n = std::strtod(num.c_str(), &end);
    v.kind = Json::Kind::Number;
    return end && *end == '\0' && std::isfinite(v.n);
  }
  const std::string& t_;
  std::size_t i_ = 0;
};

// A field of digits only (no sign, no blank), at most `width` of them, as the files write
// them; the unsigned reader takes no sign.
bool digitsOnly(std::string_view s, std::size_t width, std::uint64_t& out) {
  return s.size() <= width && parseWhole(s, out);
}

// As digitsOnly, and within [lo, hi] (lo not below 0).
bool digitsIn(std::string_view s, std::size_t width, int lo, int hi, int& out) {
  std::uint64_t value = 0;
  if (!digitsOnly(s, width, value) || value < static_cast<std::uint64_t>(lo) ||
      value > static_cast<std::uint64_t>(hi))
    return false;
  out = static_cast<int>(value);
  return true;
}

// Every field of a session, whichever file it came from.
bool validEntry(const JournalEntry& e, std::int64_t nowUtc) {
  auto choice = [](const std::string& s, int hi) {
    return s.size() == 1 && s[0] >= '1' && s[0] <= '0' + hi;
  };
  if (e.plannedMinutes < 1 || e.plannedMinutes > 120) return false;
  if (e.creditedMinutes < 1 || e.creditedMinutes > e.plannedMinutes) return false;
  if (e.gongs < 0 || e.gongs > 120) return false;
  if (!choice(e.gong, 8) || (!e.music.empty() && !choice(e.music, 5))) return false;
  if (!knownEnding(e.ending)) return false;
  // Not before the app could exist, not in the future.
  return e.start.year >= 2000 && e.startUtc() <= nowUtc + 60;
}

bool csvRecords(const std::string& text, std::vector<std::vector<std::string>>& records) {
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
      if (c == '\r') ++i;
      records.push_back(std::move(fields));
      fields.assign(1, "");
      wasQuoted = false;
    } else {
      if (wasQuoted) return false;
      fields.back() += c;
    }
  }
  if (quoted) return false;
  if (fields.size() > 1 || !fields[0].empty()) records.push_back(std::move(fields));
  return true;
}

std::optional<JournalEntry> entryFromFields(const std::vector<std::string>& f) {
  if (f.size() != 8) return std::nullopt;
  JournalEntry e;
  if (!parseIsoTime(f[0], e.start, e.utcOffsetMinutes)) return std::nullopt;
  if (!digitsIn(f[1], 4, 0, 9999, e.plannedMinutes) ||
      !digitsIn(f[2], 4, 0, 9999, e.creditedMinutes) || !digitsIn(f[3], 4, 0, 9999, e.gongs))
    return std::nullopt;
  e.gong = f[4];
  e.music = f[5];
  if (f[6] != "true" && f[6] != "false") return std::nullopt;
  e.introduction = f[6] == "true";
  e.ending = f[7];
  return e;
}

// The settings a backup may carry, with their ranges (gamma as hundredths).
struct SettingRange {
  const char* key;
  double lo, hi;
  bool whole;
};
const SettingRange kSettings[] = {
    {"gong", 1, 8, true},
    {"spielMusik", 0, 1, true},
    {"musik", 1, 5, true},
    {"dauer", 1, 120, true},
    {"anzahl", 0, 120, true},
    {"tag", 1, 1e9, true},
    {"gamma", 0, 1, false},
    {"maxArchiv", 0, 1e9, true},
    {"einleitungen", 0, 1, true},
    {"tagImMonat", 1, 31, true},
    {"gesamtMinuten", 0, 2147483647, true},
};

}  // namespace

bool parseIsoTime(const std::string& s, LocalTime& t, int& offsetMinutes) {
  if (s.size() != 20 && s.size() != 25) return false;
  auto num = [&s](std::size_t at, std::size_t len, int& out) {
    const std::string_view field = std::string_view(s).substr(at, len);
    return field.size() == len && digitsIn(field, len, 0, 9999, out);
  };
  if (s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':') return false;
  if (!num(0, 4, t.year) || !num(5, 2, t.month) || !num(8, 2, t.day) || !num(11, 2, t.hour) ||
      !num(14, 2, t.minute) || !num(17, 2, t.second))
    return false;
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > daysInMonth(t.year, t.month) ||
      t.hour > 23 || t.minute > 59 || t.second > 59)
    return false;
  if (s.size() == 20) {
    offsetMinutes = 0;
    return s[19] == 'Z';
  }
  int oh = 0, om = 0;
  if ((s[19] != '+' && s[19] != '-') || s[22] != ':' || !num(20, 2, oh) || !num(23, 2, om) ||
      oh > 14 || om > 59)
    return false;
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
  std::string out = "{\"format\":\"lumivara-backup\",\"version\":1,\"settings\":{";
  bool first = true;
  for (const SettingRange& r : kSettings) {
    auto v = ctx.box.read(r.key);
    if (!v) continue;
    out += std::string(first ? "" : ",") + jsonString(r.key) + ":" +
           (std::holds_alternative<double>(*v) ? jsonNumber(std::get<double>(*v))
                                               : jsonString(std::get<std::string>(*v)));
    first = false;
  }
  out +=
      "},\"journalSettings\":{\"dayStart\":" + std::to_string(dayStartMinutes(ctx.services.store)) +
      ",\"reminder\":" + std::to_string(reminderMinutes(ctx.services.store)) + "},\"sessions\":[";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const JournalEntry& e = rows[i];
    out += std::string(i ? "," : "") + "\n{\"start\":" + jsonString(isoTime(e)) +
           ",\"planned\":" + std::to_string(e.plannedMinutes) +
           ",\"credited\":" + std::to_string(e.creditedMinutes) +
           ",\"gongs\":" + std::to_string(e.gongs) + ",\"gong\":" + jsonString(e.gong) +
           ",\"music\":" + jsonString(e.music) +
           ",\"introduction\":" + (e.introduction ? "true" : "false") +
           ",\"ending\":" + jsonString(e.ending) + "}";
  }
  return out + "]}\n";
}

std::string reminderCalendar(int m, const LocalTime& today, const std::string& summary) {
  char start[32];
  std::snprintf(start, sizeof start, "%04d%02d%02dT%02d%02d00", today.year, today.month, today.day,
                m / 60 % 24, m % 60);
  std::string text;
  for (char c : summary) {
    // TEXT values escape these (RFC 5545, 3.3.11).
    if (c == ',' || c == ';' || c == '\\') text += '\\';
    text += c;
  }
  // Floating local time: the reminder keeps its hour wherever the phone travels.
  return std::string("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Lumivara//Journal//EN\r\n") +
         "BEGIN:VEVENT\r\nUID:lumivara-daily-reminder-" + start + "\r\nDTSTAMP:" + start +
         "\r\nDTSTART:" + start + "\r\nDURATION:PT10M\r\nRRULE:FREQ=DAILY\r\nSUMMARY:" + text +
         "\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:" + text +
         "\r\nTRIGGER:PT0M\r\nEND:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

std::optional<ImportData> parseImport(const std::string& text, std::int64_t nowUtc,
                                      std::string& reason) {
  reason = "Die Datei ist beschädigt oder keine Lumivara-Datei; nichts wurde geändert.";
  if (text.size() > kLargestImport) return std::nullopt;
  ImportData data;
  std::set<std::int64_t> seen;
  auto take = [&](const JournalEntry& e) {
    if (!validEntry(e, nowUtc)) return false;
    // The same session twice in one file counts once.
    if (seen.insert(e.startUtc()).second) data.rows.push_back(e);
    return true;
  };
  std::string body = text;
  if (body.rfind("\xEF\xBB\xBF", 0) == 0) body = body.substr(3);  // a byte-order mark
  if (body.rfind(kCsvHeader, 0) == 0) {
    std::vector<std::vector<std::string>> records;
    if (!csvRecords(body, records) || records.empty()) return std::nullopt;
    if (records[0].size() != 8) return std::nullopt;
    for (std::size_t i = 1; i < records.size(); ++i) {
      auto e = entryFromFields(records[i]);
      if (!e || !take(*e)) return std::nullopt;
    }
  } else {
    Json doc;
    if (!JsonReader(body).document(doc) || doc.kind != Json::Kind::Object) return std::nullopt;
    const Json* format = doc.get("format");
    const Json* version = doc.get("version");
    if (!format || format->s != "lumivara-backup" || !version ||
        version->kind != Json::Kind::Number)
      return std::nullopt;
    if (version->n != 1) {
      reason =
          "Eine neuere Version der App hat diese Sicherung geschrieben; nichts wurde geändert.";
      return std::nullopt;
    }
    const Json* settings = doc.get("settings");
    const Json* journalSettings = doc.get("journalSettings");
    const Json* sessions = doc.get("sessions");
    if (!settings || settings->kind != Json::Kind::Object || !sessions ||
        sessions->kind != Json::Kind::Array)
      return std::nullopt;
    for (const auto& [name, v] : settings->members) {
      const std::string& key = name;  // clang 14 cannot capture a structured binding
      auto range = std::find_if(std::begin(kSettings), std::end(kSettings),
                                [&key](const SettingRange& r) { return key == r.key; });
      if (range == std::end(kSettings)) return std::nullopt;
      double n = 0;
      std::uint64_t digits = 0;
      if (v.kind == Json::Kind::Number) {
        n = v.n;
        data.settings[key] = StoreValue(n);
      } else if (v.kind == Json::Kind::Text && digitsOnly(v.s, 10, digits)) {
        n = static_cast<double>(digits);
        data.settings[key] = StoreValue(v.s);
      } else {
        return std::nullopt;
      }
      if (n < range->lo || n > range->hi || (range->whole && std::floor(n) != n))
        return std::nullopt;
    }
    if (journalSettings) {
      for (const auto& [key, v] : journalSettings->members) {
        const int hi = key == "dayStart" ? kLatestDayStart : 24 * 60 - 1;
        if ((key != "dayStart" && key != "reminder") || v.kind != Json::Kind::Number || v.n < 0 ||
            v.n > hi || std::floor(v.n) != v.n)
          return std::nullopt;
        data.journalSettings[key] = static_cast<int>(v.n);
      }
    }
    for (const Json& s : sessions->items) {
      if (s.kind != Json::Kind::Object || s.members.size() != 8) return std::nullopt;
      auto str = [&](const char* k) -> std::optional<std::string> {
        const Json* f = s.get(k);
        if (!f || f->kind != Json::Kind::Text) return std::nullopt;
        return f->s;
      };
      auto whole = [&](const char* k) -> std::optional<std::string> {
        const Json* f = s.get(k);
        if (!f || f->kind != Json::Kind::Number || f->n < 0 || f->n > 9999 ||
            std::floor(f->n) != f->n)
          return std::nullopt;
        return std::to_string(static_cast<int>(f->n));
      };
      const Json* intro = s.get("introduction");
      auto start = str("start"), planned = whole("planned"), credited = whole("credited"),
           gongs = whole("gongs"), gong = str("gong"), music = str("music"), ending = str("ending");
      if (!start || !planned || !credited || !gongs || !gong || !music || !ending || !intro ||
          intro->kind != Json::Kind::Bool)
        return std::nullopt;
      auto e = entryFromFields({*start, *planned, *credited, *gongs, *gong, *music,
                                intro->b ? "true" : "false", *ending});
      if (!e || !take(*e)) return std::nullopt;
    }
  }
  std::sort(data.rows.begin(), data.rows.end(), [](const JournalEntry& a, const JournalEntry& b) {
    return a.startUtc() < b.startUtc();
  });
  return data;
}

std::string importText(AppContext& ctx, const std::string& text, const std::string& language) {
  auto t = [&](const char* key) { return translate(key, language); };
  if (ctx.journal.newerVersion())
    return t("Eine neuere Version der App hat dieses Journal geschrieben. Es bleibt unverändert.");
  std::string reason;
  const std::int64_t nowUtc = ctx.services.clock.wallSeconds() -
                              static_cast<std::int64_t>(ctx.services.clock.utcOffsetMinutes()) * 60;
  auto data = parseImport(text, nowUtc, reason);
  if (!data) return t(reason.c_str());
  int added = 0;
  for (const JournalEntry& e : data->rows) added += ctx.journal.add(e) ? 1 : 0;
  if (!data->settings.empty()) {
    AppState& st = ctx.state;
    for (const auto& [key, v] : data->settings) {
      // The total never falls; today's start has already been counted for the course.
      if (key == "tagImMonat") continue;
      if (key == "gesamtMinuten") {
        // A text was read as digits within the total's range.
        int total = 0;
        if (const double* number = std::get_if<double>(&v))
          total = static_cast<int>(*number);
        else
          parseWhole(std::get<std::string>(v), total);
        if (total > ctx.box.gesamtMinuten()) ctx.box.addMinutes(total - ctx.box.gesamtMinuten());
        continue;
      }
      ctx.box.write(key, v);
    }
    // The live values follow the box, as start-up would have copied them.
    st.gong = ctx.box.choice("gong", 1, 8).value_or(st.gong.value_or(StoreValue(1.0)));
    st.musik = ctx.box.choice("musik", 1, 5).value_or(st.musik.value_or(StoreValue(1.0)));
    st.spielMusik = ctx.box.wholeNumber("spielMusik", 0, 1).value_or(st.spielMusik.value_or(0));
    st.medDauer = ctx.box.wholeNumber("dauer", 1, 120).value_or(st.medDauer.value_or(5));
    st.gongAnzahl = ctx.box.wholeNumber("anzahl", 0, 120).value_or(st.gongAnzahl.value_or(1));
    st.mediTag = ctx.box.wholeNumber("tag", 1, 1000000000).value_or(st.mediTag.value_or(1));
    st.meinGamma = ctx.box.number("gamma", 0, 1).value_or(st.meinGamma.value_or(0.7));
    st.maxArchiv =
        ctx.box.wholeNumber("maxArchiv", 0, 1000000000).value_or(st.maxArchiv.value_or(0));
    st.einleitungen =
        ctx.box.wholeNumber("einleitungen", 0, 1).value_or(st.einleitungen.value_or(1));
  }
  for (const auto& [key, minutes] : data->journalSettings)
    ctx.services.store.box(journalKeys::box).set(key, static_cast<double>(minutes));
  // The sessions join the first of the two saves.
  ctx.services.store.box(journalKeys::box).save();
  ctx.box.save();
  return t("Importiert: ") + std::to_string(added) + t(" neue Sitzungen");
}

}  // namespace lv::app
