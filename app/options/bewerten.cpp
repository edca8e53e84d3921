// bewerten: asks for a rating and opens the store's page of this app.
#include <map>
#include <string>

#include "app/core/resources.h"
#include "app/core/translations.h"
#include "app/frame/storelink.h"
#include "app/frame/textblocks.h"
#include "app/options/options.h"

// The app's identifier in the iOS app store is a setting of the build.
#ifndef LUMIVARA_IOS_APP_STORE_ID
#error "LUMIVARA_IOS_APP_STORE_ID must be set by the build"
#endif

namespace lv::app {

namespace {

// One request for every platform: the App Store's identifier of this app, and Google Play as
// the Android store without a package name, so that its dialog shows this app's own page. The
// platform takes what its store needs.
const std::map<std::string, std::string> kRatingRequest = {{"iOSAppId", LUMIVARA_IOS_APP_STORE_ID},
                                                           {"supportedAndroidStores", "google"}};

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
    // The app stays here underneath the store; where no store opens, the screen says so.
    rate.onRelease = [this] { store_.open(ctx, view(), kRatingRequest); };
  }

 private:
  StoreLink store_;
};

}  // namespace

std::unique_ptr<Scene> makeBewerten(AppContext& ctx) { return std::make_unique<Bewerten>(ctx); }

}  // namespace lv::app
