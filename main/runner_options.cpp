/*
 * Turns the command line into a ScenarioOptions, starting from defaults and letting each argument
 * overwrite one field. A single table drives both parsing and help: parseOptions looks a name up
 * in it and calls that entry's function, while optionsHelp prints its rows in table order.
 * parseClock checks date and time texts by fixed positions and serves the clock option from the
 * same table. Errors travel back as an empty optional, with the message set by whoever found the
 * fault.
 */
#include "main/runner_options.h"

#include "engine/numbers.h"
#include "main/words.h"
#include "platform/common/resource_dir.h"

namespace lv::sim {

namespace {

// 2000 is a leap year by the 400 rule, while 2100 is not.
bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must already be within 1 to 12, since it indexes the table.
int daysIn(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leapYear(y) ? 29 : days[m - 1];
}

// A fixed-width field of digits within [lo, hi].
bool field(const std::string& s, std::size_t pos, std::size_t len, int lo, int hi, int& out) {
  // The length is tested first because substr throws when pos lies past the end.
  return pos + len <= s.size() &&
         lv::parseWholeIn(std::string_view(s).substr(pos, len), lo, hi, out);
}

// One row of the option table. The functions are lambdas without captures, which lets them convert
// to plain function pointers.
struct Option {
  const char* name;
  const char* value;  // what follows the name, as the help shows it
  const char* help;
  // Takes the value; false with a message when it is not one.
  bool (*take)(ScenarioOptions&, const std::string& value, std::string& message);
};

const Option kOptions[] = {
    {"--resources", "DIR", "resource folder (default: the project's resources/)",
     [](ScenarioOptions& o, const std::string& v, std::string&) {
       o.resources = v;
       return true;
     }},
    {"--store", "FILE",
     "settings database, kept after the run (default: a new temporary file, removed at exit)",
     [](ScenarioOptions& o, const std::string& v, std::string& message) {
       // An empty store name stands for a temporary file, so an explicit empty value is refused
       // rather than silently losing the settings after the run.
       if (v.empty()) {
         message = "--store needs a file name";
         return false;
       }
       o.store = v;
       return true;
     }},
    {"--platform", "NAME", "Android | iOS | macOS | Windows | Linux (default Android)",
     [](ScenarioOptions& o, const std::string& v, std::string& message) {
       for (const char* p : {"Android", "iOS", "macOS", "Windows", "Linux"})
         if (v == p) {
           o.platform = v;
           return true;
         }
       message = "unknown platform " + v + " (Android, iOS, macOS, Windows or Linux)";
       return false;
     }},
    {"--locale", "TEXT",
     "the locale's language preference as the platform reports it (default de_DE)",
     [](ScenarioOptions& o, const std::string& v, std::string&) {
       o.locale = v;
       return true;
     }},
    {"--ui-language", "TEXT",
     "the user-interface language preference (default: the --locale value)",
     [](ScenarioOptions& o, const std::string& v, std::string&) {
       // Even an empty text counts as given here, and the locale then no longer fills in.
       o.uiLanguage = v;
       return true;
     }},
    {"--os-version", "TEXT", "the operating-system version text (default 14.2)",
     [](ScenarioOptions& o, const std::string& v, std::string&) {
       o.osVersion = v;
       return true;
     }},
    {"--clock", "\"YYYY-MM-DD HH:MM:SS\"",
     "local wall-clock time when the script begins (default 2026-03-05 08:00:00)",
     [](ScenarioOptions& o, const std::string& v, std::string& message) {
       auto t = parseClock(v, true);
       if (!t) {
         message = "--clock wants \"YYYY-MM-DD HH:MM:SS\", not " + v;
         return false;
       }
       o.clock = *t;
       return true;
     }},
};

const Option* findOption(const std::string& name) {
  for (const Option& o : kOptions)
    if (name == o.name) return &o;
  return nullptr;
}

}  // namespace

std::optional<LocalTime> parseClock(const std::string& text, bool timeRequired) {
  std::string s = trim(text);
  LocalTime t{};
  // The size test comes first so that the indexing stays inside the text.
  if (s.size() < 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
  // The order matters: year and month are range-checked before daysIn uses them for the upper
  // limit of the day. 2026-02-29 fails because that limit is 28, while 2028-02-29 passes.
  if (!field(s, 0, 4, 1970, 9999, t.year) || !field(s, 5, 2, 1, 12, t.month) ||
      !field(s, 8, 2, 1, daysIn(t.year, t.month), t.day))
    return std::nullopt;
  if (s.size() == 10) {
    if (timeRequired) return std::nullopt;
    t.hour = t.minute = t.second = -1;  // keep the time of day
    return t;
  }
  // More than ten characters remain at this point, so index 10 exists and substr(11) cannot throw.
  if (s[10] != ' ' && s[10] != 'T') return std::nullopt;
  // Extra blanks before the time are accepted, but the time itself must be exactly eight
  // characters: "8:00:00" is refused.
  std::string rest = trim(s.substr(11));
  if (rest.size() != 8 || rest[2] != ':' || rest[5] != ':') return std::nullopt;
  if (!field(rest, 0, 2, 0, 23, t.hour) || !field(rest, 3, 2, 0, 59, t.minute) ||
      !field(rest, 6, 2, 0, 59, t.second))
    return std::nullopt;
  return t;
}

std::optional<ScenarioOptions> parseOptions(const std::vector<std::string>& args,
                                            std::string& scriptPath, std::string& message,
                                            bool& helpWanted) {
  ScenarioOptions o;
  o.resources = ResourceDir::sourceTreeFolder();
  helpWanted = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Help ends parsing at once, so later arguments go unchecked. A bad option before it still
    // fails first.
    if (a == "--help" || a == "-h") {
      helpWanted = true;
      return o;
    }
    if (a.rfind("--", 0) == 0) {
      std::string name = a, value;
      bool inlineValue = false;
      // Splits at the first equals sign only, so a value may contain more of them. "--store="
      // yields an empty inline value and does not take the next argument.
      if (auto eq = a.find('='); eq != std::string::npos) {
        name = a.substr(0, eq);
        value = a.substr(eq + 1);
        inlineValue = true;
      }
      const Option* option = findOption(name);
      if (!option) {
        message = "unknown option " + name;
        return std::nullopt;
      }
      if (!inlineValue) {
        if (i + 1 >= args.size()) {
          message = "option " + name + " needs a value";
          return std::nullopt;
        }
        // The next argument is taken whatever it looks like, even if it starts with dashes; the
        // increment keeps the loop from reading it again.
        value = args[++i];
      }
      if (!option->take(o, value, message)) return std::nullopt;
    } else if (scriptPath.empty()) {
      scriptPath = a;
    } else {
      message = "more than one script given";
      return std::nullopt;
    }
  }
  return o;
}

std::string optionsHelp() {
  std::string s =
      "lumivara-headless [OPTIONS] [SCRIPT]\n"
      "Reads commands from SCRIPT, or standard input without one; prints one JSON object per "
      "line.\n"
      "\n"
      "Options\n";
  constexpr std::size_t kColumn = 20;
  auto row = [&](std::string synopsis, const char* help) {
    // Pads the synopsis to 20 characters. "--store FILE" has 12 and gets 8 blanks; the longer
    // clock synopsis gets 2, so its help text starts further right.
    synopsis.append(synopsis.size() < kColumn ? kColumn - synopsis.size() : 2, ' ');
    s += "  " + synopsis + help + "\n";
  };
  for (const Option& o : kOptions) row(std::string(o.name) + " " + o.value, o.help);
  row("--help, -h", "prints this text and exits");
  return s;
}

}  // namespace lv::sim
