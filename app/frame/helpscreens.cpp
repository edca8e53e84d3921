// helpscreens: a help text chosen in the help menu, under a standard header whose "<" returns
// to the help menu.
#include "app/frame/textpage.h"

namespace lv::app {

std::unique_ptr<Scene> makeHelpscreens(AppContext& ctx) {
  return textPage(ctx, TextPageForm{HeaderForm::Standard, "help", "", 80, 60});
}

}  // namespace lv::app
