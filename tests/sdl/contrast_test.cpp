// Contrast as a low-vision user meets it: every screen of the screen table in the three
// languages, drawn by the desktop canvas with the real font at twice the density, measured
// from its pixels. A text's ink is what changes when that text is left out of the frame; its
// contrast is that of its fully covered pixels against what lies behind them. A switch's or
// slider's outline is measured the same way against the frame drawn without it.
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/core/context.h"
#include "app/core/resources.h"
#include "app/core/translations.h"
#include "app/journal/journalmodel.h"
#include "app/journal/journalstore.h"
#include "app/screens.h"
#include "tests/sdl/desktop_app.h"

namespace {

using lvtest::DesktopApp;
using lvtest::Pixels;
using lvtest::RenderTarget;
using lvtest::Rgba;

double channel(std::uint8_t v) {
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double luminance(Rgba p) {
  return 0.2126 * channel(p.r) + 0.7152 * channel(p.g) + 0.0722 * channel(p.b);
}
double contrast(Rgba a, Rgba b) {
  double la = luminance(a), lb = luminance(b);
  if (la < lb) std::swap(la, lb);
  return (la + 0.05) / (lb + 0.05);
}
int distance(Rgba a, Rgba b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Forwards to the desktop canvas, recording the texts drawn and leaving all of them out when
// asked.
class TextsApart : public lv::Canvas {
 public:
  struct Drawn {
    std::string text;
    lv::Box box;  // logical
    float size;
    bool bold;
    bool whole;  // inside every clip: a line cut by a scroll area's edge is measured elsewhere
  };
  TextsApart(lv::Canvas& to, const lv::TextMetrics& metrics) : to_(to), metrics_(metrics) {}
  bool withoutTexts = false;
  std::vector<Drawn> texts;

  void fillRect(const lv::Box& b, lv::Color c, float r, const lv::DrawStyle& s) override {
    to_.fillRect(b, c, r, s);
  }
  void drawImage(const std::string& f, const lv::Box& b, std::optional<lv::Box> src,
                 const lv::DrawStyle& s) override {
    to_.drawImage(f, b, src, s);
  }
  void drawText(const std::string& t, lv::Point o, float size, bool bold, lv::Color c,
                const lv::DrawStyle& s) override {
    lv::Box b{o.x, o.y, metrics_.width(t, size, bold), metrics_.lineHeight(size, bold)};
    bool whole = b.x >= 0 && b.y >= 0 && b.x + b.w <= 320 && b.y + b.h <= 480;
    for (const lv::Box& c : clips_)
      whole = whole && b.x >= c.x && b.y >= c.y && b.x + b.w <= c.x + c.w && b.y + b.h <= c.y + c.h;
    texts.push_back({t, b, size, bold, whole});
    if (!withoutTexts) to_.drawText(t, o, size, bold, c, s);
  }
  void pushClip(const lv::Box& b) override {
    clips_.push_back(b);
    to_.pushClip(b);
  }
  void popClip() override {
    clips_.pop_back();
    to_.popClip();
  }

 private:
  lv::Canvas& to_;
  const lv::TextMetrics& metrics_;
  std::vector<lv::Box> clips_;
};

// The contrast of what differs between two frames inside a box (in output pixels): the median
// over the pixels that differ most (the fully covered ones), or 0 when nothing differs. With
// `edge`, only the first such pixel from each side of every row and column counts: a control's
// outline rather than its inside.
double measured(const Pixels& with, const Pixels& without, int x0, int y0, int x1, int y1,
                bool edge) {
  x0 = std::max(0, x0), y0 = std::max(0, y0);
  x1 = std::min(with.width(), x1), y1 = std::min(with.height(), y1);
  int most = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) most = std::max(most, distance(with.at(x, y), without.at(x, y)));
  if (most < 24) return 0;
  auto full = [&](int x, int y) {
    return distance(with.at(x, y), without.at(x, y)) * 4 >= most * 3;
  };
  std::vector<double> ratios;
  auto take = [&](int x, int y) { ratios.push_back(contrast(with.at(x, y), without.at(x, y))); };
  if (!edge) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (full(x, y)) take(x, y);
  } else {
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x)
        if (full(x, y)) {
          take(x, y);
          break;
        }
      for (int x = x1 - 1; x >= x0; --x)
        if (full(x, y)) {
          take(x, y);
          break;
        }
    }
    for (int x = x0; x < x1; ++x) {
      for (int y = y0; y < y1; ++y)
        if (full(x, y)) {
          take(x, y);
          break;
        }
      for (int y = y1 - 1; y >= y0; --y)
        if (full(x, y)) {
          take(x, y);
          break;
        }
    }
  }
  if (ratios.empty()) return 0;
  std::nth_element(ratios.begin(), ratios.begin() + static_cast<long>(ratios.size() / 2),
                   ratios.end());
  return ratios[ratios.size() / 2];
}

