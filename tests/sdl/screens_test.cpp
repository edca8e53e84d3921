// Screens of the app drawn by the real SDL canvas with the real font, reached by taps.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

#include "app/core/context.h"
#include "app/core/translations.h"
#include "app/lumivara.h"
#include "engine/engine.h"
#include "engine/textlayout.h"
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
using lvtest::Rgba;

int differingIn(const Pixels& a, const Pixels& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (!(a.at(x, y) == b.at(x, y))) ++n;
  return n;
}

// The interstitial's title lies inside its 40-point box under the button strip, drawn at a
// smaller size when it does not fit at 20, and none of its ink falls below the bar.
void expectTitleInsideTheTallBar(DesktopApp& s, RenderTarget& target, const std::string& title) {
  lv::TextNode* t = s.find<lv::TextNode>([&](const lv::TextNode& n) { return n.text() == title; });
  ASSERT_NE(t, nullptr) << title;
  auto atTwenty = lv::wrapText(title, 260, 20, true, s.metrics);
  if (s.metrics.lineHeight(20, true) * static_cast<float>(atTwenty.size()) > 40.f) {
    EXPECT_LT(t->fontSize(), 20.f) << title;
  }
  EXPECT_LE(t->lines().size(), 2u) << title;
  lv::Box b = t->screenBox();
  EXPECT_GE(b.y, 45.f) << title;
  EXPECT_LE(b.y + b.h, 85.f) << title;
  EXPECT_GE(b.x, 60.f) << title;

  s.draw();
  Pixels with(target);
  t->visible = false;
  s.draw();
  Pixels without(target);
  t->visible = true;
  EXPECT_GT(differingIn(with, without, 60, 45, 320, 85), 100) << title;
  EXPECT_EQ(differingIn(with, without, 0, 85, 320, 480), 0) << title;
}

TEST(Screens, TheSpanishRatingPageTitleStaysInsideItsBar) {
  RenderTarget target(320, 480);
  // Course day 5 in Spanish: the meditate entry opens the interstitial with the rating title,
  // which at 20 points wraps to two lines with the desktop font.
  DesktopApp s(target, "es_ES", {{"tag", 5}, {"maxArchiv", 5}, {"gesamtMinuten", 30}});
  ASSERT_TRUE(s.fonts.ok());
  s.tap(160, 390);
  ASSERT_EQ(s.engine.scenes().currentName(), "zwischentext");
  expectTitleInsideTheTallBar(s, target, lv::app::translate("Gefällt dir diese App?", "es_ES"));
}

TEST(Screens, ATitleFarTooLongForOneLineTakesTwoInsideTheBar) {
  RenderTarget target(320, 480);
  DesktopApp s(target, "de_DE", {{"tag", 9}, {"maxArchiv", 9}, {"gesamtMinuten", 30}});
  ASSERT_TRUE(s.fonts.ok());
  const std::string title = "Eine Überschrift, die selbst klein gesetzt nicht in eine Zeile passt";
  auto& ctx = s.app.context();
  ctx.state.helpUeberschrift = title;
  ctx.state.helpDatei = "bevoreslosgeht-de_DE.txt";
  ctx.nav.gotoScreen("zwischentext", lv::Transition::none());
  s.settle();
  ASSERT_EQ(s.engine.scenes().currentName(), "zwischentext");
  lv::TextNode* t = s.find<lv::TextNode>([&](const lv::TextNode& n) { return n.text() == title; });
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->lines().size(), 2u);
  expectTitleInsideTheTallBar(s, target, title);
}

// The rightmost column a node's ink reaches, -1 when it draws nothing.
int rightmostInk(DesktopApp& s, RenderTarget& target, lv::Node& node, int y0, int y1) {
  s.draw();
  Pixels with(target);
  node.visible = false;
  s.draw();
  Pixels without(target);
  node.visible = true;
  for (int x = 319; x >= 0; --x)
    for (int y = y0; y < y1; ++y)
      if (!(with.at(x, y) == without.at(x, y))) return x;
  return -1;
}

