// einstellungen: the options list, each entry in the fixed row of its number.
#include "app/core/resources.h"
#include "app/core/translations.h"
#include "app/frame/textblocks.h"
#include "app/options/options.h"

namespace lv::app {

namespace {

struct Entry {
  int row;  // 1 to 6: the entry stands in this row whether or not the ones above are shown
  const char* label;
  const char* screen;
  bool germanOnly;
};

constexpr Entry kEntries[] = {
    {1, "Audio-Einleitung", "einleitungen", true},
    {2, "Achtsamkeits-Gongs", "sound", false},
    {3, "Musik", "musik", false},
    {4, "Archiv", "archiv", false},
    {5, "Statistik", "statistik", false},
    {6, "Diese App bewerten", "bewerten", false},
};

constexpr float kRowHeight = 43;
float rowTop(int row) { return 30 + 45.f * static_cast<float>(row); }

class Einstellungen : public Screen {
 public:
  using Screen::Screen;

  void create() override {
    addImage(view(), res::background);
    headerBar(ctx, view(), translate("Optionen", *ctx.state.language), "menu", HeaderForm::Standard,
              24, accent::sage);
  }

  // The entries appear once the slide has ended.
  void didShow() override {
    const std::string& lang = *ctx.state.language;
    const bool german = lang == "de_DE";
    const ButtonLook look = listEntryLook(0.8f);
    for (const Entry& e : kEntries) {
      if (e.germanOnly && !german) continue;
      auto& b = addRectButton(view(), kScreenWidth, kRowHeight, translate(e.label, lang), look);
      b.y = rowTop(e.row);
      b.onRelease = [this, e] { open(e); };
    }
  }

 private:
  void open(const Entry& e) {
    const std::string& lang = *ctx.state.language;
    if (e.germanOnly && lang != "de_DE") return;
    // The archive reads its titles from the file it is handed.
    if (std::string(e.screen) == "archiv") ctx.state.helpDatei = res::titleFile(lang);
    ctx.nav.gotoScreen(e.screen, moves::deeper());
  }
};

}  // namespace

std::unique_ptr<Scene> makeEinstellungen(AppContext& ctx) {
  return std::make_unique<Einstellungen>(ctx);
}

}  // namespace lv::app
