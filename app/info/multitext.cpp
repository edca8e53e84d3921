// multitext: the books page, laid out from the books data.
#include "app/core/content.h"
#include "app/core/resources.h"
#include "app/core/translations.h"
#include "app/frame/textblocks.h"
#include "app/info/buecher.h"
#include "app/info/info.h"
#include "engine/webview.h"

namespace lv::app {

namespace {

class Multitext : public Screen {
 public:
  Multitext(AppContext& ctx, const Buecher& data) : Screen(ctx), data_(data) {}

  // During the slide: the plain background and the bar without title or button.
  void create() override {
    addImage(view(), res::background);
    view().make<RectNode>(kScreenWidth, 60, kAccent);
  }

  void didShow() override {
    auto& books = addImage(view(), res::booksBackground);
    books.w = kScreenWidth;
    books.h = kScreenHeight;
    auto bar = headerBar(ctx, view(), translate("Meine Bücher", *ctx.state.language), "help",
                         HeaderForm::Standard, 24, kAccent);
    barHeight_ = bar.height;
    auto area = std::make_unique<ScrollArea>(kScreenWidth - 5, kScreenHeight - bar.height, 120);
    area->y = bar.height;
    layOut(*area);
    view().add(std::move(area));
  }

 private:
  static constexpr Color kAccent = accent::sage;

  // Every build starts from the top with button number 1.
  void layOut(ScrollArea& area) {
    const Buecher& d = data_;
    float y = d.randoben;
    int buttons = 0;
    for (std::size_t i = 0; i < d.element.size(); ++i) {
      const std::string& kind = d.element[i];
      const std::string content = i < d.inhalt.size() ? d.inhalt[i] : "";
      if (kind == "bild") {
        auto& image = addImage(area, content);
        image.x = 5;
        image.y = y;
        y += image.h + d.abstand;
      } else if (kind == "text" || kind == "sub") {
        const bool sub = kind == "sub";
        if (sub) y += 2 * d.abstand;
        auto& text = addText(area, content, sub ? d.schriftGroesseSub : d.schriftGroesse,
                             ctx.bodyText(), sub, 266);
        text.x = 10;
        text.y = y;
        text.semantics.heading = sub;
        y += text.measuredHeight() + d.abstand;
      } else if (kind == "button") {
        y += 2 * d.abstand;
        const int number = ++buttons;
        ButtonLook look;
        look.fill = content::menuButtonsColor;
        look.cornerRadius = 10;
        look.labelSize = content::buttonSchriftGroesse;
        look.align = TextAlign::Left;
        look.labelInsetX = 8;
        const float x = 10, w = area.w - x;
        // The marker keeps its place from the screen's edge, whatever the button's width.
        look.trailingMark = ">";
        look.markInsetX = kListMarkInset - (kScreenWidth - (x + w));
        look.markInsetToStart = true;
        auto& b = addRectButton(area, w, 40, content, look);
        b.x = x;
        b.y = y;
        b.onRelease = [this, number] { follow(number); };
        y += b.h + 3 * d.abstand;
      }
      // Any other kind makes nothing and takes no space.
    }
  }

  // Button k follows link entry k.
  void follow(int k) {
    if (k < 1 || static_cast<std::size_t>(k) > data_.button.size()) return;
    const BuchLink& link = data_.button[static_cast<std::size_t>(k) - 1];
    if (link.kind == "applink") {
      ctx.nav.gotoScreen(link.target, moves::deeper());
    } else if (link.kind == "weblink") {
      if (webView_ && webView_->open()) return;
      // Below the title bar, so that "<" stays in reach; it goes when the page leaves.
      webView_ = &addWebView(view(), link.target,
                             Box{0, barHeight_, kScreenWidth, kScreenHeight - barHeight_});
    }
  }

  const Buecher& data_;
  float barHeight_ = 60;
  WebViewNode* webView_ = nullptr;
};

}  // namespace

std::unique_ptr<Scene> makeMultitext(AppContext& ctx) {
  return std::make_unique<Multitext>(ctx, ctx.buecher ? *ctx.buecher : buecher());
}

}  // namespace lv::app
