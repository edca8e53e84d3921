// Scene switches: the six moments in order, transitions on the engine clock, and switches
// requested while a transition plays.
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace {

using lv::Transition;

// Drives scene switches with logging scenes and checks the order of their calls, the placing of
// their views and the handling of touches. Tests start a switch through go(), move the engine's
// clock on, then read the shared log or the current scene's view. The log gathers entries from
// both scenes of a switch, so tests clear it after the opening switch when only later calls
// matter.
class Scenes : public lvtest::EngineFixture, public ::testing::Test {
 protected:
  Scenes() {
    // The factory runs after this loop has ended, so it copies n; the pointer stays good because
    // the names are string literals.
    for (const char* n : {"a", "b", "c", "d"})
      engine.scenes().registerScene(n, [this, n] {
        auto s = std::make_unique<lvtest::LoggingScene>(n, log);
        s->view().make<lv::RectNode>(320, 480, lv::Color{1, 1, 1, 1});
        return s;
      });
  }
  // With no transition playing, an effectless switch is complete when this returns. A timed one
  // has only run create, willHide and willShow by then.
  void go(const std::string& name, Transition t) {
    engine.scenes().request(name, t);
    engine.update();
  }
  std::vector<std::string> log;
};

TEST_F(Scenes, SixMomentsInOrderAroundTheTransition) {
  go("a", Transition::none());
  log.clear();
  go("b", Transition::slideLeft(100));
  EXPECT_EQ(log, (std::vector<std::string>{"b.create", "a.willHide", "b.willShow"}));
  EXPECT_EQ(engine.scenes().currentName(), "b");
  EXPECT_TRUE(engine.animating());
  // One millisecond short of the 100, nothing more may have run. The old scene therefore stays
  // alive for the whole slide.
  advance(99);
  EXPECT_EQ(log.size(), 3u);
  advance(1);
  EXPECT_EQ(log, (std::vector<std::string>{"b.create", "a.willHide", "b.willShow", "a.didHide",
                                           "b.didShow", "a.destroy"}));
  EXPECT_FALSE(engine.animating());
}

// A frame that comes late under load ends the entry late; what runs from the entry (a
// session's gongs) keeps the instant the entry was planned to end.
TEST_F(Scenes, ShownAtIsTheEntrysPlannedEndHoweverLateTheFrame) {
  go("a", Transition::none());
  EXPECT_EQ(engine.scenes().current()->shownAt(), clock.now());
  const lv::Millis tapped = clock.now();
  go("b", Transition::crossFade(300));
  // The next update comes 400 ms after the planned end, yet shownAt() must give tapped + 300, not
  // tapped + 700.
  clock.advanceTo(tapped + 700);  // nothing ran meanwhile
  engine.update();
  EXPECT_EQ(log.back(), "a.destroy");
  EXPECT_EQ(engine.scenes().current()->shownAt(), tapped + 300);
}

TEST_F(Scenes, NoEffectSwitchRunsAllMomentsAtOnce) {
  go("a", Transition::none());
  EXPECT_EQ(log, (std::vector<std::string>{"a.create", "a.willShow", "a.didShow"}));
  log.clear();
  go("b", Transition::none());
  EXPECT_EQ(log, (std::vector<std::string>{"b.create", "a.willHide", "b.willShow", "a.didHide",
                                           "b.didShow", "a.destroy"}));
}

TEST_F(Scenes, SlidesPlaceBothViews) {
  go("a", Transition::none());
  go("b", Transition::slideLeft(100));
  advance(25);
  auto& sm = engine.scenes();
  // A quarter of the slide is done, so 320 * (1 - 25 / 100) = 240 points remain.
  sm.placeViews(engine.now(), 320);
  // The new scene comes in from the right and pushes the old one out to the left.
  EXPECT_FLOAT_EQ(sm.current()->view().x, 240);
  // Ends the first slide, since a request made during it would wait. Halfway through the next one
  // the view stands at -320 * 0.5 = -160.
  advance(75);
  go("a", Transition::slideRight(100));
  advance(50);
  sm.placeViews(engine.now(), 320);
  EXPECT_FLOAT_EQ(sm.current()->view().x, -160);
}

TEST_F(Scenes, CrossFadeMovesAlpha) {
  go("a", Transition::none());
  go("b", Transition::crossFade(300));
  advance(150);
  engine.scenes().placeViews(engine.now(), 320);
  EXPECT_NEAR(engine.scenes().current()->view().alpha, 0.5, 1e-3);
  advance(150);
  engine.scenes().placeViews(engine.now(), 320);
  EXPECT_FLOAT_EQ(engine.scenes().current()->view().alpha, 1);
}

TEST_F(Scenes, RequestDuringTransitionWaitsAndTheLastWins) {
  go("a", Transition::none());
  go("b", Transition::slideLeft(100));
  advance(40);
  engine.scenes().request("c", Transition::none());
  engine.scenes().request("d", Transition::none());
  engine.update();
  EXPECT_EQ(engine.scenes().currentName(), "b");
  log.clear();
  // 40 + 60 ms ends the slide, and the same step runs the whole switch to d. No c entry appears in
  // the log, because the later request replaced it before c was created.
  advance(60);
  EXPECT_EQ(engine.scenes().currentName(), "d");
  EXPECT_EQ(log, (std::vector<std::string>{"a.didHide", "b.didShow", "a.destroy", "d.create",
                                           "b.willHide", "d.willShow", "b.didHide", "d.didShow",
                                           "b.destroy"}));
}

TEST_F(Scenes, TouchesAreIgnoredWhileATransitionPlays) {
  int taps = 0;
  engine.scenes().registerScene("btn", [this, &taps] {
    auto s = std::make_unique<lvtest::LoggingScene>("btn", log);
    auto& b = s->view().make<lv::Button>(metrics, 100, 100, "x", lv::ButtonLook{});
    b.onRelease = [&taps] { ++taps; };
    return s;
  });
  go("a", Transition::none());
  go("btn", Transition::crossFade(300));
  // This tap comes before the 300 ms fade has ended; the same tap afterwards counts, which shows
  // that the point does hit the button.
  tapAt({50, 50});
  EXPECT_EQ(taps, 0);
  advance(300);
  tapAt({50, 50});
  EXPECT_EQ(taps, 1);
}

}  // namespace
