// What a screen starts ends with it: its timers, the callbacks it hands to the platform, its
// web views; and the engine faults that every screen would trip over.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/webview.h"
#include "engine_fixture.h"

namespace {

using lv::TouchPhase;
using lv::Transition;

// A scene that starts a timer, a sound and a web view, and records what reaches it.
class Busy : public lv::Scene {
 public:
  Busy(std::vector<std::string>& log, lv::Services& s) : log_(log), services_(s) {}
  // Starts one piece of work per route back into the scene: its own timers, which the scene can
  // cancel itself, and sound callbacks, which the platform holds and which therefore go through
  // guard().
  void create() override {
    after(1000, [this] { log_.push_back(name() + ".timer"); });
    every(300, 0, [this](int k) { log_.push_back(name() + ".tick" + std::to_string(k)); });
    auto h = services_.audio.load("gong1.mp3", false);
    services_.audio.play(h, 2, 0, 0, guard([this](int) { log_.push_back(name() + ".ended"); }));
    // Gives the fade below something to act on. It passes no callback of its own, so only the fade
    // can report.
    services_.audio.play(h, 3, 0, -1, {});
    services_.audio.fadeOut(3, 100, guard([this](int) { log_.push_back(name() + ".faded"); }));
    view().make<lv::WebViewNode>(services_.system, "https://example.org/", lv::Box{0, 30, 320, 450},
                                 lv::WebViewNotes{});
  }
  // Owned by the test, not the scene, so entries can still be read once the scene is destroyed.
  std::vector<std::string>& log_;
  lv::Services& services_;
};

class Lifetimes : public lvtest::EngineFixture, public ::testing::Test {
 protected:
  Lifetimes() {
    engine.scenes().registerScene("busy", [this] { return std::make_unique<Busy>(log, services); });
    engine.scenes().registerScene("calm", [] { return std::make_unique<lv::Scene>(); });
  }
  // request() only queues the switch and update() carries it out. Without a transition the new
  // scene is current on return; with a timed one the switch has merely begun.
  void go(const std::string& name, Transition t = Transition::none()) {
    engine.scenes().request(name, t);
    engine.update();
  }
  std::vector<std::string> log;
};

TEST_F(Lifetimes, TimersAndCallbacksOfALeftSceneNeverArrive) {
  go("busy");
  // At 350 ms the fade (100) and the first tick (300) are past, while the second tick (600) and
  // the timer (1000) are still pending when the scene is left.
  advance(350);
  EXPECT_EQ(log, (std::vector<std::string>{"busy.faded", "busy.tick1"}));
  go("calm");
  log.clear();
  // The gong would end after its length, the timer fire at 1000 ms: neither reaches the
  // destroyed scene (a use after free before).
  advance(20000);
  EXPECT_TRUE(log.empty());
  // A timer that was only silenced could still leave a deadline here and wake an idle loop for
  // nothing.
  EXPECT_FALSE(engine.nextDeadline().has_value());
}

TEST_F(Lifetimes, AWebViewGoesAtTheVeryStartOfLeaving) {
  go("busy");
  ASSERT_EQ(system.webViews().size(), 1u);
  EXPECT_EQ(system.webViews()[0].box.y, 30);
  engine.scenes().request("calm", Transition::slideRight(100));
  engine.update();
  // The slide has only begun, and the view is already gone.
  EXPECT_TRUE(engine.scenes().transitioning());
  EXPECT_TRUE(system.webViews().empty());
  advance(100);
  EXPECT_TRUE(system.webViews().empty());
}

// The web view covers y 30 to 480 and the button y 100 to 140, so a tap at y 120 hits both and
// shows which of them gets it.
TEST_F(Lifetimes, AnOpenWebViewTakesTheTouchesOnItsRectangle) {
  go("calm");
  lv::Group& view = engine.scenes().current()->view();
  int presses = 0;
  auto& under = view.make<lv::Button>(metrics, 100, 40, "unter", lv::ButtonLook{});
  under.y = 100;
  under.onRelease = [&] { ++presses; };
  auto& web = view.make<lv::WebViewNode>(system, "https://example.org/", lv::Box{0, 30, 320, 450},
                                         lv::WebViewNotes{});
  tapAt({50, 120});
  EXPECT_EQ(presses, 0);
  // Closing leaves the node in the tree, so the same tap now has to pass through it to the button.
  web.close();
  tapAt({50, 120});
  EXPECT_EQ(presses, 1);
  // A view that never opened covers nothing either.
  view.make<lv::WebViewNode>(system, "http://example.org/", lv::Box{0, 30, 320, 450},
                             lv::WebViewNotes{});
  // The http address is refused, so this second view never opened and its rectangle must not
  // swallow the tap.
  tapAt({50, 120});
  EXPECT_EQ(presses, 2);
}

TEST(WebViewNode, LoadsOnlyHttpsAddresses) {
  const std::pair<const char*, bool> cases[] = {{"https://example.org/buch", true},
                                                {"http://example.org/", false},
                                                {"file:///etc/passwd", false},
                                                {"javascript:alert(1)", false},
                                                {"https://", false},
                                                {"https://example.org/a b", false}};
  for (const auto& [url, ok] : cases) EXPECT_EQ(lv::WebViewNode::loadable(url), ok) << url;
}

TEST_F(Lifetimes, ASwitchAskedForByAnAnimationsEndIsCarriedOutInTheSameUpdate) {
  go("calm");
  auto& dot = engine.scenes().current()->view().make<lv::RectNode>(10, 10, lv::Color{});
  // The completion only queues the switch. Animations therefore have to be finished before pending
  // switches are handled, or the scene would change one update late.
  engine.animator().animate(dot, lv::Animator::Property::Alpha, 0, 1, clock.now(), 500,
                            [this] { engine.scenes().request("busy", Transition::none()); });
  // advanceTo() moves the clock without delivering anything, which leaves all the work to the
  // single update below.
  clock.advanceTo(clock.now() + 500);
  engine.update();
  EXPECT_EQ(engine.scenes().currentName(), "busy");
  EXPECT_FALSE(engine.scenes().hasPending());
}

// Drawing brings animated values up to the current time but leaves completions to update(). A
// completion may request a scene switch, as in the test above, and that has no place in the middle
// of a draw.
TEST_F(Lifetimes, DrawingRunsNoCompletion) {
  go("calm");
  int done = 0;
  auto& dot = engine.scenes().current()->view().make<lv::RectNode>(10, 10, lv::Color{});
  engine.animator().animate(dot, lv::Animator::Property::Alpha, 0, 1, clock.now(), 100,
                            [&done] { ++done; });
  clock.advanceTo(clock.now() + 200);
  lvtest::NullCanvas canvas;
  engine.draw(canvas);
  EXPECT_EQ(dot.alpha, 1);
  EXPECT_EQ(done, 0);
  engine.update();
  EXPECT_EQ(done, 1);
}

// A repeat with no gap would be due again at the same moment, so catching up would never get past
// it. A single shot at 0 ms fires once and is fine.
TEST_F(Lifetimes, RepeatingTimersBelowOneMillisecondAreRefused) {
  EXPECT_THROW(engine.every(0, 5, [](int) {}), std::invalid_argument);
  EXPECT_THROW(engine.every(-3, 0, [](int) {}), std::invalid_argument);
  EXPECT_NO_THROW(engine.after(0, [] {}));
}

TEST_F(Lifetimes, AFloodOfDueTimersIsSpreadOverUpdates) {
  int fired = 0;
  engine.every(1, 5000, [&fired](int) { ++fired; });
  clock.advanceTo(5000);
  engine.update();
  EXPECT_GT(fired, 0);
  EXPECT_LT(fired, 5000);  // input and drawing get their turn in between
  // With the first update that makes at most eleven, so an update has to deliver about 455 timers
  // on average for all 5000 to arrive.
  for (int i = 0; i < 10 && fired < 5000; ++i) engine.update();
  EXPECT_EQ(fired, 5000);
}

class HeldControls : public lvtest::EngineFixture, public ::testing::Test {
 protected:
  HeldControls() {
    engine.scenes().registerScene("s", [] { return std::make_unique<lv::Scene>(); });
    engine.scenes().request("s", Transition::none());
    engine.update();
    stepper = &engine.scenes().current()->view().make<lv::Stepper>(
        engine.timers(), clock, "stepperimage2.png", lv::Size{90, 37}, 5, 1, 120);
  }
  // Owned by the scene's view; valid as long as that scene exists.
  lv::Stepper* stepper = nullptr;
};

TEST_F(HeldControls, ANewTouchOrALostFocusEndsTheHold) {
  for (bool byFocus : {false, true}) {
    // Back to 5 for the second round, without a notification.
    stepper->setValue(5, false);
    engine.touch(TouchPhase::Down, {80, 10});  // the plus half
    // The touch makes it 6 and the repeat at 500 ms makes it 7; the next repeat would come at 1000
    // ms, so the hold is cut short between two steps.
    advance(600);
    int held = stepper->value();
    if (byFocus)
      engine.cancelTouch();
    else
      engine.touch(TouchPhase::Down, {200, 300});  // a second finger elsewhere
    advance(5000);
    EXPECT_EQ(stepper->value(), held) << (byFocus ? "focus" : "second touch");
    EXPECT_EQ(stepper->frame(), 1);
    // Ends the second finger's touch. After a lost focus no touch is left, and the stray release
    // must do no harm.
    engine.touch(TouchPhase::Up, {200, 300});
  }
}

// 200 is clamped to 120 and reported; 120 again is no change; 0 is clamped to 1 silently; 1 is
// then no change either. One report remains.
TEST_F(HeldControls, SettersClampChangeOnceAndNotify) {
  std::vector<int> seen;
  stepper->onChange = [&seen](int v) { seen.push_back(v); };
  stepper->setValue(200);
  stepper->setValue(120);
  stepper->setValue(0, false);
  stepper->setValue(1);
  EXPECT_EQ(seen, std::vector<int>{120});
  EXPECT_EQ(stepper->value(), 1);
}

TEST_F(HeldControls, ASwitchInAScrollAreaTogglesOnATapButNotOnADrag) {
  auto& area = engine.scenes().current()->view().make<lv::ScrollArea>(320, 200);
  area.y = 100;
  // 1000 points of content in an area 200 high give the drag room to scroll; the switch alone
  // would fit without scrolling.
  auto& filler = area.make<lv::RectNode>(320, 1000, lv::Color{});
  (void)filler;
  auto& box = area.make<lv::Switch>(lv::Switch::Style::Checkbox, false);
  box.y = 20;
  engine.touch(TouchPhase::Down, {10, 130});
  engine.touch(TouchPhase::Move, {10, 100});
  // The release lies 10 points beyond the last move and still counts: 130 - 90 gives the 40
  // scrolled.
  engine.touch(TouchPhase::Up, {10, 90});
  EXPECT_FALSE(box.on());
  EXPECT_EQ(area.scrollY(), 40);
  // Puts the switch back at y 120 on the screen, under the tap at 130.
  area.scrollTo(0);
  tapAt({10, 130});
  EXPECT_TRUE(box.on());
}

TEST(RadioGroupHandle, EitherMayGoFirst) {
  auto group = std::make_unique<lv::RadioGroup>();
  auto a = std::make_unique<lv::Switch>(*group, true);
  auto b = std::make_unique<lv::Switch>(*group, false);
  b->setOn(true);
  EXPECT_FALSE(a->on());
  EXPECT_EQ(group->selected(), b.get());
  // The switches outlive their group here: destroying one and setting the other must not reach
  // back into it.
  group.reset();
  a.reset();
  b->setOn(false);
  EXPECT_FALSE(b->on());
}

}  // namespace