// With LUMIVARA_CONTRAST_SHOTS=DIR set, each measured frame is written there as a PNG.
void keep(const Pixels& p, const std::string& name) {
  const char* dir = std::getenv("LUMIVARA_CONTRAST_SHOTS");
  if (!dir) return;
  std::vector<Rgba> px;
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x) px.push_back(p.at(x, y));
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), p.width(), p.height(), 32,
                                                      p.width() * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) return;
  IMG_SavePNG(s, (std::string(dir) + "/" + name + ".png").c_str());
  SDL_FreeSurface(s);
}

// What a screen needs handed over before it is entered, as the screen before it would.
void prepare(lv::app::AppContext& ctx, const std::string& screen, const std::string& lang) {
  namespace res = lv::app::res;
  if (screen == "helpscreens") {
    ctx.state.helpUeberschrift = lv::app::translate("Wie lange? Wie oft?", lang);
    ctx.state.helpDatei = res::textFile("wielange", lang);
  } else if (screen == "zwischentext") {
    ctx.state.helpUeberschrift = lv::app::translate("Bevor es losgeht...", lang);
    ctx.state.helpDatei = res::textFile("bevoreslosgeht", lang);
  } else if (screen == "archiv") {
    ctx.state.helpDatei = res::titleFile(lang);
  } else if (screen == "autor") {
    ctx.state.helpUeberschrift = lv::app::translate("Über den Autor", lang);
    ctx.state.helpDatei = res::textFile("autor", lang);
  } else if (screen == "musik") {
    ctx.state.spielMusik = 1;  // with its five choices
  } else if (screen == "journal") {
    // Days with minutes on the calendar, and the month's list.
    for (auto [day, minutes] : {std::pair{2, 5}, std::pair{4, 20}}) {
      lv::app::JournalEntry e;
      e.start = {2026, 3, day, 7, 30, 0};
      e.utcOffsetMinutes = 60;
      e.plannedMinutes = e.creditedMinutes = minutes;
      e.gong = "1";
      e.ending = "end";
      ctx.journal.add(e);
    }
  }
}

// WCAG's large text, counting a point as a CSS pixel (on a phone a point is larger, so this
// asks for more, never less).
bool large(float size, bool bold) { return size >= 24 || (bold && size >= 18.66f); }

struct Figure {
  std::string where;
  double ratio;
};

// The figures of every frame measured, and the failures among them.
class Measurements {
 public:
  std::vector<Figure> texts, outlines;
  int failures = 0;

