// sound: the choice of the gong that opens a meditation and rings between, with a preview.
#include "app/core/resources.h"
#include "app/core/translations.h"
#include "app/frame/textblocks.h"
#include "app/options/options.h"

namespace lv::app {

namespace {

constexpr int kGongs = 8;
constexpr float kRowGap = 45;

class Sound : public Screen {
 public:
  using Screen::Screen;

  void create() override {
    const std::string& lang = *ctx.state.language;
    addImage(view(), res::background);
    auto& picture =
        addTitleAndPicture(ctx, view(), translate("Achtsamkeits-Gongs", lang), res::gongImage);
    auto& intro =
        addText(view(), translate("einleitungstext-sound", lang), 16, ctx.bodyText(), false, 280);
    intro.x = 20;
    intro.y = picture.y + picture.h + 10;
    choicesTop_ = intro.y + intro.measuredHeight() + 15;
  }

  // The choices appear once the slide has ended, with the current gong selected.
  void didShow() override {
    const std::string& lang = *ctx.state.language;
    const std::string current = decimalText(ctx.state.gong);
    for (int n = 1; n <= kGongs; ++n) {
      const std::string number = std::to_string(n);
      const float x = n <= 4 ? 30 : 180;
      const float y = choicesTop_ + kRowGap * static_cast<float>((n - 1) % 4);
      auto& choice = view().make<Switch>(group_, number == current);
      choice.x = x;
      choice.y = y;
      choice.id = "gong" + number;
      choice.onPress = [this, id = choice.id](bool) { choose(id); };
      auto& label = addText(view(), translate("Gong ", lang) + number, 16, ctx.bodyText());
      label.x = x + 40;
      label.y = y + (choice.size().h - label.measuredHeight()) / 2;
    }
  }

  // The choice reaches the box once the screen has gone, whichever way it was left.
  void didHide() override {
    if (ctx.state.gong) ctx.box.write(keys::gong, *ctx.state.gong);
    ctx.box.save();
  }

 private:
  // Pressing the selected choice again only rings its gong again.
  void choose(const std::string& id) {
    ctx.state.gong = StoreValue{id.substr(4)};
    AudioDevice& audio = ctx.services.audio;
    AudioDevice::Handle sound = audio.load(res::gongFile(decimalText(ctx.state.gong)), false);
    if (!sound) return;
    // The preview is never stopped and rings out after the screen has gone; the device lets
    // its sound go once its channel no longer plays it.
    audio.play(sound, AudioDevice::anyChannel, 0, 0, {});
    audio.release(sound);
  }

  RadioGroup group_;
  float choicesTop_ = 0;
};

}  // namespace

std::unique_ptr<Scene> makeSound(AppContext& ctx) { return std::make_unique<Sound>(ctx); }

}  // namespace lv::app
