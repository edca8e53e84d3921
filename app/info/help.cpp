// help: the list of help and information pages; two entries exist in German only.
#include "app/core/resources.h"
#include "app/core/translations.h"
#include "app/frame/textblocks.h"
#include "app/info/info.h"

namespace lv::app {

namespace {

struct HelpEntry {
  const char* label;     // translation key, also the page title handed over
  const char* fileBase;  // the text handed over in helpDatei; null: nothing is handed over
  const char* target;
  bool germanOnly;
};

// Entry n stands in row n whether or not the entries before it are shown.
const HelpEntry kEntries[] = {
    {"Was ist Meditation?", "wasistmeditation", "helpscreens", false},
    {"Wie meditiere ich?", "wiemeditiereich", "helpscreens", false},
    {"Wie lange? Wie oft?", "wielange", "helpscreens", false},
    {"Bedienung dieser App", "anleitung", "helpscreens", false},
    {"Über den Autor", "autor", "autor", false},
    {"Weitere Apps", nullptr, "weitereapps", true},
    {"Meine Bücher", nullptr, "multitext", true},
};

class Help : public Screen {
 public:
  using Screen::Screen;

  void create() override {
    addImage(view(), res::background);
    headerBar(ctx, view(), translate("Einführung", *ctx.state.language), "menu",
              HeaderForm::Standard, 24, accent::sage);
  }

  // The list appears when the slide has ended.
  void didShow() override {
    const std::string& lang = *ctx.state.language;
    const ButtonLook look = listEntryLook(kListEntryAlpha);
    int row = 0;
    for (const HelpEntry& e : kEntries) {
      ++row;
      if (e.germanOnly && lang != "de_DE") continue;
      auto& b = addRectButton(view(), kScreenWidth, 43, translate(e.label, lang), look);
      b.y = 30 + 45.f * static_cast<float>(row);
      b.onRelease = [this, &e] { open(e); };
    }
  }

 private:
  void open(const HelpEntry& e) {
    const std::string& lang = *ctx.state.language;
    if (e.fileBase) {
      ctx.state.helpUeberschrift = translate(e.label, lang);
      ctx.state.helpDatei = res::textFile(e.fileBase, lang);
    }
    ctx.nav.gotoScreen(e.target, moves::deeper());
  }
};

}  // namespace

std::unique_ptr<Scene> makeHelp(AppContext& ctx) { return std::make_unique<Help>(ctx); }

}  // namespace lv::app
