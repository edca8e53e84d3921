// Timers on absolute deadlines and animations on the engine clock; the wall clock's calendar.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "engine_fixture.h"
#include "platform/common/local_time.h"

namespace {

// Checks the timer queue by itself, then animations through the engine, then the calendar of the
// simulated clock and the system's local time. The queue tests pass the time in by hand and call
// fireNext until it returns false, because each call delivers at most one firing. The animation
// tests advance the engine clock and read the nodes' properties. The calendar tests compare
// broken-down times field by field.
TEST(Timers, RepeatingFiringsStayOnTheirAbsoluteDeadlines) {
  lv::TimerQueue q;
  std::vector<std::pair<int, lv::Millis>> fired;
  lv::Millis now = 1000;
  // The deadlines are 1100, 1200, 1300 and 1400. The callback reads now by reference, so it
  // records when a firing was delivered, not when it was due.
  q.every(now, 100, 4, [&](int k) { fired.push_back({k, now}); });
  // Delivered late, the firings still count from the start, not from the last delivery.
  now = 1250;
  while (q.fireNext(now)) {
  }
  EXPECT_EQ(fired, (std::vector<std::pair<int, lv::Millis>>{{1, 1250}, {2, 1250}}));
  // Counting from the late delivery at 1250 would give 1350 here.
  EXPECT_EQ(q.nextDeadline(), std::optional<lv::Millis>(1300));
  now = 1400;
  while (q.fireNext(now)) {
  }
  EXPECT_EQ(fired.size(), 4u);
  EXPECT_EQ(q.nextDeadline(), std::nullopt);  // the count is used up
}

TEST(Timers, CancelAndOrder) {
  lv::TimerQueue q;
  std::vector<int> order;
  q.after(0, 300, [&] { order.push_back(3); });
  auto gone = q.after(0, 100, [&] { order.push_back(1); });
  q.after(0, 200, [&] { order.push_back(2); });
  // A count of 0 sets no limit: this one repeats until it is cancelled.
  auto forever = q.every(0, 50, 0, [&](int) { order.push_back(0); });
  q.cancel(gone);
  // Firings fall at 50, 100, 150, 200 and 250. At 200 the single timer ties with the repeating one
  // and goes first, having been added first, hence the 2 after three zeros.
  while (q.fireNext(250)) {
  }
  q.cancel(forever);
  while (q.fireNext(1000)) {
  }
  EXPECT_EQ(order, (std::vector<int>{0, 0, 0, 2, 0, 0, 3}));
}

TEST(Timers, ATimerCancelledByAnEarlierOneDoesNotFire) {
  lv::TimerQueue q;
  int late = 0;
  // Declared before the first timer because its callback needs the id that is assigned only
  // afterwards; the callback captures the variable by reference.
  lv::TimerQueue::Id second = 0;
  q.after(0, 10, [&] { q.cancel(second); });
  second = q.after(0, 10, [&] { ++late; });
  while (q.fireNext(10)) {
  }
  EXPECT_EQ(late, 0);
}

class Tweens : public lvtest::EngineFixture, public ::testing::Test {};

TEST_F(Tweens, FadeAndConstantSpeedRotation) {
  lv::Group root;
  auto& n = root.make<lv::RectNode>(10, 10, lv::Color{});
  bool done = false;
  engine.animator().animate(n, lv::Animator::Property::Alpha, 0, 1, engine.now(), 400,
                            [&] { done = true; });
  auto& ring = root.make<lv::RectNode>(10, 10, lv::Color{});
  engine.animator().rotate(ring, 0, 360, engine.now(), 1000);
  advance(100);
  // Writes the values for this instant into the nodes: 100 of 400 ms gives alpha 0.25, and 100 of
  // 1000 ms gives 36 of 360 degrees.
  engine.animator().apply(engine.now());
  EXPECT_FLOAT_EQ(n.alpha, 0.25f);
  EXPECT_FLOAT_EQ(ring.rotation, 36);
  EXPECT_FALSE(done);
  advance(300);
  EXPECT_TRUE(done);  // the end is an event, delivered without a draw
  EXPECT_FLOAT_EQ(n.alpha, 1);
  // 100 + 300 + 600 reaches the rotation's 1000 ms, so the last animation ends here as well.
  advance(600);
  EXPECT_FLOAT_EQ(ring.rotation, 360);
  EXPECT_FALSE(engine.animating());
}

TEST_F(Tweens, ANodeRemovedWhileAnimatedIsLeftAlone) {
  lv::Group root;
  auto* n = &root.make<lv::RectNode>(10, 10, lv::Color{});
  engine.animator().fadeIn(*n, engine.now(), 100);
  // The removal destroys the node at once, while its fade still has the full 100 ms to run; n
  // dangles from here on.
  root.remove(n);
  advance(200);  // must not touch the destroyed node
  EXPECT_FALSE(engine.animating());
}

}  // namespace

