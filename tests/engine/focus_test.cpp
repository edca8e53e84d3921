// What a keyboard or screen-reader user and a finger meet in the engine itself, apart from any
// screen of the app: where the focus lands and how it survives a screen rebuilding its rows,
// and the touch targets that reach beyond small controls.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine_fixture.h"

namespace {

using lv::TouchPhase;

// A scene the test fills through a function, built afresh on every visit.
class Built : public lv::Scene {
 public:
  explicit Built(std::function<void(lv::Scene&)> build) : build_(std::move(build)) {}
  void create() override { build_(*this); }

 private:
  std::function<void(lv::Scene&)> build_;
};

class Focus : public lvtest::EngineFixture, public ::testing::Test {
 protected:
  void enter(std::function<void(lv::Scene&)> build) {
    const std::string name = "s" + std::to_string(++visits_);
    engine.scenes().registerScene(name, [build] { return std::make_unique<Built>(build); });
    engine.scenes().request(name, lv::Transition::none());
    engine.update();
  }
  void key(const std::string& name, bool shift = false) {
    lv::KeyEvent e;
    e.name = name;
    e.shift = shift;
    engine.key(e);
    e.pressed = false;
    engine.key(e);
  }
  lv::TextNode& text(lv::Group& into, const std::string& t, float x, float y) {
    auto& n = into.make<lv::TextNode>(metrics, t, 16, lv::Color{});
    n.x = x;
    n.y = y;
    return n;
  }
  lv::Button& button(lv::Group& into, const std::string& label, float x, float y, float w = 100,
                     float h = 30) {
    auto& b = into.make<lv::Button>(metrics, w, h, label, lv::ButtonLook{});
    b.x = x;
    b.y = y;
    return b;
  }
  std::string focusedLabel() {
    const lv::Node* f = engine.focused();
    std::string label;
    lv::forEachSemantic(engine.semantics(), [&](const lv::SemanticNode& n, int) {
      if (f && n.node == f) label = n.label;
    });
    return label;
  }

