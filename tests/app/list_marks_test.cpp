// The ">" at the right end of the list screens' entries, as the simulated platform draws it:
// the options list, the help menu and the books page begin it at one place before the screen's
// right edge, so that it stands in one column as the user goes from list to list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/lumivara.h"
#include "engine/canvas.h"
#include "engine/controls.h"
#include "platform/common/resource_dir.h"
#include "platform/sim/sim_loop.h"
#include "platform/sim/sim_platform.h"
#include "platform/sqlite/sqlite_store.h"
#include "scenario_support.h"

namespace {

// Where each ">" is drawn, as a canvas is asked to draw it.
class MarkCanvas : public lv::Canvas {
 public:
  struct Mark {
    lv::Point origin;
    float size;
  };
  void fillRect(const lv::Box&, lv::Color, float, const lv::DrawStyle&) override {}
  void drawImage(const std::string&, const lv::Box&, std::optional<lv::Box>,
                 const lv::DrawStyle&) override {}
  void drawText(const std::string& t, lv::Point o, float size, bool, lv::Color,
                const lv::DrawStyle&) override {
    if (t == ">") marks.push_back({o, size});
  }
  void pushClip(const lv::Box&) override {}
  void popClip() override {}
  std::vector<Mark> marks;
};

class ListMarks : public ::testing::Test, protected lvtest::SimWorld {
 protected:
  void SetUp() override {
    app.start();
    settle();
  }
  // Past any slide and fade-in, as the simulated process's loop delivers them.
  void settle() { ASSERT_TRUE(lv::sim::runUntil(clock, audio, &engine, clock.now() + 1000)); }
  // A finger down and up at the middle of the button with this label.
  void tap(const std::string& label) {
    const lv::Button* found = nullptr;
    lv::forEachNode(engine.scenes().current()->view(), [&](const lv::Node& n) {
      auto* b = dynamic_cast<const lv::Button*>(&n);
      if (b && !found && b->label() == label) found = b;
    });
    ASSERT_NE(found, nullptr) << label;
    const lv::Box box = found->screenBox();
    const lv::Point middle{box.x + box.w / 2, box.y + box.h / 2};
    engine.touch(lv::TouchPhase::Down, middle);
    engine.touch(lv::TouchPhase::Up, middle);
    settle();
  }
  void back() {
    engine.key({lv::Key::Back, true, "Back"});
    engine.key({lv::Key::Back, false, "Back"});
    settle();
  }
  // How far before the screen's right edge each drawn ">" begins, with its size.
  std::vector<std::pair<float, float>> insets() {
    MarkCanvas canvas;
    engine.draw(canvas);
    std::vector<std::pair<float, float>> v;
    for (const auto& m : canvas.marks) v.push_back({lv::kScreenWidth - m.origin.x, m.size});
    return v;
  }

  lv::app::Lumivara app{engine};
};

TEST_F(ListMarks, TheOptionsListTheHelpMenuAndTheBooksPageBeginTheirMarkers30PointsFromTheEdge) {
  tap("Optionen");
  const auto options = insets();
  back();
  tap("Einführung & Info");
  const auto help = insets();
  tap("Meine Bücher");
  const auto books = insets();

  // Every entry of both lists has its marker: six options, seven help entries in German.
  ASSERT_EQ(options.size(), 6u);
  ASSERT_EQ(help.size(), 7u);
  ASSERT_FALSE(books.empty());
  const std::pair<const char*, const std::vector<std::pair<float, float>>*> lists[] = {
      {"options", &options}, {"help", &help}, {"books", &books}};
  for (const auto& [name, list] : lists)
    for (const auto& [inset, size] : *list) {
      EXPECT_FLOAT_EQ(inset, 30) << name;
      // The two lists draw the same marker, so that it does not change from one to the other.
      if (list != &books) {
        EXPECT_FLOAT_EQ(size, 26) << name;
      }
    }
}

}  // namespace
