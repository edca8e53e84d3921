// The loop core every windowed platform runs, driven by a scripted window in virtual time: it
// waits until the earliest thing due, hands over what came, and draws only on a visible change.
#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "platform/common/frame_loop.h"

namespace {

using lv::Millis;

using lvtest::NullCanvas;

// A window whose events are a script. A wait moves the virtual clock to whichever comes first:
// the next scripted event, the moment the loop asked to wake at, or the end of the run. A loop
// that keeps waking with nothing come and no time passed would burn the CPU: it is stopped and
// marked stuck.
class ScriptedWindow : public lv::LoopPlatform {
 public:
  struct Event {
    Millis at;
    std::string name;
    std::function<void()> run;
  };
  struct Wait {
    Millis from;
    std::optional<Millis> until;
    bool hidden;
  };

  ScriptedWindow(lvtest::EngineFixture& f, Millis endAt) : f_(f), endAt_(endAt) {}

  bool afterUpdate() override { return !stuck && f_.clock.now() < endAt_; }
  bool hidden() override { return hidden_; }
  bool drawFrame() override {
    f_.engine.draw(canvas_);
    log.push_back("draw@" + std::to_string(f_.clock.now()));
    draws.push_back(f_.clock.now());
    return true;
  }
  void addWakeTimes(lv::WakeTime& wake) override { wake.at(ownWake); }
  void wait(std::optional<Millis> until) override {
    waits.push_back({f_.clock.now(), until, hidden_});
    log.push_back(until ? "wait→" + std::to_string(*until) : "wait");
    Millis next = endAt_;
    if (until) next = std::min(next, *until);
    if (!events.empty()) next = std::min(next, events.front().at);
    const Millis from = f_.clock.now();
    f_.clock.advanceTo(std::max(next, from));
    const bool eventDue = !events.empty() && events.front().at <= f_.clock.now();
    idleSpins_ = f_.clock.now() == from && !eventDue ? idleSpins_ + 1 : 0;
    if (idleSpins_ > 100) stuck = true;
    while (!events.empty() && events.front().at <= f_.clock.now()) {
      Event e = events.front();
      events.pop_front();
      log.push_back(e.name + "@" + std::to_string(e.at));
      if (e.run) e.run();
    }
  }

  void setHidden(bool hidden) { hidden_ = hidden; }

  std::deque<Event> events;
  std::optional<Millis> ownWake;
  std::vector<std::string> log;
  std::vector<Millis> draws;
  std::vector<Wait> waits;
  bool stuck = false;

