// textPage: a screen made of nothing but a header bar titled helpUeberschrift over the text of
// the file helpDatei. Its two screens are "helpscreens" (helpscreens.cpp) and "zwischentext"
// (zwischentext.cpp); they differ only in the form below.
#pragma once
#include <memory>
#include <string>

#include "app/frame/screen.h"
#include "app/frame/textblocks.h"

namespace lv::app {

struct TextPageForm {
  HeaderForm header;
  std::string backScreen;
  std::string onwardScreen;  // the tall header's "weiter >" target; empty for a standard one
  float top;                 // the text's scroll area begins here and reaches the bottom edge
  float endMargin;           // empty space after the text's last line
};

std::unique_ptr<Scene> textPage(AppContext& ctx, TextPageForm form);

// The help texts chosen in the help menu.
std::unique_ptr<Scene> makeHelpscreens(AppContext& ctx);
// The page the start screen puts before the lesson: the welcome text and the request for a
// rating.
std::unique_ptr<Scene> makeZwischentext(AppContext& ctx);

}  // namespace lv::app
