// The scenario runner's own contract: errors, targets, time and the process commands.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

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

TEST(Runner, TapsGoToTheTopmostElementAtTheTargetsCentre) {
  // A point inside the top entry works as its label does; the photo beside the point is
  // below the button, so the button takes the touch.
  auto out = runScript(
      "start\ntap 300 325\nwait 150\nscreen\nback\ntap Einführung & Info\nwait 150\nscreen\n");
  ASSERT_EQ(out.status, 0);
  EXPECT_EQ(out.lines,
            (std::vector<std::string>{"{\"screen\":\"help\"}", "{\"screen\":\"help\"}"}));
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

TEST(Runner, KeptStoreSurvivesTheRun) {
  lvtest::TempStore db;
  EXPECT_EQ(runBinary("--store " + db.path(), "start\n").first, 0);
  EXPECT_EQ(db.saved().count("tag"), 1u);
}

}  // namespace
