#include "app/frame/textpage.h"

#include "app/core/resources.h"
#include "app/frame/textblocks.h"

namespace lv::app {

namespace {

struct PageLayout {
  HeaderForm form;
  std::string backScreen, onwardScreen;
  float top, endMargin;
};

class TextPage : public Screen {
 public:
  TextPage(AppContext& ctx, PageLayout layout) : Screen(ctx), layout_(std::move(layout)) {}

  void create() override { addImage(view(), res::background); }

  // Everything but the background appears when the slide has ended.
  void didShow() override {
    headerBar(ctx, view(), ctx.state.helpUeberschrift.value_or(""), layout_.backScreen,
              layout_.form, 20, accent::warm, layout_.onwardScreen);
    // A page whose file cannot be read shows its header and an empty text.
    std::string text = readHelpDatei(ctx);
    // The text reaches down to the screen's bottom edge, so that its end can be scrolled into
    // view.
    auto area = std::make_unique<ScrollArea>(kScreenWidth - 5, kScreenHeight - layout_.top,
                                             layout_.endMargin);
    area->y = layout_.top;
    lineBlockText(ctx, text, *area);
    view().add(std::move(area));
  }

 private:
  PageLayout layout_;
};

}  // namespace

std::unique_ptr<Scene> makeHelpscreens(AppContext& ctx) {
  return std::make_unique<TextPage>(ctx, PageLayout{HeaderForm::Standard, "help", "", 80, 60});
}

std::unique_ptr<Scene> makeZwischentext(AppContext& ctx) {
  return std::make_unique<TextPage>(ctx,
                                    PageLayout{HeaderForm::Tall, "menu", "meditation", 100, 20});
}

}  // namespace lv::app
