// The scenario runner's own contract: errors, targets, time and the process commands.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/audio/decoder.h"
#include "scenario_support.h"

namespace {

using lvtest::field;
using lvtest::runScript;

TEST(Runner, ErrorsNameTheLineAndStopTheScript) {
  const std::pair<const char*, const char*> cases[] = {
      {"# comment\n\nfly away\nscreen\n", "line 3: unknown command"},
      {"screen\n", "line 1: screen needs a running app"},
      {"start\ntap Nirgendwo\nscreen\n", "line 2: no visible element"},
      {"start\nwait soon\n", "line 2: wait wants a whole number"},
      {"start\ntap Optionen#2\n", "line 2: only 1 matches"},
      {"start\nstart\n", "line 2: the app is already running"},
      // Only the hand-over texts can be set, and only screens the app has can be entered.
      {"start\nset mediTag 3\n", "line 2: set wants helpUeberschrift or helpDatei"},
      {"start\nenter nirgendwo\n", "line 2: no screen \\\"nirgendwo\\\""},
      {"enter menu\n", "line 1: enter needs a running app"},
  };
  for (const auto& [script, message] : cases) {
    auto out = runScript(script);
    EXPECT_EQ(out.status, 1) << script;
    ASSERT_FALSE(out.lines.empty());
    EXPECT_EQ(out.lines.back().rfind("{\"error\":\"", 0), 0u) << out.lines.back();
    EXPECT_NE(out.lines.back().find(message), std::string::npos) << out.lines.back();
  }
}

TEST(Runner, ClockTextsAreWholeDatesAndTimes) {
  const std::pair<const char*, bool> cases[] = {
      {"2026-03-05 08:00:00", true},  {"2026-03-05T23:59:59", true},
      {"2024-02-29 00:00:00", true},  {"2026-02-29 00:00:00", false},
      {"1969-12-31 23:59:59", false}, {"2026-03-05 24:00:00", false},
      {"2026-03-05 -1:00:00", false}, {"2026-+3-05 08:00:00", false},
      {"2026-03-05 08:00", false},    {"2026-03-05 08:0a:00", false},
      {"2026-03-05", false},  // a time is required here
  };
  for (const auto& [text, valid] : cases)
    EXPECT_EQ(lv::sim::parseClock(text, true).has_value(), valid) << text;
  auto dateOnly = lv::sim::parseClock("2026-03-05", false);
  ASSERT_TRUE(dateOnly);
  EXPECT_EQ(dateOnly->hour, -1);
}

TEST(Runner, NumbersInCommandsAreWholeAndInRange) {
  const std::pair<const char*, const char*> cases[] = {
      {"zone +05:30", nullptr},
      {"zone -1:5", nullptr},
      {"zone +14:00", nullptr},
      {"zone +15:00", "zone wants"},
      {"zone +-1:30", "zone wants"},
      {"zone 05:30", "zone wants"},
      {"zone +05:60", "zone wants"},
      {"zone +05:30x", "zone wants"},
      {"wait 007", nullptr},
      {"wait -5", "wait wants a whole number"},
      {"wait 1234567890123456", "wait wants a whole number"},  // far beyond any script
      {"hold 1e3 Optionen", "hold wants a whole number"},
      {"slide 101", "slide wants a value 0..100"},
      {"act set=x Ich meditiere für", "act wants"},
  };
  for (const auto& [line, error] : cases) {
    auto out = runScript(std::string("start\n") + line + "\n");
    if (!error) {
      EXPECT_EQ(out.status, 0) << line << ": " << (out.lines.empty() ? "" : out.lines.back());
      continue;
    }
    EXPECT_EQ(out.status, 1) << line;
    ASSERT_FALSE(out.lines.empty()) << line;
    EXPECT_NE(out.lines.back().find(std::string("line 2: ") + error), std::string::npos)
        << out.lines.back();
  }
}

TEST(Runner, TapsGoToTheTopmostElementAtTheTargetsCentre) {
  // A point inside the top entry works as its label does; the photo beside the point is
  // below the button, so the button takes the touch.
  auto out = runScript(
      "start\ntap 300 325\nwait 150\nscreen\nback\ntap Einführung & Info\nwait 150\nscreen\n");
  ASSERT_EQ(out.status, 0);
  EXPECT_EQ(out.lines,
            (std::vector<std::string>{"{\"screen\":\"help\"}", "{\"screen\":\"help\"}"}));
}

// An id names the element the app gave it, wherever the element sits; touches, holds and the
// screen reader's actions take it as they take a text.
TEST(Runner, AnIdNamesTheElementThatCarriesIt) {
  const std::string toMusic = "start\ntap Optionen\nwait 150\ntap Musik\nwait 150\n";
  const std::string musicOn = "tap #spielMusik\n";
  struct Case {
    const char* name;
    std::string script;
    const char* musik;  // the piece chosen
  };
  const Case cases[] = {
      {"Tap", musicOn + "tap #musik3\n", "3"},
      {"DownAndUp", musicOn + "down #musik4\nup #musik4\n", "4"},
      // The touch stays with the choice it went down on.
      {"MovedToAnotherChoice", musicOn + "down #musik4\nmove #musik2\nup #musik2\n", "4"},
      {"Hold", musicOn + "hold 300 #musik5\n", "5"},
      {"ScreenReader", musicOn + "act activate #musik2\n", "2"},
  };
  for (const Case& c : cases) {
    auto out = runScript(toMusic + c.script + "state\nshow\n");
    ASSERT_EQ(out.status, 0) << c.name << ": " << out.lines.back();
    EXPECT_EQ(field(out.lines[0], "musik"), std::string("\"") + c.musik + "\"") << c.name;
    // `show` says which id an element carries, and only the chosen piece is on.
    for (int n = 1; n <= 5; ++n) {
      auto line = out.last("\"id\":\"musik" + std::to_string(n) + "\"");
      EXPECT_EQ(field(line, "on"), std::to_string(n) == c.musik ? "true" : "false") << c.name;
    }
  }
}

TEST(Runner, AnUnknownOrHiddenIdIsAnErrorNamingIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"start\ntap #nirgendwo\n", "line 2: no visible element with id \\\"nirgendwo\\\""},
      // The pieces are not shown while the music is off.
      {"start\ntap Optionen\nwait 150\ntap Musik\nwait 150\ndown #musik1\n",
       "line 6: no visible element with id \\\"musik1\\\""},
      {"start\nhold 100 #gong9\n", "line 2: no visible element with id \\\"gong9\\\""},
      {"start\nact activate #gong1\n", "line 2: no element with id \\\"gong1\\\""},
  };
  for (const auto& [script, message] : cases) {
    auto out = runScript(script);
    EXPECT_EQ(out.status, 1) << script;
    ASSERT_FALSE(out.lines.empty());
    EXPECT_NE(out.lines.back().find(message), std::string::npos) << out.lines.back();
  }
}