  // The frame as it is drawn now, as `where` names it.
  void frame(DesktopApp& s, RenderTarget& target, const std::string& where) {
    TextsApart apart(s.canvas, s.metrics);
    s.canvas.beginFrame();
    s.engine.draw(apart);
    Pixels with(target);
    keep(with, where);
    apart.withoutTexts = true;
    auto drawn = std::move(apart.texts);
    s.canvas.beginFrame();
    s.engine.draw(apart);
    Pixels without(target);
    for (const auto& t : drawn) {
      if (!t.whole || t.text.find_first_not_of(" ") == std::string::npos) continue;
      const double r = measured(with, without, px(t.box.x), px(t.box.y),
                                px(t.box.x + t.box.w, true), px(t.box.y + t.box.h, true), false);
      if (r == 0) continue;  // scrolled out of sight, or wholly covered
      const double need = large(t.size, t.bold) ? 3.0 : 4.5;
      record(texts,
             where + " \"" + t.text.substr(0, 40) + "\" " +
                 std::to_string(static_cast<int>(t.size)) + (t.bold ? " bold" : ""),
             r, need);
    }

    // Switches and sliders are shown by their shape alone: their outline needs 3:1.
    std::vector<lv::Node*> shapes;
    lv::forEachNode(s.engine.scenes().current()->view(), [&](const lv::Node& n) {
      if ((dynamic_cast<const lv::Switch*>(&n) || dynamic_cast<const lv::Slider*>(&n)) &&
          n.shownVisible())
        shapes.push_back(const_cast<lv::Node*>(&n));
    });
    if (shapes.empty()) return;
    for (lv::Node* n : shapes) n->visible = false;
    s.draw();
    Pixels bare(target);
    for (lv::Node* n : shapes) n->visible = true;
    for (lv::Node* n : shapes) {
      lv::Box b = n->screenBox();
      const double r = measured(with, bare, px(b.x) - 2, px(b.y) - 2, px(b.x + b.w, true) + 2,
                                px(b.y + b.h, true) + 2, true);
      if (r == 0) continue;
      record(outlines, where + " " + n->kind() + (n->id.empty() ? "" : " #" + n->id), r, 3.0);
    }
  }

  // The figures nearest their threshold, for the record.
  void print() const {
    auto lowest = [](std::vector<Figure> v, const char* what) {
      std::sort(v.begin(), v.end(),
                [](const Figure& a, const Figure& b) { return a.ratio < b.ratio; });
      for (std::size_t i = 0; i < std::min<std::size_t>(6, v.size()); ++i)
        std::printf("lowest %s contrast, %.2f times its threshold: %s\n", what, v[i].ratio,
                    v[i].where.c_str());
    };
    lowest(texts, "text");
    lowest(outlines, "outline");
  }

 private:
  static constexpr float kScale = 2;
  static int px(float logical, bool up = false) {
    return static_cast<int>(up ? std::ceil(logical * kScale) : std::floor(logical * kScale));
  }
  void record(std::vector<Figure>& into, const std::string& where, double ratio, double need) {
    into.push_back({where, ratio / need});
    if (ratio < need) {
      ++failures;
      ADD_FAILURE() << where << ": " << ratio << " < " << need;
    }
  }
};

TEST(Contrast, EveryTextAndEveryControlOutlineOfEveryScreenInEveryLanguage) {
  Measurements m;
  for (const char* lang : {"de_DE", "en_US", "es_ES"})
    for (const lv::app::ScreenEntry& entry : lv::app::screenTable()) {
      const std::string screen = entry.name;
      RenderTarget target(640, 960);
      DesktopApp s(target, lang, {{"tag", 9}, {"maxArchiv", 9}, {"gesamtMinuten", 30}});
      ASSERT_TRUE(s.fonts.ok());
      auto& ctx = s.app.context();
      prepare(ctx, screen, lang);
      ctx.nav.gotoScreen(screen, lv::Transition::none());
      s.settle();
      s.settle();
      ASSERT_EQ(s.engine.scenes().currentName(), screen);
      const std::string where = screen + "-" + lang;
      m.frame(s, target, where);
      // Each text the user can scroll into view, over whatever lies behind it there.
      std::vector<lv::ScrollArea*> areas;
      lv::forEachNode(s.engine.scenes().current()->view(), [&](const lv::Node& n) {
        if (auto a = dynamic_cast<const lv::ScrollArea*>(&n))
          areas.push_back(const_cast<lv::ScrollArea*>(a));
      });
      for (lv::ScrollArea* a : areas) {
        int step = 0;
        for (float y = a->h * 0.75f; y < a->contentHeight() - a->h + a->h * 0.75f;
             y += a->h * 0.75f) {
          a->scrollTo(y);
          m.frame(s, target, where + "-scrolled" + std::to_string(++step));
        }
        a->scrollTo(0);
      }
    }
  m.print();
  EXPECT_GT(m.texts.size(), 300u);
  EXPECT_EQ(m.failures, 0);
}

}  // namespace
