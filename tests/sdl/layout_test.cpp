// Every screen of the app laid out with the desktop's real font, in German, English and
// Spanish: no text leaves the screen or runs into another text or control, a text the layout
// gives a box to wrap in never breaks a word (its box is too narrow for it), and every button's
// label fits its button. A text without a wrap width is one line by the screen's layout: too
// long, it runs into its neighbour or off the screen. The simulated metrics measure every
// character alike and cannot see any of this.
#include <functional>
#include <string>
#include <vector>

#include "app/core/context.h"
#include "app/core/resources.h"
#include "app/core/translations.h"
#include "app/journal/journalstore.h"
#include "app/screens.h"
#include "engine/controls.h"
#include "tests/sdl/desktop_app.h"
#include "tests/sdl/sdl_support.h"

namespace {

using lvtest::DesktopApp;
using lvtest::RenderTarget;

// A journal with a long month (120 minutes on one day, a full list) and a session after
// midnight listed under the month before.
void seedJournal(lv::SqliteStore& store) {
  lv::app::JournalStore journal(store);
  auto add = [&](lv::LocalTime t, int minutes, const char* ending) {
    lv::app::JournalEntry e;
    e.start = t;
    e.utcOffsetMinutes = 60;
    e.plannedMinutes = e.creditedMinutes = minutes;
    e.gong = "1";
    e.ending = ending;
    journal.add(e);
  };
  for (int day = 1; day <= 4; ++day) add({2026, 3, day, 7, 0, 0}, day == 2 ? 120 : 15, "end");
  add({2026, 3, 4, 21, 30, 0}, 120, "manual");
  add({2026, 3, 1, 2, 30, 0}, 25, "cancel");
  EXPECT_TRUE(journal.save());
}

// A screen as a user meets it: entered, and perhaps led into one of its states.
struct ScreenState {
  std::string name;  // the case's name
  std::string screen;
  std::function<void(DesktopApp&)> then = {};
};

// For the test's name in listings: the case's own.
void PrintTo(const ScreenState& s, std::ostream* os) { *os << s.name; }

std::vector<ScreenState> screenStates() {
  std::vector<ScreenState> all;
  for (const auto& s : lv::app::screenTable()) all.push_back({s.name, s.name});
  // The journal's states with more on the screen, each checked to be reached.
  auto shows = [](DesktopApp& s, const std::string& prefix) {
    EXPECT_NE(
        s.find<lv::TextNode>([&](const lv::TextNode& t) { return t.text().rfind(prefix, 0) == 0; }),
        nullptr)
        << prefix;
  };
  auto button = [](DesktopApp& s, const std::string& label) {
    EXPECT_NE(s.find<lv::Button>([&](const lv::Button& b) { return b.label() == label; }), nullptr)
        << label;
  };
  all.push_back({"journal_deleting", "journal", [=](DesktopApp& s) {
                   // The first session of the list.
                   auto* row = s.find<lv::Button>([](const lv::Button& b) {
                     return b.label().find(" · ") != std::string::npos;
                   });
                   ASSERT_NE(row, nullptr);
                   const lv::Box at = row->screenBox();
                   s.tap(at.x + at.w / 2, at.y + at.h / 2);
                   button(s, lv::app::translate("Abbrechen", *s.app.context().state.language));
                 }});
  all.push_back({"journal_exported", "journal", [=](DesktopApp& s) {
                   s.tap(86, 426);
                   shows(s, lv::app::translateWith("journal-gespeichert",
                                                   *s.app.context().state.language, {"2", ""}));
                 }});
  all.push_back({"journal_february", "journal", [=](DesktopApp& s) {
                   s.tap(35, 78);
                   shows(s, lv::app::translate("Februar", *s.app.context().state.language));
                 }});
  all.push_back(
      {"journalnachtrag_refused", "journalnachtrag", [=](DesktopApp& s) {
         auto* time = s.find<lv::Stepper>([](const lv::Stepper& st) { return st.id == "uhrzeit"; });
         ASSERT_NE(time, nullptr);
         time->setValue(time->maximum());
         s.tap(160, 351);
         shows(s, lv::app::translate("Eine Sitzung in der Zukunft kann nicht nachgetragen werden.",
                                     *s.app.context().state.language));
       }});
  all.push_back({"journaleinstellungen_exported", "journaleinstellungen", [=](DesktopApp& s) {
                   s.tap(160, 272);
                   shows(s, lv::app::translateWith("journal-gespeichert",
                                                   *s.app.context().state.language, {"1", ""}));
                 }});
  return all;
}

struct Drawn {
  std::string what;
  lv::Box box;
  const lv::Node* area;  // the scroll area it lies in, if any
};

const lv::Node* scrollAreaOf(const lv::Node& n) {
  for (const lv::Node* p = n.parent(); p; p = p->parent())
    if (dynamic_cast<const lv::ScrollArea*>(p)) return p;
  return nullptr;
}

// Where a text's ink lies: its lines as the font measures them, placed as it aligns them.
lv::Box inkOf(const lv::TextNode& t, const lv::TextMetrics& metrics) {
  const lv::Box b = t.screenBox();
  float widest = 0;
  for (const auto& line : t.lines())
    widest = std::max(widest, metrics.width(line, t.fontSize(), t.bold()));
  float x = b.x;
  if (t.wrapWidth() > 0 && t.align == lv::TextAlign::Center) x += (t.wrapWidth() - widest) / 2;
  if (t.wrapWidth() > 0 && t.align == lv::TextAlign::Right) x += t.wrapWidth() - widest;
  return {x, b.y, widest, t.lineHeight() * static_cast<float>(t.lines().size())};
}

bool overlap(const lv::Box& a, const lv::Box& b) {
  // A point of touching is no overlap: rows laid edge to edge.
  return a.x < b.x + b.w - 0.5f && b.x < a.x + a.w - 0.5f && a.y < b.y + b.h - 0.5f &&
         b.y < a.y + a.h - 0.5f;
}

class Layout : public ::testing::TestWithParam<std::tuple<const char*, ScreenState>> {};

TEST_P(Layout, NoTextLeavesTheScreenOrRunsIntoAnotherAndEveryLabelFitsItsButton) {
  const char* locale = std::get<0>(GetParam());
  const ScreenState& state = std::get<1>(GetParam());
  RenderTarget target(320, 480);
  DesktopApp s(target, locale,
               {{"tag", 5}, {"maxArchiv", 5}, {"gesamtMinuten", 1234}, {"einleitungen", 1}},
               seedJournal);
  ASSERT_TRUE(s.fonts.ok());
  auto& ctx = s.app.context();
  // What a text page is handed by the screen before it.
  ctx.state.helpUeberschrift = lv::app::translate("Einführung", locale);
  ctx.state.helpDatei = lv::app::res::textFile("bevoreslosgeht", locale);
  ctx.nav.gotoScreen(state.screen, lv::Transition::none());
  s.settle();
  if (state.then) state.then(s);
  ASSERT_EQ(s.engine.scenes().currentName(), state.screen);

  std::vector<Drawn> texts, controls;
  lv::forEachNode(s.engine.scenes().current()->view(), [&](const lv::Node& n) {
    if (!n.shownVisible()) return;
    if (auto* t = dynamic_cast<const lv::TextNode*>(&n); t && !t->text().empty()) {
      texts.push_back({"text \"" + t->text() + "\"", inkOf(*t, s.metrics), scrollAreaOf(n)});
      // Wrapped only between words: the lines hold the text's words, none cut in two.
      std::string joined, words;
      for (const auto& line : t->lines()) joined += (joined.empty() ? "" : " ") + line;
      for (char c : t->text()) words += c == '\n' ? ' ' : c;
      auto squeeze = [](std::string x) {
        std::string out;
        for (char c : x)
          if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
        while (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
      };
      EXPECT_EQ(squeeze(joined), squeeze(words)) << texts.back().what << " breaks a word";
      const lv::Box ink = texts.back().box;
      EXPECT_GE(ink.x, 0.f) << texts.back().what;
      EXPECT_LE(ink.x + ink.w, 320.f) << texts.back().what;
      if (!texts.back().area) {
        EXPECT_LE(ink.y + ink.h, 480.f) << texts.back().what;
      }
    }
    const bool control =
        dynamic_cast<const lv::Button*>(&n) || dynamic_cast<const lv::Switch*>(&n) ||
        dynamic_cast<const lv::Stepper*>(&n) || dynamic_cast<const lv::Slider*>(&n);
    // A touch area over a title (a button without words of its own) lies over its text.
    if (auto* b = dynamic_cast<const lv::Button*>(&n);
        b && !b->isImageButton() && b->label().empty())
      return;
    if (!control) return;
    std::string what = n.kind();
    if (auto* b = dynamic_cast<const lv::Button*>(&n); b && !b->isImageButton()) {
      what += " \"" + b->label() + "\"";
      const float w = s.metrics.width(b->label(), b->look.labelSize, b->look.bold);
      EXPECT_LE(w + 4, b->w) << what << " does not fit its button";
    }
    controls.push_back({what, n.screenBox(), scrollAreaOf(n)});
  });
  for (std::size_t i = 0; i < texts.size(); ++i) {
    for (std::size_t k = i + 1; k < texts.size(); ++k) {
      if (texts[i].area != texts[k].area) continue;
      EXPECT_FALSE(overlap(texts[i].box, texts[k].box))
          << texts[i].what << " runs into " << texts[k].what;
    }
    for (const Drawn& c : controls) {
      if (texts[i].area != c.area) continue;
      EXPECT_FALSE(overlap(texts[i].box, c.box)) << texts[i].what << " runs into " << c.what;
    }
  }
}

std::string caseName(const ::testing::TestParamInfo<Layout::ParamType>& info) {
  std::string n = std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, Layout,
                         ::testing::Combine(::testing::Values("de_DE", "en_US", "es_ES"),
                                            ::testing::ValuesIn(screenStates())),
                         caseName);

}  // namespace
