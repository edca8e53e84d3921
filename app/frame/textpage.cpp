#include "app/frame/textpage.h"

#include "app/core/resources.h"

namespace lv::app {

namespace {

class TextPage : public Screen {
 public:
  TextPage(AppContext& ctx, TextPageForm form) : Screen(ctx), form_(std::move(form)) {}

  void create() override { addImage(view(), res::background); }

  // Everything but the background appears when the slide has ended.
  void didShow() override {
    headerBar(ctx, view(), ctx.state.helpUeberschrift.value_or(""), form_.backScreen, form_.header,
              20, accent::warm, form_.onwardScreen);
    // A page whose file cannot be read shows its header and an empty text.
    std::string text = readHelpDatei(ctx);
    // The text reaches down to the screen's bottom edge, so that its end can be scrolled into
    // view.
    auto area =
        std::make_unique<ScrollArea>(kScreenWidth - 5, kScreenHeight - form_.top, form_.endMargin);
    area->y = form_.top;
    lineBlockText(ctx, text, *area);
    view().add(std::move(area));
  }

 private:
  TextPageForm form_;
};

}  // namespace

std::unique_ptr<Scene> textPage(AppContext& ctx, TextPageForm form) {
  return std::make_unique<TextPage>(ctx, std::move(form));
}

}  // namespace lv::app
