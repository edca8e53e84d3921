// Timers on absolute deadlines and animations on the engine clock.
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace {

TEST(Timers, RepeatingFiringsStayOnTheirAbsoluteDeadlines) {
  lv::TimerQueue q;
  std::vector<std::pair<int, lv::Millis>> fired;
  lv::Millis now = 1000;
  q.every(now, 100, 4, [&](int k) { fired.push_back({k, now}); });
  // Delivered late, the firings still count from the start, not from the last delivery.
  now = 1250;
  while (q.fireNext(now)) {
  }
  EXPECT_EQ(fired, (std::vector<std::pair<int, lv::Millis>>{{1, 1250}, {2, 1250}}));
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
  auto forever = q.every(0, 50, 0, [&](int) { order.push_back(0); });
  q.cancel(gone);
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
  engine.animator().apply(engine.now());
  EXPECT_FLOAT_EQ(n.alpha, 0.25f);
  EXPECT_FLOAT_EQ(ring.rotation, 36);
  EXPECT_FALSE(done);
  advance(300);
  EXPECT_TRUE(done);  // the end is an event, delivered without a draw
  EXPECT_FLOAT_EQ(n.alpha, 1);
  advance(600);
  EXPECT_FLOAT_EQ(ring.rotation, 360);
  EXPECT_FALSE(engine.animating());
}

TEST_F(Tweens, ANodeRemovedWhileAnimatedIsLeftAlone) {
  lv::Group root;
  auto* n = &root.make<lv::RectNode>(10, 10, lv::Color{});
  engine.animator().fadeIn(*n, engine.now(), 100);
  root.remove(n);
  advance(200);  // must not touch the destroyed node
  EXPECT_FALSE(engine.animating());
}

}  // namespace
