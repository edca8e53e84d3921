// zwischentext: the page between the start screen and the lesson, under a tall header whose
// "weiter >" goes on to the lesson and whose "<" returns to the start screen.
#include "app/frame/textpage.h"

namespace lv::app {

std::unique_ptr<Scene> makeZwischentext(AppContext& ctx) {
  return textPage(ctx, TextPageForm{HeaderForm::Tall, "menu", "meditation", 100, 20});
}

}  // namespace lv::app