TEST(Runner, ShowListsVisibleElementsWithTheirBoxes) {
  auto out = runScript("start\nshow\nwait 250\nshow\n");
  ASSERT_EQ(out.status, 0);
  auto buttons = out.with("\"kind\":\"button\"");
  ASSERT_EQ(buttons.size(), 6u);
  EXPECT_EQ(
      buttons[0],
      "{\"kind\":\"button\",\"text\":\"Einführung & Info\",\"x\":0,\"y\":300,\"w\":320,"
      "\"h\":50,\"alpha\":1,\"rotation\":0,\"role\":\"button\",\"label\":\"Einführung & Info\"}");
  // The photo fades in over 500 ms; alpha is reported as shown.
  auto photo = out.with("foto5.jpg");
  ASSERT_EQ(photo.size(), 2u);
  EXPECT_EQ(field(photo[0], "alpha"), "0");
  EXPECT_EQ(field(photo[1], "alpha"), "0.5");
}

TEST(Runner, SetAndEnterHandOverAsAScreenWould) {
  auto out = runScript(
      "start\nset helpUeberschrift Ein Titel mit Blanks\nset helpDatei wielange-de_DE.txt\n"
      "state\nenter helpscreens\nwait 10\nscreen\nshow\n");
  ASSERT_EQ(out.status, 0) << out.lines.back();
  EXPECT_EQ(field(out.lines[0], "helpUeberschrift"), "\"Ein Titel mit Blanks\"");
  EXPECT_EQ(field(out.lines[0], "helpDatei"), "\"wielange-de_DE.txt\"");
  EXPECT_EQ(out.lines[1], "{\"screen\":\"helpscreens\"}");
  auto title = out.last("\"text\":\"Ein Titel mit Blanks\"");
  EXPECT_EQ(field(title, "size"), "20");
  EXPECT_FALSE(out.with("\"text\":\"Wie lange?\"").empty());
}

TEST(Runner, WaitMovesTheWallClockAndKillDropsTheProcess) {
  auto out = runScript("start\nwait 86400000\nrestart\nstore\nkill\nstore\nstart\nstate\n");
  ASSERT_EQ(out.status, 0);
  EXPECT_EQ(field(out.lines[0], "tagImMonat"), "6");
  EXPECT_EQ(field(out.lines[0], "tag"), "2");
  // The file is still there after the kill.
  EXPECT_EQ(out.lines[1], out.lines[0]);
  EXPECT_EQ(field(out.lines[2], "mediTag"), "2");
}