namespace {

TEST(FramesOnChange, TheNextVisibleChangeFollowsTheSpeedOfWhatMoves) {
  lv::RectNode ring(200, 200, lv::Color{});
  ring.anchorX = ring.anchorY = 0.5f;
  lv::RectNode photo(320, 480, lv::Color{});
  // The same ring drawn round: only its edge, 100 points out, shows a turn.
  lv::RectNode round(200, 200, lv::Color{});
  round.anchorX = round.anchorY = 0.5f;
  // Replaces the corner distance of 141 points: half a point at 100 is about 0.29 degrees, or some
  // 477 ms at 10 minutes a turn, against about 338 ms for the square ring.
  round.turnRadius = 100;
  struct Case {
    lv::Animator::Property prop;
    lv::Node* node;
    float to;
    lv::Millis duration, atLeast, atMost;
  };
  // Half a point at a corner 141 points from the centre is 0.2 degrees.
  const Case cases[] = {
      {lv::Animator::Property::Rotation, &ring, 360, 10 * 60000, 330, 345},     // 10 min a turn
      {lv::Animator::Property::Rotation, &ring, 360, 120 * 60000, 3900, 4100},  // 120 min
      {lv::Animator::Property::Rotation, &round, 360, 10 * 60000, 470, 480},    // its edge
      {lv::Animator::Property::Alpha, &photo, 1, 500, 1, 2},                    // a fade-in
  };
  for (const Case& c : cases) {
    lv::Animator a;
    // Starts at 1000 rather than 0, so a result that ignored the start time would fall outside the
    // bounds.
    a.animate(*c.node, c.prop, 0, c.to, 1000, c.duration);
    auto next = a.nextVisibleChange(1000);
    ASSERT_TRUE(next.has_value());
    EXPECT_GE(*next - 1000, c.atLeast) << c.duration;
    EXPECT_LE(*next - 1000, c.atMost) << c.duration;
    // Later steps keep the same spacing, and the last one is the end.
    auto later = a.nextVisibleChange(1000 + c.duration / 2);
    EXPECT_LE(*later - (1000 + c.duration / 2), c.atMost);
    // One millisecond before the end the usual step would overshoot, so the answer is capped at
    // the end itself: 1499 gives 1500 for the fade.
    EXPECT_EQ(a.nextVisibleChange(1000 + c.duration - 1), 1000 + c.duration);
  }
  lv::Animator idle;
  // With nothing moving there is no time to wake for, which lets the frame loop wait for events
  // alone.
  EXPECT_FALSE(idle.nextVisibleChange(0).has_value());
}

}  // namespace
