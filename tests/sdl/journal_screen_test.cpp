// The journal screen drawn by the real SDL canvas with the real font, in three languages:
// every label fits its button, every line the screen, and the marked days show their mark.
#include <algorithm>
#include <functional>
#include <map>

#include "app/core/context.h"
#include "app/core/translations.h"
#include "app/journal/journalstore.h"
#include "app/lumivara.h"
#include "engine/engine.h"
#include "platform/audio/mixer.h"
#include "platform/common/resource_dir.h"
#include "platform/sdl/sdl_canvas.h"
#include "platform/sdl/sdl_fonts.h"
#include "platform/sdl/sdl_system.h"
#include "platform/sqlite/sqlite_store.h"
#include "tests/sdl/desktop_app.h"
#include "tests/sdl/sdl_support.h"

namespace {

using lvtest::DesktopApp;
using lvtest::Pixels;
using lvtest::RenderTarget;

// The journal on the desktop, over a long month: sessions on many days, one of them 120
// minutes, and a full list.
struct JournalApp : DesktopApp {
  JournalApp(RenderTarget& target, const std::string& locale)
      : DesktopApp(target, locale, {{"gesamtMinuten", 500.0}}, [](lv::SqliteStore& store) {
          lv::app::JournalStore journal(store);
          auto add = [&](lv::LocalTime t, int minutes) {
            lv::app::JournalEntry e;
            e.start = t;
            e.utcOffsetMinutes = 60;
            e.plannedMinutes = e.creditedMinutes = minutes;
            e.gong = "1";
            e.ending = "end";
            journal.add(e);
          };
          for (int day = 1; day <= 5; ++day) add({2026, 3, day, 7, 0, 0}, day == 2 ? 120 : 15);
          add({2026, 3, 4, 21, 30, 0}, 25);
          journal.save();
        }) {
    app.context().nav.gotoScreen("journal", lv::Transition::none());
    settle();
  }
};

class JournalLayout : public ::testing::TestWithParam<const char*> {};

TEST_P(JournalLayout, LabelsFitTheirButtonsLinesTheScreenAndMarkedDaysShowTheirMark) {
  RenderTarget target(320, 480);
  JournalApp s(target, GetParam());
  ASSERT_TRUE(s.fonts.ok());
  ASSERT_EQ(s.engine.scenes().currentName(), "journal");
  int buttons = 0, texts = 0;
  lv::forEachNode(s.engine.scenes().current()->view(), [&](const lv::Node& n) {
    if (!n.shownVisible()) return;
    const lv::Box b = n.screenBox();
    if (auto* button = dynamic_cast<const lv::Button*>(&n); button && !button->isImageButton()) {
      ++buttons;
      const float w = s.metrics.width(button->label(), button->look.labelSize, button->look.bold);
      EXPECT_LE(w + 4, button->w) << GetParam() << ": \"" << button->label() << "\"";
      EXPECT_GE(b.x, 0.f);
      EXPECT_LE(b.x + b.w, 320.f) << button->label();
      EXPECT_LE(b.y + b.h, 480.f) << button->label();
    }
    if (auto* text = dynamic_cast<const lv::TextNode*>(&n)) {
      ++texts;
      // One line each, inside the screen: nothing wraps into its neighbour.
      EXPECT_EQ(text->lines().size(), 1u) << GetParam() << ": \"" << text->text() << "\"";
      for (const auto& line : text->lines())
        EXPECT_LE(s.metrics.width(line, text->fontSize(), false), 312.f) << text->text();
    }
  });
  EXPECT_GT(buttons, 6);
  EXPECT_GT(texts, 40);

  // The first row of March 2026 holds only Sunday the 1st; the 2nd (120 minutes) begins the
  // second row, at the left: its cell is tinted, the 6th's (nothing) is not.
  s.draw();
  Pixels shot(target);
  auto tinted = [&](int x0, int y0) {
    int n = 0;
    for (int y = y0 + 3; y < y0 + 26; ++y)
      for (int x = x0 + 4; x < x0 + 40; ++x) {
        const auto p = shot.at(x, y);
        if (p.g > p.r + 5 && p.g > p.b + 20) ++n;  // sage, where the paper is beige
      }
    return n;
  };
  EXPECT_GT(tinted(6, 147), 100);
  EXPECT_LT(tinted(182, 147), 10);

  // A session chosen: the ways to delete it fit their buttons too.
  s.engine.touch(lv::TouchPhase::Down, {100, 345});
  s.engine.touch(lv::TouchPhase::Up, {100, 345});
  s.settle();
  int choices = 0;
  lv::forEachNode(s.engine.scenes().current()->view(), [&](const lv::Node& n) {
    auto* button = dynamic_cast<const lv::Button*>(&n);
    if (!button || !n.shownVisible() || n.screenBox().y < 440) return;
    ++choices;
    const float w = s.metrics.width(button->label(), button->look.labelSize, button->look.bold);
    EXPECT_LE(w + 4, button->w) << GetParam() << ": \"" << button->label() << "\"";
  });
  EXPECT_EQ(choices, 3);
}

INSTANTIATE_TEST_SUITE_P(Journal, JournalLayout, ::testing::Values("de_DE", "en_US", "es_ES"));

}  // namespace
