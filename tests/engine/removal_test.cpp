// Nodes removed by their own handlers: they leave the tree at once and are destroyed once the
// event has been handled, never under the handler that is still running; children go
// last-first. The sanitizer run reports any handler that returns into freed memory.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace {

using lv::TouchPhase;

// A leaf that records its destruction.
class Recorded : public lv::RectNode {
 public:
  Recorded(std::string name, std::vector<std::string>& log)
      : lv::RectNode(10, 10, lv::Color{}), name_(std::move(name)), log_(log) {}
  ~Recorded() override { log_.push_back(name_); }

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

class Removal : public lvtest::EngineFixture, public ::testing::Test {
 protected:
  Removal() {
    engine.scenes().registerScene("s", [] { return std::make_unique<lv::Scene>(); });
    engine.scenes().request("s", lv::Transition::none());
    engine.update();
  }
  lv::Group& screen() { return engine.scenes().current()->view(); }
};

enum class Removes { Itself, ItsParent, ItsParentsChildren };
enum class Delivered { Tap, ScreenReader, ReturnKey };

struct RemovalCase {
  const char* name;
  Removes removes;
  Delivered delivered;
};

std::ostream& operator<<(std::ostream& o, const RemovalCase& c) { return o << c.name; }

const RemovalCase removalCases[] = {
    {"ItselfOnATap", Removes::Itself, Delivered::Tap},
    {"ItsParentOnATap", Removes::ItsParent, Delivered::Tap},
    {"ItsRowOnATap", Removes::ItsParentsChildren, Delivered::Tap},
    {"ItselfByAScreenReader", Removes::Itself, Delivered::ScreenReader},
    {"ItsParentByAScreenReader", Removes::ItsParent, Delivered::ScreenReader},
    {"ItsRowByTheReturnKey", Removes::ItsParentsChildren, Delivered::ReturnKey},
};

class ButtonRemoving : public Removal, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(ButtonRemoving, ItselfReturnsIntoLiveMemoryAndIsGoneAfterTheEvent) {
  const RemovalCase& c = GetParam();
  auto& row = screen().make<lv::Group>();
  row.y = 100;
  auto& neighbour = screen().make<lv::RectNode>(320, 20, lv::Color{});
  auto& button = row.make<lv::Button>(metrics, 120, 40, "Entfernen", lv::ButtonLook{});
  button.x = 20;
  const std::weak_ptr<int> buttonAlive = button.lifeToken(), rowAlive = row.lifeToken();
  std::vector<std::string> said;
  lv::Group& view = screen();
  // The capture lives in the handler's own storage, which removing the button frees: the
  // handler reads it after the removal, as any handler that goes on after a rebuild does.
  const std::string note = "the handler still runs after the removal";
  button.onRelease = [&view, &row, &button, &said, removes = c.removes, note] {
    if (removes == Removes::Itself) row.remove(&button);
    if (removes == Removes::ItsParent) view.remove(&row);
    if (removes == Removes::ItsParentsChildren) row.clear();
    said.push_back(note);
  };
  switch (c.delivered) {
    case Delivered::Tap:
      tapAt({60, 120});
      break;
    case Delivered::ScreenReader:
      EXPECT_TRUE(engine.perform(button.serial(), lv::SemanticAction::Activate));
      break;
    case Delivered::ReturnKey:
      engine.key({lv::Key::Other, true, "Tab"});
      ASSERT_EQ(engine.focused(), &button);
      engine.key({lv::Key::Other, true, "Return"});
      break;
  }
  EXPECT_EQ(said, std::vector<std::string>{note});
  // Destroyed once the event was handled, and nothing of it is left to touch or to list.
  EXPECT_TRUE(buttonAlive.expired());
  EXPECT_EQ(rowAlive.expired(), c.removes == Removes::ItsParent);
  EXPECT_EQ(engine.hitTest({60, 120}), nullptr);
  EXPECT_EQ(engine.semantics().size(), 0u);
  EXPECT_EQ(neighbour.parent(), &screen());
  tapAt({60, 120});
  EXPECT_EQ(said.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Removal, ButtonRemoving, ::testing::ValuesIn(removalCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Removal, AStepperRemovedByItsChangeStopsRepeatingAndTakesNoMoreOfTheTouch) {
  auto& stepper = screen().make<lv::Stepper>(engine.timers(), clock, "stepperimage2.png",
                                             lv::Size{90, 37}, 5, 1, 120);
  const std::weak_ptr<int> alive = stepper.lifeToken();
  int changes = 0;
  lv::Group& view = screen();
  stepper.onChange = [&view, &stepper, &changes](int) {
    ++changes;
    view.remove(&stepper);
  };
  engine.touch(TouchPhase::Down, {70, 18});  // the plus half: acts at once, then would repeat
  EXPECT_TRUE(alive.expired());
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(engine.nextDeadline().has_value());  // its repeat went with it
  advance(2000);
  engine.touch(TouchPhase::Up, {70, 18});
  EXPECT_EQ(changes, 1);
}

TEST_F(Removal, WhatATimerRemovesIsGoneBeforeTheNextTimerFires) {
  auto& dot = screen().make<lv::RectNode>(10, 10, lv::Color{});
  const std::weak_ptr<int> alive = dot.lifeToken();
  lv::Group& view = screen();
  bool goneForTheSecond = false;
  engine.after(100, [&view, &dot] { view.remove(&dot); });
  engine.after(100, [&alive, &goneForTheSecond] { goneForTheSecond = alive.expired(); });
  advance(100);
  EXPECT_TRUE(goneForTheSecond);
}

TEST(RemovalOrder, ChildrenGoLastFirst) {
  std::vector<std::string> log;
  auto fill = [&log](lv::Group& g) {
    g.make<Recorded>("a", log);
    auto& sub = g.make<lv::Group>();
    sub.make<Recorded>("b1", log);
    sub.make<Recorded>("b2", log);
    g.make<Recorded>("c", log);
  };
  const std::vector<std::string> lastFirst{"c", "b2", "b1", "a"};
  {
    lv::Group g;
    fill(g);
  }
  EXPECT_EQ(log, lastFirst) << "destroyed with the group";
  log.clear();
  lv::Group g;
  fill(g);
  g.clear();
  EXPECT_EQ(log, lastFirst) << "cleared";
  EXPECT_TRUE(g.children().empty());
  log.clear();
  // Outside any block a removal destroys at once; inside one, when the outermost block ends,
  // the last removed first.
  fill(g);
  g.remove(g.children().front().get());
  EXPECT_EQ(log, std::vector<std::string>{"a"});
  log.clear();
  {
    lv::RemovalBlock outer;
    {
      lv::RemovalBlock inner;
      g.remove(g.children().front().get());  // the group of b1 and b2
      g.remove(g.children().front().get());  // c
    }
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(g.children().empty());
  }
  EXPECT_EQ(log, (std::vector<std::string>{"c", "b2", "b1"}));
}

}  // namespace