struct LongTitle {
  const char* locale;
  const char* screen;
  const char* key;
};

TEST(Screens, TheLongestHeaderTitlesEndAtLeastEightPointsFromTheRightEdge) {
  // The three titles that come nearest the edge with the desktop font at 1x; each would take
  // two lines at its own size and is set a point smaller on one.
  const LongTitle cases[] = {
      {"es_ES", "help", "Einführung"},              // "Introducción & Info", 23 points
      {"en_US", "help", "Einführung"},              // "Introduction & Info", 23 points
      {"es_ES", "bewerten", "Diese App bewerten"},  // "Valorar esta aplicación", 19 points
  };
  for (const auto& c : cases) {
    RenderTarget target(320, 480);
    DesktopApp s(target, c.locale, {{"tag", 9}, {"maxArchiv", 9}, {"gesamtMinuten", 30}});
    ASSERT_TRUE(s.fonts.ok());
    s.app.context().nav.gotoScreen(c.screen, lv::Transition::none());
    s.settle();
    const std::string title = lv::app::translate(c.key, c.locale);
    lv::TextNode* t =
        s.find<lv::TextNode>([&](const lv::TextNode& n) { return n.text() == title; });
    ASSERT_NE(t, nullptr) << title;
    const int right = rightmostInk(s, target, *t, 0, 60);
    EXPECT_EQ(t->lines().size(), 1u) << title;
    EXPECT_GE(right, 280) << title << " is not among the longest any more";
    EXPECT_LE(right, 320 - 8 - 1) << title << " ends " << 319 - right << " pixels from the edge";
  }
}

// The texts a canvas is asked to draw, in order, with where each begins and how large it is.
class TextRecorder : public lv::Canvas {
 public:
  struct Drawn {
    std::string text;
    lv::Point origin;
    float size;
    bool bold;
  };
  void fillRect(const lv::Box&, lv::Color, float, const lv::DrawStyle&) override {}
  void drawImage(const std::string&, const lv::Box&, std::optional<lv::Box>,
                 const lv::DrawStyle&) override {}
  void drawText(const std::string& t, lv::Point o, float size, bool bold, lv::Color,
                const lv::DrawStyle&) override {
    texts.push_back({t, o, size, bold});
  }
  void pushClip(const lv::Box&) override {}
  void popClip() override {}
  std::vector<Drawn> texts;
};

TEST(Screens, EveryListEntrysLabelEndsBeforeItsMarkerInEveryLanguage) {
  // The Spanish "Cómo usar esta aplicación" of the help menu comes nearest its marker.
  for (const char* locale : {"de_DE", "en_US", "es_ES"})
    for (const char* screen : {"help", "einstellungen"}) {
      RenderTarget target(320, 480);
      DesktopApp s(target, locale, {{"tag", 9}, {"maxArchiv", 9}, {"gesamtMinuten", 30}});
      ASSERT_TRUE(s.fonts.ok());
      s.app.context().nav.gotoScreen(screen, lv::Transition::none());
      s.settle();
      TextRecorder canvas;
      s.engine.draw(canvas);
      int marks = 0;
      // A button draws its label, then its marker.
      for (std::size_t i = 1; i < canvas.texts.size(); ++i) {
        if (canvas.texts[i].text != ">") continue;
        ++marks;
        const auto& label = canvas.texts[i - 1];
        const float end = label.origin.x + s.metrics.width(label.text, label.size, label.bold);
        EXPECT_LE(end + 4, canvas.texts[i].origin.x)
            << locale << " " << screen << ": " << label.text;
      }
      EXPECT_GE(marks, 5) << locale << " " << screen;
    }
}

