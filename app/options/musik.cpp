// musik: background music on or off and the choice of one of five pieces, each with a preview
// on channel 1.
#include <algorithm>

#include "app/core/content.h"
#include "app/core/resources.h"
#include "app/core/translations.h"
#include "app/frame/textblocks.h"
#include "app/options/options.h"

namespace lv::app {

namespace {

constexpr int kPreviewChannel = 1;
constexpr int kPreviewFadeIn = 1000;
constexpr float kRowGap = 40;

class Musik : public Screen {
 public:
  using Screen::Screen;

  void create() override {
    const std::string& lang = *ctx.state.language;
    addImage(view(), res::background);
    auto& picture = addTitleAndPicture(ctx, view(), translate("Musik", lang), res::musicImage);

    const float top = picture.y + picture.h + 15;
    auto& box = view().make<Switch>(Switch::Style::Checkbox, ctx.state.spielMusik == 1);
    box.id = "spielMusik";  // named after the choice it keeps, for scripts and tests
    box.x = 20;
    box.y = top;
    box.onPress = [this](bool on) { toggle(on); };
    auto& intro =
        addText(view(), translate("einleitungstext-musik", lang), 16, ctx.bodyText(), false, 230);
    intro.x = 65;
    intro.y = top;
    choicesTop_ = std::max(box.y + box.size().h, intro.y + intro.measuredHeight()) + 15;
    if (ctx.state.spielMusik == 1) showChoices();
  }

  // Leaving, whichever way: the preview ends and both values reach the box.
  void destroy() override {
    endPreview();
    if (ctx.state.musik) ctx.box.write(keys::musik, *ctx.state.musik);
    ctx.box.write(keys::spielMusik, ctx.state.spielMusik.value_or(0));
    ctx.box.save();
  }

 private:
  void toggle(bool on) {
    if (on) {
      ctx.state.spielMusik = 1;
      showChoices();
      return;
    }
    endPreview();
    ctx.state.spielMusik = 0;
    if (choices_) view().remove(choices_);
    choices_ = nullptr;
  }

  // The five pieces, the current one selected; they live in a group of their own so that
  // switching the music off removes them together.
  void showChoices() {
    if (choices_) return;
    choices_ = &view().make<Group>();
    const std::string current = decimalText(ctx.state.musik);
    for (int n = 1; n <= 5; ++n) {
      const std::string number = std::to_string(n);
      const float y = choicesTop_ + kRowGap * static_cast<float>(n - 1);
      auto& choice = choices_->make<Switch>(group_, number == current);
      choice.x = 20;
      choice.y = y;
      choice.id = "musik" + number;
      choice.onPress = [this, id = choice.id](bool) { choose(id); };
      auto& title = addText(*choices_, content::musikTitel[n - 1], 16, ctx.bodyText());
      title.x = 60;
      title.y = y + (choice.size().h - title.measuredHeight()) / 2;
    }
  }

  // A new piece cuts the old one off at once and fades itself in; choosing the piece that
  // plays restarts it.
  void choose(const std::string& id) {
    endPreview();
    ctx.state.musik = StoreValue{id.substr(5)};
    AudioDevice& audio = ctx.services.audio;
    const std::string platform = ctx.services.system.systemInfo().platformName;
    const std::string piece = res::musicFile(decimalText(ctx.state.musik), platform);
    // The sessions will play it, also without a connection.
    ctx.services.system.keepAvailable({piece});
    preview_ = audio.load(piece, true);
    audio.play(preview_, kPreviewChannel, kPreviewFadeIn, 0, {});
  }

  // Stops channel 1 and releases the held stream, once: afterwards there is none to release.
  void endPreview() {
    AudioDevice& audio = ctx.services.audio;
    audio.stop(kPreviewChannel);
    if (preview_) audio.release(preview_);
    preview_ = 0;
  }

  RadioGroup group_;
  Group* choices_ = nullptr;
  AudioDevice::Handle preview_ = 0;
  float choicesTop_ = 0;
};

}  // namespace

std::unique_ptr<Scene> makeMusik(AppContext& ctx) { return std::make_unique<Musik>(ctx); }

}  // namespace lv::app
