#include "main/scenario.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>

#include "app/core/appstate.h"
#include "app/core/context.h"
#include "app/core/settingsbox.h"
#include "app/lumivara.h"
#include "app/options/journalmodel.h"
#include "app/screens.h"
#include "engine/engine.h"
#include "main/elements.h"
#include "main/json.h"
#include "platform/common/resource_dir.h"
#include "platform/sim/sim_loop.h"
#include "platform/sim/sim_platform.h"
#include "platform/sqlite/sqlite_store.h"

namespace lv::sim {

const char* const kUsage =
    "Usage: lumivara-headless [OPTIONS] [SCRIPT]\n"
    "Runs the app on the simulated platform, driven by the commands in SCRIPT (or standard\n"
    "input); prints one JSON object per line. See the README for the commands.\n"
    "\n"
    "  --resources DIR     resource folder (default: the project's resources/)\n"
    "  --store FILE        settings database, kept after the run (default: a temporary file)\n"
    "  --platform NAME     Android | iOS | macOS | Windows | Linux (default Android)\n"
    "  --locale TEXT       the locale's language preference (default de_DE)\n"
    "  --ui-language TEXT  the user-interface language preference (default: the locale)\n"
    "  --os-version TEXT   the operating-system version text (default 14.2)\n"
    "  --clock \"YYYY-MM-DD HH:MM:SS\"  local wall-clock time at the start of the script\n"
    "                      (default 2026-03-05 08:00:00)\n";

namespace {

bool readInt(const std::string& s, std::size_t pos, std::size_t len, int& out) {
  if (pos + len > s.size()) return false;
  int v = 0;
  for (std::size_t i = pos; i < pos + len; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  out = v;
  return true;
}

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysIn(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leapYear(y) ? 29 : days[m - 1];
}

std::string trim(const std::string& s) {
  std::size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  std::size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

bool wholeNumber(const std::string& s, long long& out) {
  if (s.empty() || s.size() > 15) return false;
  std::size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  for (std::size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return false;
  out = std::stoll(s);
  return true;
}

}  // namespace

std::optional<LocalTime> parseClock(const std::string& text, bool timeRequired) {
  std::string s = trim(text);
  LocalTime t{};
  if (s.size() < 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
  if (!readInt(s, 0, 4, t.year) || !readInt(s, 5, 2, t.month) || !readInt(s, 8, 2, t.day))
    return std::nullopt;
  if (t.year < 1970 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > daysIn(t.year, t.month))
    return std::nullopt;
  if (s.size() == 10) {
    if (timeRequired) return std::nullopt;
    t.hour = t.minute = t.second = -1;  // keep the time of day
    return t;
  }
  std::string rest = trim(s.substr(10));
  if (s[10] != ' ' && s[10] != 'T') return std::nullopt;
  if (rest.size() != 8 || rest[2] != ':' || rest[5] != ':') return std::nullopt;
  if (!readInt(rest, 0, 2, t.hour) || !readInt(rest, 3, 2, t.minute) ||
      !readInt(rest, 6, 2, t.second))
    return std::nullopt;
  if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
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
    if (a == "--help" || a == "-h") {
      helpWanted = true;
      return o;
    }
    if (a.rfind("--", 0) == 0) {
      std::string name = a, value;
      bool inlineValue = false;
      if (auto eq = a.find('='); eq != std::string::npos) {
        name = a.substr(0, eq);
        value = a.substr(eq + 1);
        inlineValue = true;
      }
      static const std::vector<std::string> known = {"--resources", "--store",       "--platform",
                                                     "--locale",    "--ui-language", "--os-version",
                                                     "--clock"};
      if (std::find(known.begin(), known.end(), name) == known.end()) {
        message = "unknown option " + name;
        return std::nullopt;
      }
      if (!inlineValue) {
        if (i + 1 >= args.size()) {
          message = "option " + name + " needs a value";
          return std::nullopt;
        }
        value = args[++i];
      }
      if (name == "--resources") {
        o.resources = value;
      } else if (name == "--store") {
        if (value.empty()) {
          message = "--store needs a file name";
          return std::nullopt;
        }
        o.store = value;
      } else if (name == "--platform") {
        static const std::vector<std::string> platforms = {"Android", "iOS", "macOS", "Windows",
                                                           "Linux"};
        if (std::find(platforms.begin(), platforms.end(), value) == platforms.end()) {
          message = "unknown platform " + value + " (Android, iOS, macOS, Windows or Linux)";
          return std::nullopt;
        }
        o.platform = value;
      } else if (name == "--locale") {
        o.locale = value;
      } else if (name == "--ui-language") {
        o.uiLanguage = value;
      } else if (name == "--os-version") {
        o.osVersion = value;
      } else if (name == "--clock") {
        auto t = parseClock(value, true);
        if (!t) {
          message = "--clock wants \"YYYY-MM-DD HH:MM:SS\", not " + value;
          return std::nullopt;
        }
        o.clock = *t;
      }
    } else if (scriptPath.empty()) {
      scriptPath = a;
    } else {
      message = "more than one script given";
      return std::nullopt;
    }
  }
  return o;
}

// Everything that lives across process starts (clocks, files) and the one running process.
struct ScenarioRunner::World {
  explicit World(ScenarioOptions o)
      : options(std::move(o)),
        resources(options.resources),
        audio(clock, resources),
        system(SystemInfo{options.platform, options.osVersion,
                          options.uiLanguage.value_or(options.locale), options.locale}) {
    clock.setLocalTime(options.clock);
    if (options.store.empty()) {
      std::string dir = std::filesystem::temp_directory_path().string();
      std::string pattern = dir + "/lumivara-headless-XXXXXX";
      std::vector<char> buf(pattern.begin(), pattern.end());
      buf.push_back('\0');
      int fd = mkstemp(buf.data());
      if (fd >= 0) close(fd);
      storePath = buf.data();
      // An empty file would read as damaged: the store creates its own file.
      std::remove(storePath.c_str());
      temporaryStore = true;
    } else {
      storePath = options.store;
    }
  }
  ~World() {
    stop();
    if (temporaryStore) {
      std::error_code ec;
      std::filesystem::remove(storePath, ec);
      std::filesystem::remove(storePath + "-journal", ec);
    }
  }

  bool running() const { return app != nullptr; }
  bool reducedMotion = false;  // the system's setting, kept across restarts

  void start() {
    store = std::make_unique<SqliteStore>(storePath, [this] { return clock.localTime(); });
    services =
        std::make_unique<Services>(Services{clock, metrics, resources, *store, audio, system});
    engine = std::make_unique<Engine>(*services);
    engine->scenes().setReducedMotion(reducedMotion);
    app = std::make_unique<app::Lumivara>(*engine);
    app->context().buecher = options.buecher;
    app->start();
  }

  // The process ends at once: nothing is saved, timers and sounds are gone.
  void stop() {
    app.reset();
    if (engine) engine->reset();
    engine.reset();
    services.reset();
    store.reset();
    audio.reset();
    system.reset();
  }

  // False when virtual time could not reach the target.
  bool advance(Millis target) { return runUntil(clock, audio, engine.get(), target); }

  ScenarioOptions options;
  SimClock clock;
  SimTextMetrics metrics;
  ResourceDir resources;
  SimAudio audio;
  SimSystem system;
  std::string storePath;
  bool temporaryStore = false;

  std::unique_ptr<SqliteStore> store;
  std::unique_ptr<Services> services;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<app::Lumivara> app;
};

ScenarioRunner::ScenarioRunner(ScenarioOptions options)
    : w_(std::make_unique<World>(std::move(options))) {}

ScenarioRunner::~ScenarioRunner() = default;

int ScenarioRunner::run(std::istream& script, std::ostream& out) {
  std::string line;
  int number = 0;
  while (std::getline(script, line)) {
    ++number;
    if (!command(line, number, out)) return 1;
  }
  return 0;
}

namespace {

std::string stateJson(const app::AppState& st) {
  std::string s = "{\"state\":{";
  bool first = true;
  app::forEachSetField(st, [&](const char* name, const StoreValue& v) {
    s += (first ? "" : ",") + jsonText(name) + ":" + jsonValue(v);
    first = false;
  });
  return s + "}}";
}

}  // namespace

bool ScenarioRunner::command(const std::string& rawLine, int lineNumber, std::ostream& out) {
  World& w = *w_;
  std::string line = trim(rawLine);
  if (line.empty() || line[0] == '#') return true;
  auto fail = [&](const std::string& why) {
    out << "{\"error\":" << jsonText("line " + std::to_string(lineNumber) + ": " + why) << "}\n";
    out.flush();
    return false;
  };
  std::string word = line, rest;
  if (auto sp = line.find_first_of(" \t"); sp != std::string::npos) {
    word = line.substr(0, sp);
    rest = trim(line.substr(sp + 1));
  }
  auto needsApp = [&]() { return !w.running(); };
  auto words = [](const std::string& s) {
    std::vector<std::string> v;
    std::istringstream in(s);
    std::string x;
    while (in >> x) v.push_back(x);
    return v;
  };
  // A point: two whole numbers, or the centre of the TARGET's box.
  auto locate = [&](const std::string& target, Point& p, std::string& why) {
    auto parts = words(target);
    long long a = 0, b = 0;
    if (parts.size() == 2 && wholeNumber(parts[0], a) && wholeNumber(parts[1], b)) {
      p = {static_cast<float>(a), static_cast<float>(b)};
      return true;
    }
    if (target.empty()) {
      why = "a target is missing";
      return false;
    }
    std::string name = target;
    std::size_t index = 1;
    if (auto hash = target.rfind('#'); hash != std::string::npos && hash + 1 < target.size()) {
      long long k = 0;
      if (wholeNumber(target.substr(hash + 1), k) && k >= 1) {
        name = target.substr(0, hash);
        index = static_cast<std::size_t>(k);
      }
    }
    auto findMatches = [&](const std::string& n) {
      std::vector<Element> m;
      w.engine->scenes().placeViews(w.engine->now(), kScreenWidth);
      if (Scene* s = w.engine->scenes().current())
        for (const Element& e : visibleElements(s->view()))
          if (matchesTarget(*e.node, n)) m.push_back(e);
      std::stable_sort(m.begin(), m.end(), [](const Element& x, const Element& y) {
        if (x.box.y != y.box.y) return x.box.y < y.box.y;
        return x.box.x < y.box.x;
      });
      return m;
    };
    auto matches = findMatches(name);
    if (matches.empty() && name != target) {
      // A text that itself ends in "#N".
      matches = findMatches(target);
      index = 1;
    }
    if (matches.size() < index) {
      why = matches.empty()
                ? "no visible element \"" + name + "\""
                : "only " + std::to_string(matches.size()) + " matches of \"" + name + "\"";
      return false;
    }
    const Box& hit = matches[index - 1].box;
    p = {hit.x + hit.w / 2, hit.y + hit.h / 2};
    return true;
  };
  auto number = [&](const std::string& s, long long& v, const char* what) {
    if (!wholeNumber(s, v) || v < 0) return fail(std::string(what) + " wants a whole number");
    return true;
  };

  if (word == "start") {
    if (w.running()) return fail("the app is already running");
    w.start();
    return true;
  }
  if (word == "kill") {
    if (needsApp()) return fail("kill needs a running app (start first)");
    w.stop();
    return true;
  }
  if (word == "quit") {
    if (needsApp()) return fail("quit needs a running app (start first)");
    w.engine->quit();
    w.stop();
    return true;
  }
  if (word == "restart") {
    if (needsApp()) return fail("restart needs a running app (start first)");
    w.stop();
    w.start();
    return true;
  }
  if (word == "clock") {
    auto t = parseClock(rest, false);
    if (!t) return fail("clock wants YYYY-MM-DD [HH:MM:SS]");
    if (t->hour < 0) {
      LocalTime now = w.clock.localTime();
      t->hour = now.hour;
      t->minute = now.minute;
      t->second = now.second;
    }
    w.clock.setLocalTime(*t);
    return true;
  }
  if (word == "wait") {
    long long ms = 0;
    if (!number(rest, ms, "wait")) return false;
    // A screen entered before the wait is built now, so what it starts falls in this wait.
    if (w.engine) w.engine->update();
    if (!w.advance(w.clock.now() + ms))
      return fail("virtual time cannot pass " + std::to_string(w.clock.now()) +
                  " ms: something stays due that nothing consumes");
    return true;
  }
  if (word == "audio") {
    for (const AudioRecord& r : w.audio.takeRecords()) {
      std::string s =
          "{\"t\":" + jsonNumber(static_cast<double>(r.t)) + ",\"op\":" + jsonText(r.op);
      if (r.channel > 0 || r.op == "play" || r.op == "ended")
        s += ",\"channel\":" + jsonNumber(r.channel);
      if (!r.file.empty()) s += ",\"file\":" + jsonText(r.file);
      if (r.op == "volume") s += ",\"volume\":" + jsonNumber(r.volume);
      if (r.fade >= 0) s += ",\"fade\":" + jsonNumber(r.fade);
      if (r.at >= 0) s += ",\"at\":" + jsonNumber(static_cast<double>(r.at));
      if (r.failed) s += ",\"failed\":true";
      out << s << "}\n";
    }
    return true;
  }
  if (word == "store") {
    auto saved = SqliteStore::readSaved(w.storePath, app::SettingsBox::boxName);
    std::string s = "{\"store\":{";
    bool first = true;
    for (const auto& [k, v] : saved) {
      s += (first ? "" : ",") + jsonText(k) + ":" + jsonValue(v);
      first = false;
    }
    // The file lacks what the running app last tried to save.
    s += w.store && w.store->lastSaveFailed() ? "},\"saveFailed\":true" : "}";
    out << s << "}\n";
    return true;
  }
  if (word == "motion") {
    if (rest != "reduced" && rest != "full") return fail("motion wants reduced or full");
    w.reducedMotion = rest == "reduced";
    if (w.engine) w.engine->scenes().setReducedMotion(w.reducedMotion);
    return true;
  }
  if (word == "platform") {
    for (const PlatformRecord& r : w.system.takeRecords()) {
      std::string s = "{\"op\":" + jsonText(r.op);
      for (const auto& [k, v] : r.fields) s += "," + jsonText(k) + ":" + jsonText(v);
      if (r.box) s += "," + boxJson(*r.box);
      if (r.enabled) s += std::string(",\"enabled\":") + (*r.enabled ? "true" : "false");
      out << s << "}\n";
    }
    return true;
  }

  if (word == "zone") {
    int h = 0, m = 0;
    char sign = 0, tail = 0;
    if (std::sscanf(rest.c_str(), "%c%2d:%2d%c", &sign, &h, &m, &tail) != 3 ||
        (sign != '+' && sign != '-') || h > 14 || m > 59)
      return fail("zone wants the offset from UTC as +HH:MM or -HH:MM");
    w.clock.setUtcOffsetMinutes((sign == '-' ? -1 : 1) * (h * 60 + m));
    return true;
  }
  if (word == "document") {
    auto it = w.system.documents().find(rest);
    if (it == w.system.documents().end()) return fail("no exported document \"" + rest + "\"");
    out << "{\"document\":" << jsonText(rest) << ",\"text\":" << jsonText(it->second) << "}\n";
    return true;
  }
  if (word == "offer") {
    // The next import picks an exported document by name, or a file by its path.
    auto it = w.system.documents().find(rest);
    if (it != w.system.documents().end()) {
      w.system.offerDocument(it->second);
      return true;
    }
    std::ifstream f(rest, std::ios::binary);
    if (!f) return fail("offer wants an exported document's name or a readable file");
    w.system.offerDocument(std::string((std::istreambuf_iterator<char>(f)), {}));
    return true;
  }
  if (word == "journal") {
    bool newer = false;
    for (const JournalEntry& j : readSavedJournal(w.storePath, &newer))
      out << "{\"session\":" << jsonText(app::isoTime(j)) << ",\"planned\":" << j.plannedMinutes
          << ",\"credited\":" << j.creditedMinutes << ",\"gongs\":" << j.gongs
          << ",\"gong\":" << jsonText(j.gong) << ",\"music\":" << jsonText(j.music)
          << ",\"introduction\":" << (j.introduction ? "true" : "false")
          << ",\"ending\":" << jsonText(j.ending) << "}\n";
    if (newer) out << "{\"journal\":\"newer\"}\n";
    return true;
  }

  // Everything below needs a running app.
  static const std::vector<std::string> appCommands = {
      "tap",  "down",  "move", "up",    "hold",  "slide",     "back", "key",   "screen",
      "show", "state", "set",  "enter", "wheel", "semantics", "act",  "focus", "announced"};
  if (std::find(appCommands.begin(), appCommands.end(), word) == appCommands.end())
    return fail("unknown command \"" + word + "\"");
  if (needsApp()) return fail(word + " needs a running app (start first)");
  Engine& e = *w.engine;

  if (word == "screen") {
    out << "{\"screen\":" << jsonText(e.scenes().currentName()) << "}\n";
    return true;
  }
  if (word == "state") {
    out << stateJson(w.app->context().state) << "\n";
    return true;
  }
  if (word == "show") {
    const auto tree = e.semantics();
    if (Scene* s = e.scenes().current())
      for (const Element& el : visibleElements(s->view())) out << elementJson(el, tree) << "\n";
    for (const WebViewShown& v : w.system.webViews())
      out << "{\"kind\":\"webview\",\"url\":" << jsonText(v.url) << "," << boxJson(v.box)
          << ",\"alpha\":1,\"rotation\":0,\"openedInBrowser\":" << jsonText(v.notes.openedInBrowser)
          << ",\"needsConnection\":" << jsonText(v.notes.needsConnection) << "}\n";
    return true;
  }
  if (word == "set") {
    // Only the hand-over texts: what a screen writes for the next one just before it switches.
    std::string field = rest, value;
    if (auto sp = rest.find_first_of(" \t"); sp != std::string::npos) {
      field = rest.substr(0, sp);
      value = trim(rest.substr(sp + 1));
    }
    app::AppState& st = w.app->context().state;
    if (field == "helpUeberschrift")
      st.helpUeberschrift = value;
    else if (field == "helpDatei")
      st.helpDatei = value;
    else
      return fail("set wants helpUeberschrift or helpDatei and a text");
    return true;
  }
  if (word == "enter") {
    const auto& table = app::screenTable();
    if (std::none_of(table.begin(), table.end(),
                     [&rest](const app::ScreenEntry& s) { return rest == s.name; }))
      return fail("no screen \"" + rest + "\"");
    w.app->context().nav.gotoScreen(rest, Transition::none());
    return true;
  }
  if (word == "back") {
    e.key({Key::Back, true, "Back"});
    e.key({Key::Back, false, "Back"});
    return true;
  }
  if (word == "key") {
    if (rest.empty()) return fail("key needs a key name");
    std::string name = rest;
    const bool shift = name.rfind("Shift+", 0) == 0 && name.size() > 6;
    if (shift) name = name.substr(6);
    e.key({Key::Other, true, name, shift});
    e.key({Key::Other, false, name, shift});
    return true;
  }
  // Accessibility: the tree a screen reader reads, its focus, what it was told, and its
  // actions by label.
  if (word == "semantics") {
    forEachSemantic(e.semantics(), [&out](const SemanticNode& n, int depth) {
      out << semanticJson(n, depth) << "\n";
    });
    return true;
  }
  if (word == "focus") {
    const Node* f = e.focused();
    std::string s = "{\"focus\":null";
    forEachSemantic(e.semantics(), [&](const SemanticNode& n, int) {
      if (f && n.node == f) s = "{\"focus\":" + semanticJson(n, -1);
    });
    out << s << (e.focusVisible() ? ",\"ring\":true}" : ",\"ring\":false}") << "\n";
    return true;
  }
  if (word == "announced") {
    for (const std::string& a : e.takeAnnouncements())
      out << "{\"announce\":" << jsonText(a) << "}\n";
    return true;
  }
  if (word == "act") {
    std::string action = rest, label;
    if (auto sp = rest.find_first_of(" \t"); sp != std::string::npos) {
      action = rest.substr(0, sp);
      label = trim(rest.substr(sp + 1));
    }
    SemanticAction a = SemanticAction::Activate;
    long long value = 0;
    if (action == "increment")
      a = SemanticAction::Increment;
    else if (action == "decrement")
      a = SemanticAction::Decrement;
    else if (action.rfind("set=", 0) == 0 && wholeNumber(action.substr(4), value))
      a = SemanticAction::SetValue;
    else if (action != "activate")
      return fail("act wants activate, increment, decrement or set=N, then a label");
    if (label.empty()) return fail("act needs a label");
    std::string name = label;
    long long index = 1;
    if (auto hash = label.rfind('#'); hash != std::string::npos && hash + 1 < label.size())
      if (wholeNumber(label.substr(hash + 1), index) && index >= 1) name = label.substr(0, hash);
    std::uint64_t id = 0;
    long long seen = 0;
    forEachSemantic(e.semantics(), [&](const SemanticNode& n, int) {
      if (n.node && n.label == name && ++seen == index) id = n.id;
    });
    if (!id) return fail("no element labelled \"" + label + "\"");
    if (!e.perform(id, a, static_cast<int>(value)))
      return fail("\"" + label + "\" takes no " + action + " now");
    return true;
  }
  if (word == "down" || word == "move" || word == "up") {
    auto parts = words(rest);
    long long x = 0, y = 0;
    if (parts.size() != 2 || !wholeNumber(parts[0], x) || !wholeNumber(parts[1], y))
      return fail(word + " wants X Y");
    TouchPhase ph =
        word == "down" ? TouchPhase::Down : (word == "move" ? TouchPhase::Move : TouchPhase::Up);
    e.touch(ph, {static_cast<float>(x), static_cast<float>(y)});
    return true;
  }
  if (word == "wheel") {
    auto parts = words(rest);
    long long x = 0, y = 0;
    char* end = nullptr;
    float lines = parts.size() == 3 ? std::strtof(parts[2].c_str(), &end) : 0;
    if (parts.size() != 3 || !wholeNumber(parts[0], x) || !wholeNumber(parts[1], y) || !end ||
        *end || !std::isfinite(lines))
      return fail("wheel wants X Y DY");
    e.wheel({static_cast<float>(x), static_cast<float>(y)}, lines);
    return true;
  }
  if (word == "tap") {
    Point p;
    std::string why;
    if (!locate(rest, p, why)) return fail(why);
    e.touch(TouchPhase::Down, p);
    e.touch(TouchPhase::Up, p);
    return true;
  }
  if (word == "hold") {
    std::string msText = rest, target;
    if (auto sp = rest.find_first_of(" \t"); sp != std::string::npos) {
      msText = rest.substr(0, sp);
      target = trim(rest.substr(sp + 1));
    }
    long long ms = 0;
    if (!number(msText, ms, "hold")) return false;
    Point p;
    std::string why;
    if (!locate(target, p, why)) return fail(why);
    e.touch(TouchPhase::Down, p);
    if (!w.advance(w.clock.now() + ms))
      return fail("virtual time cannot pass " + std::to_string(w.clock.now()) +
                  " ms: something stays due that nothing consumes");
    if (w.engine) w.engine->touch(TouchPhase::Up, p);
    return true;
  }
  if (word == "slide") {
    long long v = 0;
    if (!wholeNumber(rest, v) || v < 0 || v > 100) return fail("slide wants a value 0..100");
    e.animator().sample(e.now());
    e.scenes().placeViews(e.now(), kScreenWidth);
    const Slider* slider = nullptr;
    Box box;
    if (Scene* s = e.scenes().current())
      for (const Element& el : visibleElements(s->view()))
        if (auto sl = dynamic_cast<const Slider*>(el.node)) {
          slider = sl;
          box = el.box;
          break;
        }
    if (!slider) return fail("no visible slider");
    float cy = box.y + box.h / 2;
    Point from{box.x + box.w * static_cast<float>(slider->value()) / 100.f, cy};
    Point to{box.x + box.w * static_cast<float>(v) / 100.f, cy};
    e.touch(TouchPhase::Down, from);
    e.touch(TouchPhase::Move, to);
    e.touch(TouchPhase::Up, to);
    return true;
  }
  return fail("unknown command \"" + word + "\"");
}

}  // namespace lv::sim