 private:
  int visits_ = 0;
};

TEST_F(Focus, LandsOnTheHeadingAndTabGoesOnFromThere) {
  enter([this](lv::Scene& s) {
    button(s.view(), "Back", 0, 0, 50, 60);
    text(s.view(), "Title", 60, 20).semantics.heading = true;
    button(s.view(), "One", 10, 100);
    button(s.view(), "Two", 10, 200);
  });
  EXPECT_EQ(focusedLabel(), "Title");
  EXPECT_FALSE(engine.focusVisible());
  // The first key shows the ring where the focus is; the next moves it on.
  key("Tab");
  EXPECT_TRUE(engine.focusVisible());
  EXPECT_EQ(focusedLabel(), "Title");
  key("Tab");
  EXPECT_EQ(focusedLabel(), "One");
  key("Tab");
  EXPECT_EQ(focusedLabel(), "Two");
  key("Tab");
  EXPECT_EQ(focusedLabel(), "Back");  // round at the end; the heading is no stop
  key("Tab");
  EXPECT_EQ(focusedLabel(), "One");
  // From the heading, Shift+Tab goes to the stop before it.
  enter([this](lv::Scene& s) {
    button(s.view(), "Back", 0, 0, 50, 60);
    text(s.view(), "Other", 60, 20).semantics.heading = true;
    button(s.view(), "One", 10, 100);
  });
  EXPECT_EQ(focusedLabel(), "Other");
  key("Tab", true);
  EXPECT_EQ(focusedLabel(), "Back");
  // Return on a heading does nothing; after a touch the first key only shows the ring again.
  tapAt({300, 400});
  EXPECT_FALSE(engine.focusVisible());
  key("Return");
  EXPECT_TRUE(engine.focusVisible());
  EXPECT_EQ(focusedLabel(), "Back");
}

// A row that its screen builds anew at every change, as a list does after an edit.
struct Rows {
  lv::Group* rows = nullptr;
  int value = 0;
};

TEST_F(Focus, FollowsARowThatItsScreenBuildsAnew) {
  struct Case {
    const char* what;
    bool named;              // the rows carry ids
    bool labelFollowsValue;  // the row's label changes with each press
    const char* after;       // the focused label after a press on the second row
  };
  const Case cases[] = {
      {"by id", true, true, "Row 2: 1"},
      {"by role and label", false, false, "Row 2"},
      {"by place", false, true, "Row 2: 1"},
  };
  for (const Case& c : cases) {
    Rows state;
    std::function<void(lv::Group&)> build = [&](lv::Group& into) {
      for (int i = 1; i <= 3; ++i) {
        std::string label = "Row " + std::to_string(i);
        if (c.labelFollowsValue && i == 2) label += ": " + std::to_string(state.value);
        auto& b = button(into, label, 10, 40.f * static_cast<float>(i));
        if (c.named) b.id = "row" + std::to_string(i);
        b.onRelease = [&, i] {
          if (i != 2) return;
          ++state.value;
          state.rows->clear();
          build(*state.rows);
        };
      }
    };
    enter([&](lv::Scene& s) {
      text(s.view(), "Title", 10, 0).semantics.heading = true;
      state.rows = &s.view().make<lv::Group>();
      build(*state.rows);
    });
    tapAt({300, 470});  // nothing there: the ring hides, as at the start
    key("Tab");
    key("Tab");
    key("Tab");
    ASSERT_EQ(focusedLabel(), c.labelFollowsValue ? "Row 2: 0" : "Row 2") << c.what;
    const std::uint64_t before = engine.focusedId();
    key("Return");
    EXPECT_EQ(state.value, 1) << c.what;
    EXPECT_EQ(focusedLabel(), c.after) << c.what;
    // A named row keeps its number, so the page's mirror keeps its element.
    if (c.named) {
      EXPECT_EQ(engine.focusedId(), before) << c.what;
    }
    key("Return");
    EXPECT_EQ(state.value, 2) << c.what;
    key("Tab");
    EXPECT_EQ(focusedLabel(), "Row 3") << c.what;
  }
}

TEST_F(Focus, ANamedNodeIsNumberedAnewOnEveryVisit) {
  auto build = [this](lv::Scene& s) { button(s.view(), "A", 10, 10).id = "a"; };
  enter(build);
  const std::uint64_t first = engine.semantics().front().id;
  enter(build);
  EXPECT_NE(engine.semantics().front().id, first);
}

TEST_F(Focus, TheDescriptionOfANamedSwitchIsTheSentenceBesideIt) {
  enter([this](lv::Scene& s) {
    auto& box = s.view().make<lv::Switch>(lv::Switch::Style::Checkbox, true);
    box.x = 20;
    box.y = 100;
    box.semantics.label = "Music";
    text(s.view(), "A long sentence about what the music does.", 65, 100);
    auto& plain = s.view().make<lv::Switch>(lv::Switch::Style::Checkbox, false);
    plain.x = 20;
    plain.y = 200;
    text(s.view(), "Plain", 65, 200);
  });
  auto tree = engine.semantics();
  ASSERT_EQ(tree.size(), 2u);  // the sentences are not repeated as texts
  EXPECT_EQ(tree[0].label, "Music");
  EXPECT_EQ(tree[0].description, "A long sentence about what the music does.");
  EXPECT_EQ(tree[1].label, "Plain");
  EXPECT_EQ(tree[1].description, "");
}

class Targets : public Focus {};

TEST_F(Targets, ASmallControlIsReachedBesideItsDrawnBox) {
  int left = 0, right = 0, lone = 0;
  lv::Switch* box = nullptr;
  lv::Stepper* stepper = nullptr;
  enter([&](lv::Scene& s) {
    // Two 20-point buttons 10 points apart, a lone one, a switch and a stepper.
    auto& a = button(s.view(), "L", 100, 100, 20, 20);
    a.onRelease = [&] { ++left; };
    auto& b = button(s.view(), "R", 130, 100, 20, 20);
    b.onRelease = [&] { ++right; };
    auto& c = button(s.view(), "Lone", 200, 300, 24, 24);
    c.onRelease = [&] { ++lone; };
    box = &s.view().make<lv::Switch>(lv::Switch::Style::Checkbox, false);
    box->x = 20;
    box->y = 300;
    stepper = &s.view().make<lv::Stepper>(engine.timers(), clock, "stepperimage2.png",
                                          lv::Size{90, 37}, 5, 1, 10);
    stepper->x = 100;
    stepper->y = 400;
  });
  tapAt({96, 110});   // 4 points left of L
  tapAt({124, 110});  // in the gap, nearer L's edge
  tapAt({126, 110});  // in the gap, nearer R's
  tapAt({110, 93});   // above L
  EXPECT_EQ(left, 3);
  EXPECT_EQ(right, 1);
  tapAt({190, 312});  // 10 points left of the lone button, inside its 44 points
  tapAt({212, 332});  // 8 below
  tapAt({212, 336});  // 12 below: beyond the 44 points
  EXPECT_EQ(lone, 2);
  tapAt({18, 315});  // just left of the switch
  EXPECT_TRUE(box->on());
  // Three points above the stepper's minus half.
  engine.touch(TouchPhase::Down, {110, 397});
  engine.touch(TouchPhase::Up, {110, 397});
  EXPECT_EQ(stepper->value(), 4);
  // The areas as the semantics tree reports them, to the page's mirror.
  for (const lv::SemanticNode& n : engine.semantics()) {
    EXPECT_GE(n.hit.w, n.label == "L" || n.label == "R" ? 20.f : 44.f) << n.label;
    EXPECT_GE(n.hit.h, 37.f) << n.label;
    if (n.label == "L") {
      EXPECT_FLOAT_EQ(n.hit.x + n.hit.w, 125);
    }
    if (n.label == "R") {
      EXPECT_FLOAT_EQ(n.hit.x, 125);
    }
    if (n.role == lv::Role::Stepper) {
      EXPECT_FLOAT_EQ(n.hit.h, 44);
    }
  }
}

TEST_F(Targets, ATouchInsideOneControlNeverReachesAnother) {
  int a = 0, b = 0;
  enter([&](lv::Scene& s) {
    // Rows 25 points high, 40 apart: each takes the touches up to half-way to the next.
    auto& first = button(s.view(), "A", 0, 100, 300, 25);
    first.onRelease = [&] { ++a; };
    auto& second = button(s.view(), "B", 0, 140, 300, 25);
    second.onRelease = [&] { ++b; };
  });
  tapAt({50, 132});
  tapAt({50, 133});
  tapAt({50, 141});
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  // A drag from the area out beyond it does not act, as from the drawn box.
  engine.touch(TouchPhase::Down, {50, 96});
  engine.touch(TouchPhase::Move, {50, 60});
  engine.touch(TouchPhase::Up, {50, 60});
  EXPECT_EQ(a, 1);
}

}  // namespace
