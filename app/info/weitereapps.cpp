// weitereapps: the maker's other apps, each row opening its page in the store.
#include <algorithm>

#include "app/core/content.h"
#include "app/core/resources.h"
#include "app/core/translations.h"
#include "app/frame/storelink.h"
#include "app/frame/textblocks.h"
#include "app/info/info.h"

namespace lv::app {

namespace {

bool appleStore(const std::string& platform) { return platform == "iOS" || platform == "macOS"; }

// Only apps with an iOS store identifier are listed where the App Store is the store.
std::size_t rowCount(const std::string& platform) {
  std::size_t n = content::apps.size();
  if (appleStore(platform)) n = std::min(n, content::appsAppleID.size());
  return std::min({n, content::appsText.size(), content::appsURL.size()});
}

class Weitereapps : public Screen {
 public:
  using Screen::Screen;

  // The screen stays empty during the slide.
  void didShow() override {
    addImage(view(), res::background);
    auto bar = headerBar(ctx, view(), translate("Weitere Apps", *ctx.state.language), "help",
                         HeaderForm::Standard, 20, accent::sage);
    const std::string platform = ctx.services.system.systemInfo().platformName;
    auto area = std::make_unique<ScrollArea>(kScreenWidth - 5, kScreenHeight - bar.height, 50);
    area->y = bar.height;

    ButtonLook touchLook;
    touchLook.fill = {1, 1, 1, 0.01f};
    touchLook.pressedFill = {1, 1, 1, 1};
    const std::size_t n = rowCount(platform);
    for (std::size_t i = 0; i < n; ++i) {
      const float top = 20 + 160.f * static_cast<float>(i);
      auto& title = addText(*area, content::apps[i], 18, ctx.bodyText(), true);
      title.x = 10;
      title.y = top;
      // Over the title, under the icon: the title's start and the icon take the touch.
      auto& touch = addRectButton(*area, 120, 130, "", touchLook);
      touch.x = 5;
      touch.y = top;
      touch.onRelease = [this, i, platform] { openStorePage(i, platform); };
      const float iconTop = top + title.measuredHeight() + 5;
      auto& icon = addImage(*area, res::appIcon(static_cast<int>(i) + 1));
      icon.x = 10;
      icon.y = iconTop;
      auto& text = addText(*area, content::appsText[i], 14, ctx.bodyText(), false, 180);
      text.x = 125;
      text.y = iconTop;
    }
    view().add(std::move(area));
  }

 private:
  void openStorePage(std::size_t i, const std::string& platform) {
    std::map<std::string, std::string> request = {{"androidPackageName", content::appsURL[i]},
                                                  {"supportedAndroidStores", "google"}};
    // Where the App Store is the store, its identifier lets the platform open the app there.
    if (appleStore(platform) && i < content::appsAppleID.size())
      request["appleAppId"] = content::appsAppleID[i];
    store_.open(ctx, view(), request);
  }

  StoreLink store_;
};

}  // namespace

std::unique_ptr<Scene> makeWeitereapps(AppContext& ctx) {
  return std::make_unique<Weitereapps>(ctx);
}

}  // namespace lv::app