TEST(Screens, TheDesktopsWebPanelSaysInTheScreensLanguageThatThePageOpenedInTheBrowser) {
  RenderTarget target(320, 480);
  DesktopApp s(target, "es_ES", {{"tag", 9}, {"maxArchiv", 9}, {"gesamtMinuten", 30}});
  ASSERT_TRUE(s.fonts.ok());
  s.app.context().nav.gotoScreen("autor", lv::Transition::none());
  s.settle();
  s.tap(225, 185);  // the first link
  ASSERT_EQ(s.system.webPanels().size(), 1u);
  const lv::sdl::WebPanel& panel = s.system.webPanels()[0];
  EXPECT_EQ(panel.note, "La página se ha abierto en el navegador.");
  ASSERT_EQ(s.system.openedUrls().size(), 1u);
  EXPECT_EQ(s.system.openedUrls()[0], panel.url);
  // Drawn: the panel with its note and address, ink in its upper part.
  s.draw();
  Pixels empty(target);
  s.system.drawWebPanels(s.canvas, s.metrics);
  Pixels withPanel(target);
  const Rgba paper = withPanel.at(300, 400);
  int ink = 0;
  for (int y = 36; y < 80; ++y)
    for (int x = 8; x < 312; ++x)
      if (!(withPanel.at(x, y) == paper)) ++ink;
  EXPECT_GT(ink, 200);
  EXPECT_GT(differingIn(empty, withPanel, 0, 30, 320, 480), 1000);
}

// A web view's panel begins at the header's lower edge: the header, its title and "<" are
// drawn whole above it, and nothing of the page under the panel shows.
void expectPanelBelowAWholeHeader(DesktopApp& s, RenderTarget& target, const std::string& what) {
  ASSERT_EQ(s.system.webPanels().size(), 1u) << what;
  const lv::Box box = s.system.webPanels()[0].box;
  EXPECT_EQ(std::make_tuple(box.x, box.y, box.w, box.h), std::make_tuple(0.f, 60.f, 320.f, 420.f))
      << what;
  auto* back = s.find<lv::Button>([](const lv::Button& b) { return b.label() == "<"; });
  ASSERT_NE(back, nullptr) << what;
  EXPECT_LE(back->screenBox().y + back->screenBox().h, box.y) << what;

  s.draw();
  Pixels page(target);
  s.system.drawWebPanels(s.canvas, s.metrics);
  Pixels withPanel(target);
  // The header's 60 rows as the screen drew them, its title's ink among them.
  EXPECT_EQ(differingIn(page, withPanel, 0, 0, 320, 60), 0) << what;
  int headerInk = 0;
  const Rgba bar = page.at(318, 2);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 320; ++x)
      if (!(page.at(x, y) == bar)) ++headerInk;
  EXPECT_GT(headerInk, 300) << what;
  // From row 60 down only the panel: its top line, then its paper to the bottom edge.
  const Rgba paper = withPanel.at(316, 470);
  for (int x = 0; x < 320; ++x) {
    EXPECT_FALSE(withPanel.at(x, 60) == page.at(x, 60)) << what << " x " << x;
    EXPECT_EQ(withPanel.at(x, 479), paper) << what << " x " << x;
  }
}

TEST(Screens, TheAuthorsAndTheBooksWebViewsLeaveTheHeaderWhole) {
  RenderTarget target(320, 480);
  DesktopApp s(target, "de_DE", {{"tag", 9}, {"maxArchiv", 9}, {"gesamtMinuten", 30}});
  ASSERT_TRUE(s.fonts.ok());
  auto& ctx = s.app.context();
  ctx.state.helpUeberschrift = lv::app::translate("Über den Autor", "de_DE");
  ctx.state.helpDatei = "autor-de_DE.txt";
  ctx.nav.gotoScreen("autor", lv::Transition::none());
  s.settle();
  s.tap(225, 225);  // the author's site
  expectPanelBelowAWholeHeader(s, target, "autor");

  ctx.nav.gotoScreen("multitext", lv::Transition::none());
  s.settle();
  ASSERT_TRUE(s.system.webPanels().empty());
  auto* shop =
      s.find<lv::Button>([](const lv::Button& b) { return b.label() == "Im Online-Shop ansehen"; });
  ASSERT_NE(shop, nullptr);
  // The list dragged up until the first shop button is on the screen.
  for (int i = 0; i < 3 && shop->screenBox().y + shop->screenBox().h > 470; ++i) {
    s.engine.touch(lv::TouchPhase::Down, {160, 400});
    s.engine.touch(lv::TouchPhase::Move, {160, 250});
    s.engine.touch(lv::TouchPhase::Move, {160, 100});
    s.engine.touch(lv::TouchPhase::Up, {160, 100});
    s.settle();
  }
  const lv::Box b = shop->screenBox();
  ASSERT_LT(b.y + b.h, 480.f) << b.y;
  s.tap(b.x + b.w / 2, b.y + b.h / 2);
  expectPanelBelowAWholeHeader(s, target, "multitext");
}