// Every sound a script loads is given back once nothing plays it any more: after a long wait
// each `load` has its `release`, except for what the screen still shown holds. Each way a sound
// can stop is among the scripts: its end, a stop, a cut by another sound, a fade, a fade cut
// short, an end during a fade, a scheduled play cancelled.
TEST(Runner, EveryLoadedSoundIsReleasedOnceWhenNothingPlaysItAnyMore) {
  const std::string toGongs = "start\ntap Optionen\nwait 150\ntap Achtsamkeits-Gongs\nwait 150\n";
  const std::string toMusic = "tap Musik\nwait 150\ntap #spielMusik\n";  // music switched on
  const std::string session = "start\ntap Ich will meditieren!\nwait 150\ntap starten1-de_DE.png\n";
  const char* cancel = "tap abbrechen1-de_DE.png\n";
  // Cancelled 1.5 s before the piece's end: it ends during the 2 s fade that follows the
  // 300 ms cross-fade.
  const auto piece = lv::soundLengthMs(std::string(LUMIVARA_RESOURCE_DIR) + "/musik1.ogg");
  ASSERT_TRUE(piece && *piece > 10000);
  const std::string endsDuringTheFade = "wait " + std::to_string(300 + *piece - 1500) + "\n";
  struct Case {
    const char* name;
    std::map<std::string, lv::StoreValue> stored;
    std::string script;
    std::multiset<std::string> held = {};  // loaded by the screen still shown
  };
  const Case cases[] = {
      // A gong preview rings to its end, and one is cut by the music preview on its channel.
      {"GongPreviewEndsOrIsCut",
       {},
       toGongs + "tap #gong1\nwait 100\ntap <\nwait 150\n" + toMusic +
           "tap #musik1\nwait 3000\ntap <\nwait 150\n"},
      {"MusicPreviewHeldWhileShown",
       {},
       "start\ntap Optionen\nwait 150\n" + toMusic + "tap #musik2\nwait 100\ntap #musik1\n",
       {"musik1.ogg"}},
      // Sessions with music: cancelled (gongs cancelled, music faded), the back key, the natural
      // end with the music ending during the leaving fade, and one left again at once.
      {"SessionCancelled",
       {{"spielMusik", 1.0}, {"anzahl", 3.0}},
       session + "wait 60000\n" + cancel + "wait 400\n"},
      {"SessionBackKey",
       {{"spielMusik", 1.0}, {"anzahl", 2.0}},
       session + "wait 1000\nback\n",
       {"gong1.mp3"}},
      {"SessionRunsOut",
       {{"dauer", 1.0}, {"anzahl", 120.0}, {"spielMusik", 1.0}},
       session + "wait 61000\n"},
      {"SessionMusicEndsDuringTheLeavingFade",
       {{"dauer", 120.0}, {"spielMusik", 1.0}},
       session + endsDuringTheFade + cancel},
      {"SessionStartedAgainDuringTheFade",
       {{"spielMusik", 1.0}},
       session + "wait 5000\nback\ntap starten1-de_DE.png\nwait 1000\nback\n",
       {"gong1.mp3"}},
      {"SessionStillShown",
       {{"dauer", 120.0}, {"anzahl", 2.0}},
       session + "wait 1000\n",
       {"gong1.mp3", "endgong.mp3"}},
      // The introduction left while speaking, while waiting, and handing over to the session.
      {"IntroductionCancelledWhileSpeaking",
       {{"einleitungen", 1.0}},
       session + "wait 20000\n" + cancel + "wait 400\n"},
      {"IntroductionBackBeforeTheVoice",
       {{"einleitungen", 1.0}},
       session + "wait 3000\nback\n",
       {"gong1.mp3"}},
      {"IntroductionHandsOverThenBack",
       {{"einleitungen", 1.0}},
       session + "wait 200000\nback\n",
       {"gong1.mp3"}},
  };
  for (const Case& c : cases) {
    lvtest::TempStore db;
    std::map<std::string, lv::StoreValue> stored = {
        {"tagImMonat", 5.0}, {"tag", 3.0}, {"gesamtMinuten", 100.0}, {"einleitungen", 0.0}};
    for (const auto& [k, v] : c.stored) stored[k] = v;
    db.seed(stored);
    auto o = lvtest::defaultOptions();
    o.store = db.path();
    auto out = runScript(c.script + "wait 3600000\naudio\n", o);
    ASSERT_EQ(out.status, 0) << c.name << ": " << out.lines.back();
    std::multiset<std::string> loaded, released;
    for (const auto& l : out.with("\"op\":\"load\""))
      if (field(l, "failed") != "true") loaded.insert(field(l, "file"));
    for (const auto& l : out.with("\"op\":\"release\"")) released.insert(field(l, "file"));
    std::multiset<std::string> expected;
    for (const auto& l : loaded) expected.insert(l);
    for (const auto& h : c.held) {
      auto it = expected.find("\"" + h + "\"");
      ASSERT_NE(it, expected.end()) << c.name << " never loaded " << h;
      expected.erase(it);
    }
    EXPECT_EQ(released, expected) << c.name;
    EXPECT_FALSE(loaded.empty()) << c.name;
  }
}

