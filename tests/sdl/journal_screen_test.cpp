// The journal screen drawn by the real SDL canvas with the real font, in three languages: the
// marked days show their mark.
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
          EXPECT_TRUE(journal.save());
        }) {
    app.context().nav.gotoScreen("journal", lv::Transition::none());
    settle();
  }
};

class JournalMarks : public ::testing::TestWithParam<const char*> {};

// The layout itself is checked with every other screen's (layout_test.cpp).
TEST_P(JournalMarks, ADayWithSessionsIsTintedAndADayWithoutIsNot) {
  RenderTarget target(320, 480);
  JournalApp s(target, GetParam());
  ASSERT_TRUE(s.fonts.ok());
  ASSERT_EQ(s.engine.scenes().currentName(), "journal");
  // The first row of March 2026 holds only Sunday the 1st; the 2nd (120 minutes) begins the
  // second row, at the left: its cell is tinted, the 6th's (nothing) is not.
  s.draw();
  Pixels shot(target);
  auto tinted = [&](int x0, int y0) {
    int n = 0;
    for (int y = y0 + 3; y < y0 + 25; ++y)
      for (int x = x0 + 4; x < x0 + 37; ++x) {
        const auto p = shot.at(x, y);
        if (p.g > p.r + 5 && p.g > p.b + 20) ++n;  // sage, where the paper is beige
      }
    return n;
  };
  EXPECT_GT(tinted(15, 142), 100);
  EXPECT_LT(tinted(181, 142), 10);
}

INSTANTIATE_TEST_SUITE_P(Journal, JournalMarks, ::testing::Values("de_DE", "en_US", "es_ES"));

}  // namespace