TEST(Screens, TheRatingOpensThePlayPageAndSaysOnTheScreenWhenNoBrowserTakesIt) {
  for (const char* locale : {"de_DE", "en_US", "es_ES"}) {
    RenderTarget target(320, 480);
    DesktopApp s(target, locale, {{"tag", 9}, {"maxArchiv", 9}, {"gesamtMinuten", 30}});
    ASSERT_TRUE(s.fonts.ok());
    std::vector<std::string> handed;
    bool taken = true;
    s.system.setBrowser([&](const std::string& url) {
      handed.push_back(url);
      return taken;
    });
    s.app.context().nav.gotoScreen("bewerten", lv::Transition::none());
    s.settle();
    auto* rate = s.find<lv::Button>([](const lv::Button& b) { return b.label() != "<"; });
    ASSERT_NE(rate, nullptr);
    const lv::Box r = rate->screenBox();
    s.draw();
    Pixels before(target);
    s.tap(r.x + r.w / 2, r.y + r.h / 2);
    ASSERT_EQ(handed.size(), 1u) << locale;
    EXPECT_EQ(handed[0],
              std::string("https://play.google.com/store/apps/details?id=") + LUMIVARA_APP_ID);
    s.draw();
    Pixels opened(target);
    EXPECT_EQ(differingIn(before, opened, 0, 0, 320, 480), 0) << locale << ": nothing to say";

    taken = false;
    s.tap(r.x + r.w / 2, r.y + r.h / 2);
    const std::string said =
        lv::app::translate("Die Seite im Store lässt sich hier nicht öffnen.", locale);
    lv::TextNode* t = s.find<lv::TextNode>([&](const lv::TextNode& n) { return n.text() == said; });
    ASSERT_NE(t, nullptr) << locale;
    const lv::Box b = t->screenBox();
    EXPECT_GE(b.y, r.y + r.h) << locale << ": below the button";
    EXPECT_LE(b.y + b.h, 480.f) << locale;
    EXPECT_LE(t->lines().size(), 2u) << locale;
    s.draw();
    Pixels notice(target);
    EXPECT_EQ(differingIn(before, notice, 0, 0, 320, static_cast<int>(b.y) - 12), 0) << locale;
    EXPECT_GT(
        differingIn(before, notice, 0, static_cast<int>(b.y), 320, static_cast<int>(b.y + b.h)),
        1000)
        << locale;
    EXPECT_EQ(s.engine.takeAnnouncements(), std::vector<std::string>{said}) << locale;
  }
}

TEST(Screens, TheDesktopFontMeasuresANoBreakSpaceAsABlankAndTheSentenceKeepsNumbersWithUnits) {
  RenderTarget target(320, 480);
  for (long long total : {1234LL, 100000LL, 1234567LL}) {
    DesktopApp s(target, "de_DE",
                 {{"tag", 9}, {"maxArchiv", 9}, {"gesamtMinuten", static_cast<double>(total)}});
    ASSERT_TRUE(s.fonts.ok());
    EXPECT_EQ(s.metrics.width("12\u00A0Minuten", 16, false),
              s.metrics.width("12 Minuten", 16, false));
    s.app.context().nav.gotoScreen("statistik", lv::Transition::none());
    s.settle();
    lv::TextNode* t = s.find<lv::TextNode>(
        [](const lv::TextNode& n) { return n.text().find("meditiert") != std::string::npos; });
    ASSERT_NE(t, nullptr) << total;
    for (std::size_t i = 0; i + 1 < t->lines().size(); ++i) {
      const std::string& line = t->lines()[i];
      EXPECT_FALSE(!line.empty() && std::isdigit(static_cast<unsigned char>(line.back())))
          << total << ": \"" << line << "\"";
    }
  }
}

