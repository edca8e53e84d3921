#include "app/frame/textblocks.h"

#include <algorithm>
#include <limits>

#include "app/core/translations.h"
#include "engine/textlayout.h"

namespace lv::app {

namespace {

// The tall header's button strip: a shade over the accent.
constexpr Color kTallStrip{0, 0, 0, 0.12f};

// Moves each channel the given share of the way to white and leaves alpha alone: 0.55 with amount
// 0.3 becomes 0.685.
Color lighter(Color c, float amount) {
  return {c.r + (1 - c.r) * amount, c.g + (1 - c.g) * amount, c.b + (1 - c.b) * amount, c.a};
}

}  // namespace

float headerTitleSize(const TextMetrics& metrics, const std::string& title, float size,
                      float boxHeight) {
  // Wraps at the same width and in the same bold face as the title node in headerBar; if the two
  // differ, the chosen size no longer matches what is drawn.
  auto linesAt = [&](float s) { return wrapText(title, kTitleTextWidth, s, true, metrics).size(); };
  auto fits = [&](float s, std::size_t maxLines) {
    std::size_t n = linesAt(s);
    return n <= maxLines && metrics.lineHeight(s, true) * static_cast<float>(n) <= boxHeight;
  };
  // One line reads best, but not at any price: once it would shrink the title by more than a
  // quarter (or below 14 points), two lines at a larger size read better.
  const float oneLineFloor = std::max(14.f, 0.75f * size);
  // The huge line limit leaves the box height as the only test here.
  if (fits(size, std::numeric_limits<std::size_t>::max())) {
    // A title that takes one line a point smaller is set so, rather than leave a word alone
    // on a second line.
    if (linesAt(size) > 1 && size - 1 >= oneLineFloor && fits(size - 1, 1)) return size - 1;
    // However many lines it takes, a title that stays inside its box keeps its size.
    return size;
  }
  // With size 24 the floor is 18, so 23 down to 18 are tried on one line before two lines are
  // tried from 23 again. With size 16 the floor is 14, not 12.
  for (float s = size - 1; s >= oneLineFloor; --s)
    if (fits(s, 1)) return s;
  for (float s = size - 1; s > 1; --s)
    if (fits(s, 2)) return s;
  // The last resort, returned without a check that the title fits.
  return 1;
}

HeaderBar headerBar(AppContext& ctx, Group& view, const std::string& title,
                    const std::string& backScreen, HeaderForm form, float titleSize,
                    Color accentColor, const std::string& onwardScreen) {
  HeaderBar bar;
  const bool tall = form == HeaderForm::Tall;
  bar.height = tall ? 85 : 60;
  view.make<RectNode>(kScreenWidth, bar.height, accentColor);

  // The title box: 260 wide from x 60, under the tall form's button strip.
  const float boxTop = tall ? 45 : 0;
  const float boxHeight = bar.height - boxTop;
  const float size = headerTitleSize(ctx.services.text, title, titleSize, boxHeight);
  auto& t =
      view.make<TextNode>(ctx.services.text, title, size, Color{1, 1, 1, 1}, true, kTitleTextWidth);
  t.x = 60;
  t.y = boxTop + std::max(0.f, (boxHeight - t.measuredHeight()) / 2);
  t.semantics.heading = true;
  bar.title = &t;

  ButtonLook backLook;
  backLook.align = TextAlign::Left;
  backLook.labelSize = 26;
  backLook.labelInsetX = 12;
  // The buttons stand out from the bar by a shade just light (or dark) enough that their
  // white words keep their contrast: 3:1 for the large "<", 4.5:1 for "weiter >".
  if (tall) {
    backLook.fill = kTallStrip;
    backLook.label = {1, 1, 1, 1};
    backLook.labelOffsetY = 14;
  } else {
    backLook.fill = lighter(accentColor, 0.15f);
    backLook.label = {1, 1, 1, 1};
  }
  auto& back = view.make<Button>(ctx.services.text, 50, bar.height, "<", backLook);
  back.onRelease = [&ctx, backScreen] { ctx.nav.gotoScreen(backScreen, moves::back()); };
  back.semantics.label = translate("Zurück", *ctx.state.language);
  bar.back = &back;

  if (tall) {
    ButtonLook onLook;
    onLook.fill = kTallStrip;
    onLook.label = {1, 1, 1, 1};
    onLook.labelSize = 16;
    onLook.bold = true;
    auto& onward = view.make<Button>(ctx.services.text, 160, 30,
                                     translate("weiter >", *ctx.state.language), onLook);
    onward.x = kScreenWidth - 160;
    onward.onRelease = [&ctx, onwardScreen] { ctx.nav.gotoScreen(onwardScreen, moves::deeper()); };
    bar.onward = &onward;
  }
  return bar;
}

ButtonLook listEntryLook(float fillAlpha) {
  return ButtonLook{.fill = {accent::sage.r, accent::sage.g, accent::sage.b, fillAlpha},
                    .label = {1, 1, 1, 1},
                    .labelSize = 20,
                    .align = TextAlign::Left,
                    .labelInsetX = 15,
                    .trailingMark = ">",
                    .markSize = 26,
                    .markInsetX = kListMarkInset,
                    .markInsetToStart = true};
}

// Empty lines are kept but a final newline adds none: "a\n\nb\n" gives "a", "" and "b", and an
// empty text gives no lines.
std::vector<std::string> textLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

TextNode& lineBlock(AppContext& ctx, Group& into, const std::string& line, float top) {
  auto& block = into.make<TextNode>(ctx.services.text, line, 16, ctx.bodyText(), false, 266);
  block.x = 10;
  block.y = top;
  return block;
}

std::vector<TextNode*> lineBlockText(AppContext& ctx, const std::string& text, ScrollArea& area) {
  std::vector<TextNode*> blocks;
  float offset = 10;
  for (const std::string& line : textLines(text)) {
    TextNode& b = lineBlock(ctx, area, line, offset);
    // The measured height includes wrapped lines, so blocks do not overlap: heights of 20 and 40
    // put the first three tops at 10, 30 and 70.
    offset += b.measuredHeight();
    blocks.push_back(&b);
  }
  return blocks;
}

std::string readHelpDatei(const AppContext& ctx) {
  const auto& file = ctx.state.helpDatei;
  // No file set, an empty name and a file that cannot be read all give an empty text, which
  // lineBlockText turns into no blocks.
  if (!file || file->empty()) return "";
  return ctx.services.resources.readText(*file).value_or("");
}

}  // namespace lv::app
