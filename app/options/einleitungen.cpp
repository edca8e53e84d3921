// einleitungen: the spoken introduction before a German meditation, on or off.
#include "app/core/resources.h"
#include "app/core/translations.h"
#include "app/frame/textblocks.h"
#include "app/options/options.h"

namespace lv::app {

namespace {

class Einleitungen : public Screen {
 public:
  using Screen::Screen;

  void create() override {
    const std::string& lang = *ctx.state.language;
    addImage(view(), res::background);
    auto& picture =
        addTitleAndPicture(ctx, view(), translate("Audio-Einleitung", lang), res::introImage);

    const float top = picture.y + picture.h + 15;
    auto& box =
        view().make<Switch>(Switch::Style::Checkbox,
                            ctx.state.einleitungen.value_or(defaultWhole(keys::einleitungen)) == 1);
    box.id = "einleitungen";  // named after the choice it keeps, for scripts and tests
    box.x = 20;
    box.y = top;
    // Only the appState changes here; the box is written when the screen is left.
    box.onPress = [this](bool on) { ctx.state.einleitungen = on ? 1 : 0; };
    auto& text = addText(view(), translate("einleitungstext-einleitungen", lang), 16,
                         ctx.bodyText(), false, 230);
    text.x = 65;
    text.y = top;
  }

  void destroy() override {
    ctx.box.write(keys::einleitungen,
                  ctx.state.einleitungen.value_or(defaultWhole(keys::einleitungen)));
    ctx.box.save();
  }
};

}  // namespace

std::unique_ptr<Scene> makeEinleitungen(AppContext& ctx) {
  return std::make_unique<Einleitungen>(ctx);
}

}  // namespace lv::app