// Relative luminance and contrast ratio of two colours.
double luminance(Rgba p) {
  auto lin = [](int c) {
    double v = c / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(p.r) + 0.7152 * lin(p.g) + 0.0722 * lin(p.b);
}
double contrast(Rgba a, Rgba b) {
  double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(Screens, TheLessonsTopButtonsAreFaintWithLabelsInTheBodyTextColour) {
  RenderTarget target(320, 480);
  DesktopApp s(target, "de_DE", {{"tag", 7}, {"maxArchiv", 7}, {"gesamtMinuten", 30}});
  ASSERT_TRUE(s.fonts.ok());
  s.tap(160, 390);
  ASSERT_EQ(s.engine.scenes().currentName(), "meditation");
  for (const char* label : {"< zurück", "Archiv"}) {
    SCOPED_TRACE(label);
    lv::Button* button =
        s.find<lv::Button>([&](const lv::Button& b) { return b.label() == label; });
    ASSERT_NE(button, nullptr);
    lv::Box box = button->screenBox();
    s.draw();
    Pixels with(target);
    button->visible = false;
    s.draw();
    Pixels without(target);
    button->visible = true;

    // Away from the label the fill only tints the background: on average each channel moves
    // by less than a tenth of its range.
    long long moved = 0, count = 0;
    Rgba darkest{255, 255, 255, 255}, fill{0, 0, 0, 0};
    for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.h); ++y)
      for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.w); ++x) {
        Rgba a = with.at(x, y), b = without.at(x, y);
        if (luminance(a) < luminance(darkest)) darkest = a;
        if (static_cast<float>(x) < box.x + 8) {  // a strip left of every label
          moved += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
          count += 3;
          fill = a;
        }
      }
    ASSERT_GT(count, 0);
    EXPECT_LT(static_cast<double>(moved) / static_cast<double>(count), 25.5);
    // The label's ink is the dark brown of the body text, well readable on the fill.
    const Rgba body{97, 79, 36, 255};  // 0.38, 0.31, 0.14
    EXPECT_LT(luminance(darkest), luminance(body) * 1.6)
        << int(darkest.r) << "," << int(darkest.g) << "," << int(darkest.b);
    EXPECT_GT(contrast(body, fill), 4.5) << int(fill.r) << "," << int(fill.g) << "," << int(fill.b);
  }
}

TEST(Screens, TheFocusRingShowsAroundTheFocusedControlUntilTheNextTouch) {
  RenderTarget target(320, 480);
  DesktopApp s(target, "de_DE", {{"tag", 7}, {"maxArchiv", 7}, {"gesamtMinuten", 30}});
  s.draw();
  Pixels before(target);
  s.engine.key({lv::Key::Other, true, "Tab"});
  s.engine.key({lv::Key::Other, false, "Tab"});
  s.draw();
  Pixels ringed(target);
  // "Ich will meditieren!" spans y 350 to 430: a light ring two points wide just outside it,
  // over the entry above and below, and nothing else moves.
  for (int x : {40, 160, 280}) {
    Rgba top = ringed.at(x, 348), bottom = ringed.at(x, 431);
    for (Rgba c : {top, bottom}) {
      EXPECT_GT(c.r, 230) << x;
      EXPECT_GT(c.g, 190) << x;
      EXPECT_LT(c.b, 140) << x;
    }
  }
  EXPECT_EQ(differingIn(before, ringed, 0, 0, 320, 340), 0);
  EXPECT_GT(differingIn(before, ringed, 0, 345, 320, 435), 600);
  // A touch where no control is: the ring goes.
  s.engine.touch(lv::TouchPhase::Down, {160, 100});
  s.engine.touch(lv::TouchPhase::Up, {160, 100});
  s.draw();
  Pixels touched(target);
  EXPECT_EQ(differingIn(before, touched, 0, 0, 320, 480), 0);
}

}  // namespace