 private:
  int idleSpins_ = 0;
  lvtest::EngineFixture& f_;
  Millis endAt_;
  bool hidden_ = false;
  NullCanvas canvas_;
};

class Loop : public lvtest::EngineFixture, public ::testing::Test {
 protected:
  Loop() {
    engine.scenes().registerScene("still", [] {
      auto s = std::make_unique<lv::Scene>();
      s->view().make<lv::RectNode>(320, 480, lv::Color{1, 1, 1, 1});
      return s;
    });
    engine.scenes().request("still", lv::Transition::none());
    engine.scenes().flush(engine.now());
  }
  // A ring that turns once in ten minutes: it moves visibly every few hundred ms.
  void turnARing() {
    auto& ring = engine.scenes().current()->view().make<lv::RectNode>(160, 160, lv::Color{});
    engine.animator().rotate(ring, 0, 360, engine.now(), kTurnMs);
  }
  void run(ScriptedWindow& window) {
    lv::FrameLoop loop(engine);
    loop.run(window);
    EXPECT_FALSE(window.stuck);
  }
  static constexpr Millis kTurnMs = 10 * 60 * 1000;
};

TEST_F(Loop, WaitsForEventsAloneAndDrawsOnlyAfterAVisibleChange) {
  ScriptedWindow window(*this, 5000);
  // An event the app does not see (a window moved), then one that changes what is shown.
  window.events = {{1000, "moved", {}}, {2000, "key", [this] { engine.markDirty(); }}};
  run(window);
  EXPECT_EQ(window.log, (std::vector<std::string>{"draw@0", "wait", "moved@1000", "wait",
                                                  "key@2000", "draw@2000", "wait"}));
}

TEST_F(Loop, TheWaitEndsAtTheEarliestThingDue) {
  struct Case {
    const char* what;
    std::optional<Millis> timer, platformWake;
    bool fading;
    std::optional<Millis> wakeAt;
  };
  const Case cases[] = {
      {"nothing due", {}, {}, false, {}},
      {"a timer", 500, {}, false, 500},
      {"the platform's wake before a timer", 500, 300, false, 300},
      {"a timer before the platform's wake", 200, 300, false, 200},
      // Alpha changes visibly every few ms; frames still come one interval apart.
      {"a fade", 5000, {}, true, lv::FrameLoop::kFrameMs},
  };
  for (const Case& c : cases) {
    lvtest::EngineFixture f;
    if (c.timer) f.engine.after(*c.timer, [] {});
    f.engine.scenes().registerScene("s", [&] {
      auto s = std::make_unique<lv::Scene>();
      auto& dot = s->view().make<lv::RectNode>(10, 10, lv::Color{});
      if (c.fading) f.engine.animator().fadeIn(dot, f.engine.now(), 2000);
      return s;
    });
    f.engine.scenes().request("s", lv::Transition::none());
    f.engine.scenes().flush(f.engine.now());
    ScriptedWindow window(f, 1);
    window.ownWake = c.platformWake;
    lv::FrameLoop loop(f.engine);
    loop.run(window);
    EXPECT_FALSE(window.stuck) << c.what;
    ASSERT_FALSE(window.waits.empty()) << c.what;
    EXPECT_EQ(window.waits.front().until, c.wakeAt) << c.what;
  }
}

TEST_F(Loop, ABurstOfChangesCostsOneFramePerInterval) {
  ScriptedWindow window(*this, 1000);
  for (Millis at : {1, 2, 3}) window.events.push_back({at, "tap", [this] { engine.markDirty(); }});
  run(window);
  EXPECT_EQ(window.log,
            (std::vector<std::string>{"draw@0", "wait", "tap@1", "wait→16", "tap@2", "wait→16",
                                      "tap@3", "wait→16", "draw@16", "wait"}));
}

TEST_F(Loop, ASlowRingIsDrawnWhenItVisiblyMovesNotEveryInterval) {
  turnARing();
  ScriptedWindow window(*this, 3000);
  run(window);
  ASSERT_GE(window.draws.size(), 3u);
  for (std::size_t i = 1; i < window.draws.size(); ++i) {
    // Each frame at the moment the loop woke for, and far apart.
    EXPECT_EQ(window.waits[i - 1].until, window.draws[i]);
    EXPECT_GT(window.draws[i] - window.draws[i - 1], 10 * lv::FrameLoop::kFrameMs);
  }
}

TEST_F(Loop, AHiddenWindowDrawsNothingAndIsDrawnAtOnceWhenShown) {
  turnARing();
  ScriptedWindow window(*this, 1001);
  window.events = {{100, "hide", [&] { window.setHidden(true); }},
                   {200, "key", [this] { engine.markDirty(); }},
                   {1000, "show", [&] { window.setHidden(false); }}};
  run(window);
  EXPECT_EQ(window.draws, (std::vector<Millis>{0, 1000}));
  // While hidden the loop wakes for the ring's end, its one event, and not for its frames.
  int hiddenWaits = 0;
  for (const auto& w : window.waits)
    if (w.hidden) {
      ++hiddenWaits;
      EXPECT_EQ(w.until, kTurnMs) << "wait from " << w.from;
    }
  EXPECT_EQ(hiddenWaits, 2);
}

TEST_F(Loop, AStillWindowShownAgainIsDrawnAtOnce) {
  // Nothing changed meanwhile, but what a hidden window showed may be gone.
  ScriptedWindow window(*this, 2000);
  window.events = {{100, "hide", [&] { window.setHidden(true); }},
                   {1000, "show", [&] { window.setHidden(false); }}};
  run(window);
  EXPECT_EQ(window.draws, (std::vector<Millis>{0, 1000}));
}

// The wait a platform is handed: a moment that has passed, however long ago, ends the wait at
// once; only no moment at all waits for an event alone.
TEST(WaitMillis, APassedMomentWaitsNotAtAllAndNoneWaitsForAnEventAlone) {
  const Millis now = 7000;
  EXPECT_EQ(lv::waitMillis(std::nullopt, now), -1);
  struct Case {
    Millis until;
    int wait;
  };
  for (const Case& c : {Case{now + 16, 16}, Case{now + 1, 1}, Case{now, 0}, Case{now - 1, 0},
                        Case{now - 86'400'000, 0}, Case{now + (Millis{1} << 40), INT_MAX}})
    EXPECT_EQ(lv::waitMillis(c.until, now), c.wait) << c.until - now;
}

}  // namespace
