// Controls driven through the engine's touch routing, as a finger would.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine_fixture.h"

namespace {

using lv::TouchPhase;

class Controls : public lvtest::EngineFixture, public ::testing::Test {
 protected:
  // A scene whose view the test fills.
  lv::Group& screen() {
    if (!engine.scenes().current()) {
      engine.scenes().registerScene("s", [] { return std::make_unique<lv::Scene>(); });
      engine.scenes().request("s", lv::Transition::none());
      engine.update();
    }
    return engine.scenes().current()->view();
  }
};

TEST_F(Controls, ButtonActsOnReleaseInsideOnly) {
  int n = 0;
  auto& b = screen().make<lv::Button>(metrics, 100, 40, "OK", lv::ButtonLook{});
  b.x = 10;
  b.y = 10;
  b.onRelease = [&] { ++n; };
  engine.touch(TouchPhase::Down, {50, 30});
  EXPECT_TRUE(b.pressed());
  EXPECT_EQ(n, 0);  // nothing at the press
  engine.touch(TouchPhase::Up, {50, 30});
  EXPECT_EQ(n, 1);
  // Dragged out and released outside: no action.
  engine.touch(TouchPhase::Down, {50, 30});
  engine.touch(TouchPhase::Move, {200, 30});
  EXPECT_FALSE(b.pressed());
  engine.touch(TouchPhase::Up, {200, 30});
  EXPECT_EQ(n, 1);
  // Out and back in again before the release: acts.
  engine.touch(TouchPhase::Down, {50, 30});
  engine.touch(TouchPhase::Move, {200, 30});
  engine.touch(TouchPhase::Move, {60, 30});
  engine.touch(TouchPhase::Up, {60, 30});
  EXPECT_EQ(n, 2);
}

TEST_F(Controls, ImageButtonShowsItsPressedImage) {
  auto& b =
      screen().make<lv::Button>("starten1-de_DE.png", "starten2-de_DE.png", lv::Size{100, 40});
  EXPECT_EQ(b.image(), "starten1-de_DE.png");
  engine.touch(TouchPhase::Down, {5, 5});
  EXPECT_EQ(b.image(), "starten2-de_DE.png");
  engine.touch(TouchPhase::Up, {5, 5});
  EXPECT_EQ(b.image(), "starten1-de_DE.png");
}

TEST_F(Controls, RadioSwitchesOfAGroupExcludeEachOtherAndActOnPress) {
  auto& g = screen();
  lv::RadioGroup group;
  std::vector<lv::Switch*> radios;
  std::vector<int> presses;
  for (int i = 0; i < 3; ++i) {
    auto& s = g.make<lv::Switch>(group, i == 0);
    s.y = 40.f * static_cast<float>(i);
    s.onPress = [&presses, i](bool) { presses.push_back(i); };
    radios.push_back(&s);
  }
  // Nested deeper in the screen it still belongs to its group.
  auto& inner = g.make<lv::Group>();
  inner.y = 200;
  auto& deep = inner.make<lv::Switch>(group, false);
  radios.push_back(&deep);
  auto& box = g.make<lv::Switch>(lv::Switch::Style::Checkbox, true);
  box.x = 100;

  engine.touch(TouchPhase::Down, {15, 95});
  EXPECT_EQ(presses, std::vector<int>{2});  // at the press, before any release
  EXPECT_EQ(std::vector<bool>({radios[0]->on(), radios[1]->on(), radios[2]->on(), deep.on()}),
            std::vector<bool>({false, false, true, false}));
  engine.touch(TouchPhase::Up, {15, 95});
  engine.touch(TouchPhase::Down, {15, 215});
  engine.touch(TouchPhase::Up, {15, 215});
  EXPECT_FALSE(radios[2]->on());
  EXPECT_TRUE(deep.on());
  EXPECT_TRUE(box.on());  // a checkbox is no member of the radio group
  engine.touch(TouchPhase::Down, {115, 15});
  EXPECT_FALSE(box.on());
}

TEST(Stepper, RepeatGaps) {
  const lv::Millis expected[] = {500, 500, 250, 250, 125, 125, 62, 62, 31, 31, 31};
  for (int k = 1; k <= 11; ++k) EXPECT_EQ(lv::stepperRepeatGap(k), expected[k - 1]) << k;
}

TEST_F(Controls, StepperActsAtTouchAndRepeatsWhileHeld) {
  auto& st = screen().make<lv::Stepper>(engine.timers(), clock, "stepperimage2.png",
                                        lv::Size{90, 37}, 5, 1, 120);
  std::vector<std::pair<lv::Millis, int>> changes;
  st.onChange = [&](int v) { changes.push_back({clock.now(), v}); };
  engine.touch(TouchPhase::Down, {70, 18});  // plus half
  EXPECT_EQ(st.frame(), 5);
  advance(1700);
  engine.touch(TouchPhase::Up, {70, 18});
  advance(2000);
  EXPECT_EQ(changes, (std::vector<std::pair<lv::Millis, int>>{
                         {0, 6}, {500, 7}, {1000, 8}, {1250, 9}, {1500, 10}, {1625, 11}}));
  EXPECT_EQ(st.frame(), 1);
  changes.clear();
  engine.touch(TouchPhase::Down, {20, 18});  // minus half
  EXPECT_EQ(st.frame(), 4);
  engine.touch(TouchPhase::Up, {20, 18});
  EXPECT_EQ(st.value(), 10);
}

TEST_F(Controls, StepperStopsAtItsLimits) {
  auto& st = screen().make<lv::Stepper>(engine.timers(), clock, "stepperimage2.png",
                                        lv::Size{90, 37}, 2, 0, 3);
  int calls = 0;
  st.onChange = [&](int) { ++calls; };
  engine.touch(TouchPhase::Down, {70, 18});
  advance(3000);
  engine.touch(TouchPhase::Up, {70, 18});
  EXPECT_EQ(st.value(), 3);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(st.frame(), 2);  // plus unavailable
  engine.touch(TouchPhase::Down, {20, 18});
  engine.touch(TouchPhase::Up, {20, 18});
  engine.touch(TouchPhase::Down, {20, 18});
  engine.touch(TouchPhase::Up, {20, 18});
  engine.touch(TouchPhase::Down, {20, 18});
  engine.touch(TouchPhase::Up, {20, 18});
  EXPECT_EQ(st.value(), 0);
  EXPECT_EQ(st.frame(), 3);  // minus unavailable
  EXPECT_EQ(calls, 4);
}

TEST_F(Controls, AStepperWithAnEmptyRangeIsAProgrammingError) {
  auto make = [this](int value, int minimum, int maximum) {
    return lv::Stepper(engine.timers(), clock, "stepperimage2.png", lv::Size{90, 37}, value,
                       minimum, maximum);
  };
  EXPECT_THROW(make(5, 10, 1), std::logic_error);
  EXPECT_THROW(make(0, 1, 0), std::logic_error);
  // A range of one value is a stepper that can only show it.
  auto one = make(9, 4, 4);
  EXPECT_EQ(one.value(), 4);
  one.setValue(7);
  EXPECT_EQ(one.value(), 4);
}

TEST_F(Controls, SliderReportsEveryChangeWithinZeroToHundred) {
  auto& sl = screen().make<lv::Slider>(200, 50);
  sl.x = 60;
  sl.y = 100;
  std::vector<int> values;
  sl.onChange = [&](int v) { values.push_back(v); };
  engine.touch(TouchPhase::Down, {200, 115});
  engine.touch(TouchPhase::Move, {210, 115});
  engine.touch(TouchPhase::Move, {210, 115});  // no change, no report
  engine.touch(TouchPhase::Move, {400, 115});  // beyond the end
  engine.touch(TouchPhase::Move, {0, 115});
  engine.touch(TouchPhase::Up, {0, 115});
  EXPECT_EQ(values, (std::vector<int>{70, 75, 100, 0}));
}

TEST_F(Controls, ScrollAreaDragScrollsAndATapReachesTheControl) {
  auto& area = screen().make<lv::ScrollArea>(320, 400, 20);
  area.y = 80;
  int taps = 0;
  lv::Button* last = nullptr;
  for (int i = 0; i < 20; ++i) {
    auto& b = area.make<lv::Button>(metrics, 300, 50, "row", lv::ButtonLook{});
    b.y = 60.f * static_cast<float>(i);
    b.onRelease = [&taps] { ++taps; };
    last = &b;
  }
  EXPECT_FLOAT_EQ(area.contentHeight(), 1190 + 20);  // the end margin counts
  // A drag scrolls and cancels the row's press.
  engine.touch(TouchPhase::Down, {100, 300});
  engine.touch(TouchPhase::Move, {100, 250});
  engine.touch(TouchPhase::Move, {100, 200});
  engine.touch(TouchPhase::Up, {100, 200});
  EXPECT_EQ(taps, 0);
  EXPECT_FLOAT_EQ(area.scrollY(), 100);
  // Horizontal movement does not scroll sideways.
  EXPECT_FLOAT_EQ(area.contentOffset().x, 0);
  // A tap reaches the row under the finger.
  tapAt({100, 130});
  EXPECT_EQ(taps, 1);
  // Scrolling stops at the end of the content plus its margin.
  area.scrollTo(1e6f);
  EXPECT_FLOAT_EQ(area.scrollY(), 1190 + 20 - 400);
  // The last row then ends one margin above the area's bottom edge.
  EXPECT_NEAR(last->screenBox().y + 50 + 20, 480, 1e-3);
  area.scrollTo(-50);
  EXPECT_FLOAT_EQ(area.scrollY(), 0);
}

TEST_F(Controls, WheelScrollsTheAreaUnderThePointByLinesOfItsText) {
  auto& area = screen().make<lv::ScrollArea>(320, 400, 20);
  area.y = 80;
  // 24-point text: a simulated line is 30 points high.
  area.make<lv::TextNode>(metrics, "Titel", 24, lv::Color{});
  for (int i = 0; i < 20; ++i)
    area.make<lv::Button>(metrics, 300, 50, "row", lv::ButtonLook{}).y =
        40 + 60.f * static_cast<float>(i);
  const float end = 40 + 1190 + 20 - 400;  // the last scroll position
  struct Case {
    lv::Point at;
    float lines, scrollY;
  } cases[] = {
      {{100, 300}, 3, 90},         // three lines down, over a row (the row takes no press)
      {{100, 300}, -1, 60},        // one up
      {{100, 300}, 0.25f, 67.5f},  // a touchpad's fraction
      {{100, 40}, 5, 67.5f},       // above the area: nothing scrolls
      {{100, 300}, -100, 0},       // clamped at the top
      {{100, 300}, 1000, end},     // and at the end
  };
  for (const auto& c : cases) {
    engine.wheel(c.at, c.lines);
    EXPECT_FLOAT_EQ(area.scrollY(), c.scrollY) << c.at.y << " " << c.lines;
  }
  // A drag under way goes on from where the wheel left the area.
  area.scrollTo(300);
  engine.touch(TouchPhase::Down, {100, 300});
  engine.touch(TouchPhase::Move, {100, 250});
  engine.wheel({100, 250}, -2);
  engine.touch(TouchPhase::Move, {100, 240});
  engine.touch(TouchPhase::Up, {100, 240});
  EXPECT_FLOAT_EQ(area.scrollY(), 350 - 60 + 10);  // dragged 50, wheeled up 60, dragged 10
}

// An area holding no text still scrolls by a line of body text per line.
TEST_F(Controls, WheelOnAnAreaWithoutText) {
  auto& area = screen().make<lv::ScrollArea>(320, 100);
  area.make<lv::RectNode>(320, 1000, lv::Color{});
  engine.wheel({10, 10}, 2);
  EXPECT_FLOAT_EQ(area.scrollY(), 40);
}

// Records what the tree asks a canvas to draw.
class RecordingCanvas : public lv::Canvas {
 public:
  struct Op {
    std::string what;
    lv::Box box;
    float alpha;
    float rotation;
  };
  void fillRect(const lv::Box& b, lv::Color, float, const lv::DrawStyle& s) override {
    ops.push_back({"rect", b, s.alpha, s.rotation});
  }
  void drawImage(const std::string& f, const lv::Box& b, std::optional<lv::Box>,
                 const lv::DrawStyle& s) override {
    ops.push_back({f, b, s.alpha, s.rotation});
  }
  void drawText(const std::string& t, lv::Point o, float, bool, lv::Color,
                const lv::DrawStyle& s) override {
    ops.push_back({t, {o.x, o.y, 0, 0}, s.alpha, s.rotation});
  }
  void pushClip(const lv::Box&) override {}
  void popClip() override {}
  std::vector<Op> ops;
};

TEST(Drawing, AlphaIsClampedAndMultipliedDownTheTree) {
  lv::Group root;
  root.alpha = 0.5f;
  auto& over = root.make<lv::RectNode>(10, 10, lv::Color{});
  over.alpha = 1.6f;
  auto& under = root.make<lv::RectNode>(10, 10, lv::Color{});
  under.alpha = -0.4f;
  auto& inner = root.make<lv::Group>();
  inner.alpha = 3;
  inner.x = 20;
  inner.y = 30;
  auto& img = inner.make<lv::ImageNode>("foto5.jpg", lv::Size{40, 20});
  img.anchorX = 0.5f;
  img.anchorY = 0.5f;
  img.rotation = 90;
  RecordingCanvas c;
  root.draw(c, {0, 0}, 1);
  std::vector<float> alphas;
  for (auto& op : c.ops) alphas.push_back(op.alpha);
  EXPECT_EQ(alphas, (std::vector<float>{0.5f, 0.5f}));  // the negative one is not drawn at all
  ASSERT_EQ(c.ops.back().what, "foto5.jpg");
  EXPECT_FLOAT_EQ(c.ops.back().box.x, 0);  // anchored at its centre
  EXPECT_FLOAT_EQ(c.ops.back().box.y, 20);
  EXPECT_FLOAT_EQ(c.ops.back().rotation, 90);
  EXPECT_FLOAT_EQ(img.shownAlpha(), 0.5f);
  EXPECT_FLOAT_EQ(under.shownAlpha(), 0);
}

TEST(Text, WrapsAtWordsAndMeasuresItsHeight) {
  lv::sim::SimTextMetrics m;
  // 10-point text: 5 points a character, 12.5 a line; 60 points hold 12 characters.
  lv::TextNode t(m, "eins zwei drei vier fünf", 10, lv::Color{}, false, 60);
  EXPECT_EQ(t.lines(), (std::vector<std::string>{"eins zwei", "drei vier", "fünf"}));
  EXPECT_FLOAT_EQ(t.measuredHeight(), 37.5f);
  lv::TextNode longWord(m, "Achtsamkeitsübung jetzt", 10, lv::Color{}, false, 40);
  EXPECT_EQ(longWord.lines().front().size() > 0, true);
  for (const auto& l : longWord.lines()) EXPECT_LE(m.width(l, 10, false), 40.f) << l;
  lv::TextNode breaks(m, "a\n\nb", 10, lv::Color{}, false, 100);
  EXPECT_EQ(breaks.lines(), (std::vector<std::string>{"a", "", "b"}));
}

}  // namespace