namespace {

TEST(WallClock, TheSimulatedCalendarRunsOnOverDaysMonthsAndLeapDays) {
  struct Case {
    lv::LocalTime from;
    lv::Millis after;
    lv::LocalTime to;
  };
  const Case cases[] = {
      {{2026, 3, 5, 8, 0, 0}, 90'000, {2026, 3, 5, 8, 1, 30}},
      {{2024, 2, 28, 23, 59, 30}, 60'000, {2024, 2, 29, 0, 0, 30}},
      {{2026, 2, 28, 23, 59, 30}, 60'000, {2026, 3, 1, 0, 0, 30}},
      {{2026, 12, 31, 23, 0, 0}, 3'600'000, {2027, 1, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    lv::sim::SimClock clock;
    clock.setLocalTime(c.from);
    // Taken after the local time is set, so the difference below measures the advance alone.
    const std::int64_t start = clock.wallSeconds();
    clock.advanceTo(clock.now() + c.after);
    const lv::LocalTime t = clock.localTime();
    EXPECT_EQ(
        std::vector<int>({t.year, t.month, t.day, t.hour, t.minute, t.second}),
        std::vector<int>({c.to.year, c.to.month, c.to.day, c.to.hour, c.to.minute, c.to.second}));
    EXPECT_EQ(clock.wallSeconds() - start, c.after / 1000);
  }
}

// The zone is the process's own: set for the test and put back after it.
class BerlinTime : public ::testing::Test {
 protected:
  BerlinTime() {
    // The value is copied because setenv may overwrite the storage getenv points to. An unset TZ
    // leaves saved_ empty, which differs from one set to an empty string.
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    setenv("TZ", "Europe/Berlin", 1);
    // Makes the C library take up the changed TZ; the destructor does the same after restoring it.
    tzset();
  }
  ~BerlinTime() override {
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

TEST_F(BerlinTime, TheSystemsLocalTimeAndOffsetFollowSummerTime) {
  // 2026-03-29 00:59:59 UTC is the last second of winter time; one second later clocks show 3.
  const std::time_t beforeSwitch = 1774745999;
  const lv::LocalTime winter = lv::systemLocalTime(beforeSwitch);
  const lv::LocalTime summer = lv::systemLocalTime(beforeSwitch + 1);
  EXPECT_EQ(std::vector<int>(
                {winter.year, winter.month, winter.day, winter.hour, winter.minute, winter.second}),
            std::vector<int>({2026, 3, 29, 1, 59, 59}));
  EXPECT_EQ(std::vector<int>(
                {summer.year, summer.month, summer.day, summer.hour, summer.minute, summer.second}),
            std::vector<int>({2026, 3, 29, 3, 0, 0}));
  // Minutes east of UTC: 00:59:59 plus 60 gives 01:59:59, and a second later 01:00:00 plus 120
  // gives 03:00:00.
  EXPECT_EQ(lv::systemUtcOffsetMinutes(beforeSwitch), 60);
  EXPECT_EQ(lv::systemUtcOffsetMinutes(beforeSwitch + 1), 120);
}

}  // namespace
