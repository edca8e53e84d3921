// autor: the author's portrait, two links that open web sites inside the app, and the
// author text.
#include "app/core/addresses.h"
#include "app/core/resources.h"
#include "app/frame/textblocks.h"
#include "app/info/info.h"
#include "engine/webview.h"

namespace lv::app {

namespace {

struct AutorLink {
  std::string label;
  const char* url;
};

class Autor : public Screen {
 public:
  using Screen::Screen;

  void create() override { addImage(view(), res::background); }

  void didShow() override {
    auto bar = headerBar(ctx, view(), ctx.state.helpUeberschrift.value_or(""), "help",
                         HeaderForm::Standard, 20, accent::warm);
    barHeight_ = bar.height;
    const std::string text = readHelpDatei(ctx);

    auto& portrait = addImage(view(), res::portrait);
    portrait.x = 10;
    portrait.y = 100;

    const AutorLink links[] = {
        {std::string(addresses::makerSite.domain) + "  >", addresses::makerSite.url},
        {addresses::authorSite.domain, addresses::authorSite.url}};
    ButtonLook look;
    look.fill = {1, 1, 1, 0.08f};
    look.label = {0.10f, 0.22f, 0.55f, 1};
    look.labelSize = 16;
    look.bold = true;
    look.align = TextAlign::Left;
    look.labelInsetX = 4;
    for (std::size_t i = 0; i < 2; ++i) {
      auto& b = addRectButton(view(), 170, 30, links[i].label, look);
      b.semantics.link = true;
      b.x = 140;
      b.y = 170 + 40.f * static_cast<float>(i);
      b.onRelease = [this, i, url = std::string(links[i].url)] { openLink(i, url); };
    }

    // To the bottom of the screen, so that the end of the text can be scrolled into view.
    auto area = std::make_unique<ScrollArea>(kScreenWidth - 5, kScreenHeight - 250, 20);
    area->y = 250;
    lineBlockText(ctx, text, *area);
    view().add(std::move(area));
  }

 private:
  // Over everything below the header, from its lower edge to the bottom of the screen (not
  // past it, into the letterbox): the header, its title and "<" stay whole and in reach. The
  // view goes when the page begins to leave.
  void openLink(std::size_t i, const std::string& url) {
    if (webViews_[i] && webViews_[i]->open()) return;
    webViews_[i] =
        &addWebView(view(), url, Box{0, barHeight_, kScreenWidth, kScreenHeight - barHeight_});
  }

  float barHeight_ = 60;
  WebViewNode* webViews_[2] = {nullptr, nullptr};
};

}  // namespace

std::unique_ptr<Scene> makeAutor(AppContext& ctx) { return std::make_unique<Autor>(ctx); }

}  // namespace lv::app