std::pair<int, std::string> runBinary(const std::string& args, const std::string& script) {
  // Tests run in parallel processes: each script gets a file of its own.
  static int counter = 0;
  std::string scriptFile = testing::TempDir() + "/runner-script-" + std::to_string(getpid()) + "-" +
                           std::to_string(++counter) + ".txt";
  std::ofstream(scriptFile) << script;
  std::string cmd = std::string(LUMIVARA_HEADLESS) + " " + args + " " + scriptFile + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  std::string text;
  char buf[512];
  while (p && fgets(buf, sizeof buf, p)) text += buf;
  int status = p ? pclose(p) : -1;
  std::remove(scriptFile.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

TEST(Runner, CommandLine) {
  EXPECT_EQ(runBinary("--resources " LUMIVARA_RESOURCE_DIR, "start\nscreen\n"),
            std::make_pair(0, std::string("{\"screen\":\"menu\"}\n")));
  EXPECT_EQ(runBinary("", "screen\n").first, 1);
  EXPECT_EQ(runBinary("--platform Amiga", "start\n").first, 2);
  EXPECT_EQ(runBinary("--clock 2026-13-01", "start\n").first, 2);
  EXPECT_EQ(runBinary("--frobnicate", "start\n").first, 2);
  auto es = runBinary(
      "--platform iOS --os-version 8.4 --locale de_DE --ui-language es_ES "
      "--clock \"2026-07-09 10:00:00\"",
      "start\nstate\nstore\n");
  EXPECT_EQ(es.first, 0);
  EXPECT_NE(es.second.find("\"language\":\"es_ES\""), std::string::npos);
  EXPECT_NE(es.second.find("\"tagImMonat\":9"), std::string::npos);
}

// --help is printed from the runner's tables, so every command it lists is one the runner
// carries out, and the README shows exactly that text.
TEST(Runner, HelpListsTheCommandTableAndTheReadmeShowsIt) {
  const std::string help = lv::sim::usageText();
  EXPECT_EQ(runBinary("--help", ""), std::make_pair(0, help));
  const auto commands = help.find("\nCommands,");
  ASSERT_NE(commands, std::string::npos);
  std::istringstream rows(help.substr(commands + 1));
  std::vector<std::string> listed;
  std::string row;
  std::getline(rows, row);  // the heading
  while (std::getline(rows, row) && row.rfind("  ", 0) == 0)
    if (row[2] != ' ') listed.push_back(row.substr(2, row.find(' ', 2) - 2));
  ASSERT_FALSE(listed.empty());
  // Each listed word, run alone, is known: it works or fails for its own reason.
  for (const std::string& word : listed) {
    auto out = runScript("start\n" + word + "\n");
    for (const auto& l : out.lines)
      EXPECT_EQ(l.find("unknown command"), std::string::npos) << word << ": " << l;
  }
  std::ifstream file(std::string(LUMIVARA_RESOURCE_DIR) + "/../README.md");
  std::string readme((std::istreambuf_iterator<char>(file)), {});
  const std::string opening = "```\nlumivara-headless [OPTIONS] [SCRIPT]\n";
  const auto from = readme.find(opening);
  ASSERT_NE(from, std::string::npos) << "the README shows no runner help";
  const auto to = readme.find("```\n", from + 4);
  ASSERT_NE(to, std::string::npos);
  EXPECT_EQ(readme.substr(from + 4, to - from - 4), help)
      << "the README's runner help differs: tools/runner-help.sh build-ci/lumivara-headless";
}

TEST(Runner, KeptStoreSurvivesTheRun) {
  lvtest::TempStore db;
  EXPECT_EQ(runBinary("--store " + db.path(), "start\n").first, 0);
  EXPECT_EQ(db.saved().count("tag"), 1u);
}

}  // namespace
