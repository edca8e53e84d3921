// headerBar and lineBlockText: the title bar of the sub-screens and the line-by-line layout
// of long resource texts; and the look of the list screens' entries.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "app/core/context.h"
#include "app/frame/screennavigator.h"
#include "engine/controls.h"

namespace lv::app {

// The app's accent colours for header bars and row tints.
namespace accent {
inline constexpr Color warm{0.56f, 0.40f, 0.22f, 1};
inline constexpr Color sage{0.38f, 0.47f, 0.30f, 1};
inline constexpr Color dusk{0.36f, 0.33f, 0.48f, 1};
}  // namespace accent

struct HeaderBar {
  Button* back = nullptr;
  Button* onward = nullptr;  // the tall form's "weiter >"
  TextNode* title = nullptr;
  float height = 60;
};

enum class HeaderForm { Standard, Tall };

// The width of a header bar's title box, which begins 60 points from the left edge and reaches
// the screen's right edge. A title keeps kTitleEndMargin clear at the box's end, so that its
// last letter never touches the edge of the screen.
inline constexpr float kTitleBoxWidth = 260;
inline constexpr float kTitleEndMargin = 8;
inline constexpr float kTitleTextWidth = kTitleBoxWidth - kTitleEndMargin;

// The size a header title is drawn at: its own size while it fits inside the box (less its end
// margin), a point smaller if that keeps it on one line instead of two, otherwise the largest
// size that fits it on one line, or failing that on two lines.
float headerTitleSize(const TextMetrics& metrics, const std::string& title, float size,
                      float boxHeight);

// Draws the bar into the view. The back button slides right to backScreen; the tall form's
// "weiter >" slides left to onwardScreen.
HeaderBar headerBar(AppContext& ctx, Group& view, const std::string& title,
                    const std::string& backScreen, HeaderForm form = HeaderForm::Standard,
                    float titleSize = 20, Color accentColor = accent::warm,
                    const std::string& onwardScreen = "");

// The ">" at the right end of a list screen's entries (the options list, the help menu, the
// books page) begins this far before the screen's right edge, on every list alike. Its left
// edge is what is placed, as for every display object, so that the longest entry
// ("Cómo usar esta aplicación") ends before it.
inline constexpr float kListMarkInset = 30;

// The look of an entry of the options list and the help menu: a full-width row tinted with
// the sage accent, its label at 20 points near the left edge and the ">" at 26 points. At this
// tint the white label keeps 4.5:1 over the paper.
inline constexpr float kListEntryAlpha = 0.97f;
ButtonLook listEntryLook(float fillAlpha);

// Splits a text at "\n" the way lineBlockText reads it: each line is the part before the next
// "\n". Text after the last "\n" (a last line without one) is a last line of its own.
std::vector<std::string> textLines(const std::string& text);

// A block exactly as lineBlockText makes it: 16 points, left-aligned, wrapped at 266 points,
// in the body-text colour, 10 points from the area's left edge, its top at `top`.
TextNode& lineBlock(AppContext& ctx, Group& into, const std::string& line, float top);

// Lays the text out as one wrapped block per line, stacked from 10 points down. Returns the
// blocks in order.
std::vector<TextNode*> lineBlockText(AppContext& ctx, const std::string& text, ScrollArea& area);

// The whole text of the file named by helpDatei; empty when none is named or it cannot be read.
std::string readHelpDatei(const AppContext& ctx);

}  // namespace lv::app
