// bewerten: asks for a rating and opens the store's page of this app.
#include <map>

#include "app/core/resources.h"
#include "app/core/translations.h"
#include "app/frame/textblocks.h"
#include "app/options/options.h"

// The app's identifier in the iOS app store is a setting of the build.
#ifndef LUMIVARA_IOS_APP_STORE_ID
#error "LUMIVARA_IOS_APP_STORE_ID must be set by the build"
#endif

namespace lv::app {

namespace {

// Android's store dialog shows this app's own page when it is given no package name; every
// other platform is given the app's store identifier (the desktop opens its web page).
std::map<std::string, std::string> ratingRequest(const std::string& platform) {
  if (platform == "Android") return {{"supportedAndroidStores", "google"}};
  return {{"iOSAppId", LUMIVARA_IOS_APP_STORE_ID}};
}

class Bewerten : public Screen {
 public:
  using Screen::Screen;

  void create() override { addImage(view(), res::background); }

  void didShow() override {
    const std::string& lang = *ctx.state.language;
    auto& picture =
        addTitleAndPicture(ctx, view(), translate("Diese App bewerten", lang), res::rateImage);

    auto& text = addText(view(), translate("bewerten-einführungstext", lang), 16, ctx.bodyText(),
                         false, 266);
    text.x = (kScreenWidth - 266) / 2;
    text.y = picture.y + picture.h + 10;

    const std::string normal = res::buttonImage("bewerten", res::ButtonState::Normal, lang);
    const std::string pressed = res::buttonImage("bewerten", res::ButtonState::Pressed, lang);
    const Size size = imageSizeOr(ctx.services.resources, normal, {200, 50});
    auto& rate = view().make<Button>(normal, pressed, size);
    rate.x = (kScreenWidth - size.w) / 2;
    rate.y = text.y + text.measuredHeight() + 15;
    rate.semantics.label = imageDescription(normal, lang);
    // The app stays here underneath the store; its answer is not needed.
    rate.onRelease = [this] {
      ctx.services.system.openStorePage(
          ratingRequest(ctx.services.system.systemInfo().platformName));
    };
  }
};

}  // namespace

std::unique_ptr<Scene> makeBewerten(AppContext& ctx) { return std::make_unique<Bewerten>(ctx); }

}  // namespace lv::app
