// The navigator's back targets, the hardware back key and the moves' transitions, walked the
// way a user walks them.
#include <gtest/gtest.h>

#include "app/core/context.h"
#include "app/lumivara.h"
#include "app/screens.h"
#include "platform/common/resource_dir.h"
#include "platform/sim/sim_platform.h"
#include "platform/sqlite/sqlite_store.h"
#include "scenario_support.h"

namespace {

using lvtest::runScript;

// One scripted user walk and the answers it must give. The name becomes part of the test's name,
// so it must be unique and hold only letters, digits and underscores.
struct Walk {
  const char* name;
  const char* script;
  // Written without quotes; the test adds them before comparing. One entry is needed for each
  // "screen" command in the script.
  std::vector<std::string> screens;  // every "screen" answer, in order
};

// "restart" on the first day raises maxArchiv to 1, so the archive has a row; row 1 lies at
// the point 100,218.
#define TO_ARCHIVE "start\nrestart\ntap Optionen\nwait 150\ntap Archiv\nwait 150\n"

// The back key and the header's "<" can lead to different places from the same screen: from the
// archive the key goes to "menu", but "<" goes to "einstellungen". A walk that holds "platform" is
// also expected to quit, so that command must come last.
const Walk walks[] = {
    {"BackOnStartScreenQuits", "start\nback\nscreen\nplatform\n", {"menu"}},
    {"OptionsGongBackThrice",
     "start\ntap Optionen\nwait 150\ntap Achtsamkeits-Gongs\nwait 150\n"
     "back\nscreen\nback\nscreen\nback\nplatform\n",
     {"einstellungen", "menu"}},
    {"ArchiveBackKeyGoesToStartScreen", TO_ARCHIVE "back\nscreen\n", {"menu"}},
    {"ArchiveHeaderBackGoesToOptions", TO_ARCHIVE "tap <\nwait 150\nscreen\n", {"einstellungen"}},
    {"LessonFromArchiveBackKey",
     TO_ARCHIVE "tap Einfach hier sein\nwait 150\nscreen\nback\nscreen\n",
     {"meditation", "archiv"}},
    {"LessonFromArchiveZurueck",
     TO_ARCHIVE "tap Einfach hier sein\nwait 150\ntap < zurück\nwait 150\nscreen\n",
     {"menu"}},
    {"LessonFromInterstitialBackKey",
     "start\ntap Ich will meditieren!\nwait 150\ntap weiter >\nwait 150\nscreen\nback\nscreen\n",
     {"meditation", "menu"}},
    {"InterstitialBackAndHeaderBack",
     "start\ntap Ich will meditieren!\nwait 150\nback\nscreen\ntap Ich will meditieren!\n"
     "wait 150\ntap <\nwait 150\nscreen\n",
     {"menu", "menu"}},
    {"IntroductionBackKeyKeepsArchiveLesson",
     TO_ARCHIVE
     "tap Einfach hier sein\nwait 150\ntap starten1-de_DE.png\nwait 400\nscreen\nback\nscreen\n"
     "back\nscreen\n",
     {"einleitungstart", "meditation", "archiv"}},
    {"HelpPagesBackToHelp",
     "start\ntap Einführung & Info\nwait 150\ntap Über den Autor\nwait 150\nback\nscreen\n"
     "wait 150\ntap Meine Bücher\nwait 150\nback\nscreen\nwait 150\nback\nscreen\n",
     {"help", "help", "menu"}},
};

// GoogleTest finds this operator when it prints a parameter, so a failure shows the walk's name
// instead of the bytes of the struct.
std::ostream& operator<<(std::ostream& o, const Walk& w) { return o << w.name; }

class BackChains : public ::testing::TestWithParam<Walk> {};

TEST_P(BackChains, FollowTheFixedTargets) {
  const Walk& w = GetParam();
  auto out = runScript(w.script);
  // The script must have run through before its answers mean anything. The test for no lines is
  // needed because back() on an empty vector is undefined.
  ASSERT_EQ(out.status, 0) << (out.lines.empty() ? "" : out.lines.back());
  std::vector<std::string> screens;
  // field() hands back the value as it stands in the line, quotes included, which is why the
  // expected names are quoted below.
  for (const auto& l : out.with("\"screen\"")) screens.push_back(lvtest::field(l, "screen"));
  std::vector<std::string> expected;
  for (const auto& s : w.screens) expected.push_back("\"" + s + "\"");
  // Comparing whole vectors checks order and number as well, so a missing or extra answer fails
  // too.
  EXPECT_EQ(screens, expected);
  // The script itself tells whether the walk ends by leaving the app; there is no separate flag in
  // Walk to keep in step.
  bool quits = std::string(w.script).find("platform") != std::string::npos;
  if (quits) {
    EXPECT_EQ(out.lines.back(), "{\"op\":\"quit\"}");
  }
}

// Each walk runs as a test of its own, named after it, as in
// Navigator/BackChains.FollowTheFixedTargets/BackOnStartScreenQuits.
INSTANTIATE_TEST_SUITE_P(Navigator, BackChains, ::testing::ValuesIn(walks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Navigator, BackKeyMovesAtOnceWhileTheHeaderBackSlides) {
  // The back key switches without a transition; "<" slides for 100 ms, and halfway through
  // the start screen coming in from the left is half off the screen.
  auto out = runScript(
      "start\ntap Optionen\nwait 150\nback\nscreen\nshow\n"
      "tap Optionen\nwait 150\ntap <\nwait 50\nscreen\nshow\n");
  ASSERT_EQ(out.status, 0);
  auto photos = out.with("\"image\":\"foto5.jpg\"");
  // One picture line for each "show": the first after the back key, the second during the slide.
  ASSERT_EQ(photos.size(), 2u);
  // No wait stands between "back" and this answer, so the move must already have been carried out.
  EXPECT_EQ(out.lines[0], "{\"screen\":\"menu\"}");
  EXPECT_EQ(lvtest::field(photos[0], "x"), "0");
  // The screen is 320 wide and comes in from -320; after 50 of 100 ms it has covered 160, which
  // leaves it at -160.
  EXPECT_EQ(lvtest::field(photos[1], "x"), "-160");
}

// GoogleTest builds a new fixture for each test, so a quit request or a registered screen does not
// carry over. The apps are locals in the test bodies and so are destroyed before the engine they
// were given.
class NavigatorKeys : public ::testing::Test, protected lvtest::SimWorld {};

TEST_F(NavigatorKeys, OnlyTheBackKeysReleaseIsConsumed) {
  lv::app::Lumivara app(engine);
  app.start();
  EXPECT_FALSE(engine.key({lv::Key::Other, true, "A"}));
  EXPECT_FALSE(engine.key({lv::Key::Other, false, "A"}));
  EXPECT_FALSE(engine.key({lv::Key::Back, true, "Back"}));
  // Checked between press and release; after the release it could no longer be told which of the
  // two asked to quit.
  EXPECT_FALSE(system.quitRequested());
  EXPECT_TRUE(engine.key({lv::Key::Back, false, "Back"}));
  EXPECT_TRUE(system.quitRequested());
}

// Asks the navigator directly, without starting the app, so the answers cannot depend on a screen
// being shown.
TEST_F(NavigatorKeys, ReturnTargets) {
  lv::app::Lumivara app(engine);
  const auto& nav = app.navigator();
  lv::app::AppState& st = app.context().state;
  // The 18 rows below plus "menu" and "meditation", which are checked apart. A new screen breaks
  // this count, a reminder to settle its return target here.
  EXPECT_EQ(lv::app::screenTable().size(), 20u);
  const std::pair<const char*, const char*> table[] = {{"zwischentext", "menu"},
                                                       {"einleitungstart", "meditation"},
                                                       {"meditationstart", "meditation"},
                                                       {"archiv", "menu"},
                                                       {"einstellungen", "menu"},
                                                       {"einleitungen", "einstellungen"},
                                                       {"sound", "einstellungen"},
                                                       {"musik", "einstellungen"},
                                                       {"statistik", "einstellungen"},
                                                       {"bewerten", "einstellungen"},
                                                       {"journal", "statistik"},
                                                       {"journalnachtrag", "journal"},
                                                       {"journaleinstellungen", "journal"},
                                                       {"help", "menu"},
                                                       {"helpscreens", "help"},
                                                       {"autor", "help"},
                                                       {"weitereapps", "help"},
                                                       {"multitext", "help"}};
  for (const auto& [screen, target] : table)
    EXPECT_EQ(nav.returnTo(screen), std::optional<std::string>(target)) << screen;
  // The start screen is known but has no target, which is an empty answer and not an error.
  EXPECT_EQ(nav.returnTo("menu"), std::nullopt);
  // The lesson's target is looked up in the state at each call: the same navigator answers "menu"
  // with 0 and "archiv" with 1.
  st.kommtVonArchiv = 0;
  EXPECT_EQ(nav.returnTo("meditation"), std::optional<std::string>("menu"));
  st.kommtVonArchiv = 1;
  EXPECT_EQ(nav.returnTo("meditation"), std::optional<std::string>("archiv"));
}

TEST_F(NavigatorKeys, AnEngineUsedAgainAfterItsAppHasGoneForgetsTheAppsScreens) {
  {
    // The inner scope destroys the app while the engine lives on, which is the situation under
    // test.
    lv::app::Lumivara app(engine);
    app.start();
    ASSERT_EQ(engine.scenes().currentName(), "menu");
  }
  // The navigator that observed the switches is gone: a switch must not call into it.
  EXPECT_FALSE(engine.scenes().has("menu"));
  // A plain scene that belongs to no app gives the engine something to switch to.
  engine.scenes().registerScene("blank", [] { return std::make_unique<lv::Scene>(); });
  engine.scenes().request("blank", lv::Transition::none());
  // Carries out the requested switch here, without a frame being run, so an observer left behind
  // by the first app would be called at this point.
  engine.scenes().flush(engine.now());
  EXPECT_EQ(engine.scenes().currentName(), "blank");
  // On the start screen the same release was consumed while an app was there; now nothing may
  // handle it.
  EXPECT_FALSE(engine.key({lv::Key::Back, false, "Back"}));
  // A second app on the same engine starts and navigates as the first did.
  lv::app::Lumivara again(engine);
  again.start();
  EXPECT_EQ(engine.scenes().currentName(), "menu");
  EXPECT_TRUE(engine.key({lv::Key::Back, false, "Back"}));
  EXPECT_TRUE(system.quitRequested());
}

// "optionen" resembles the button's label, but the screen is called "einstellungen". Both calls
// must throw, so that a mistyped name is not mistaken for a screen without a return target.
TEST_F(NavigatorKeys, AnUnknownScreenNameIsAProgrammingError) {
  lv::app::Lumivara app(engine);
  app.start();
  EXPECT_THROW(app.context().nav.gotoScreen("optionen", lv::Transition::none()), std::logic_error);
  EXPECT_THROW(app.navigator().returnTo("optionen"), std::logic_error);
}

}  // namespace
