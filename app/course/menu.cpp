// menu: the start screen with its photo, the app's name and three entries.
#include <utility>

#include "app/core/resources.h"
#include "app/core/settingsbox.h"
#include "app/core/storenotice.h"
#include "app/core/translations.h"
#include "app/course/course.h"

namespace lv::app {

namespace {

class Menu : public Screen {
 public:
  using Screen::Screen;

  // The content is built before the entry transition, so it is there while it plays.
  void willShow() override {
    const std::string& lang = *ctx.state.language;
    auto& photo = addImage(view(), res::startPhoto);
    photo.x = (kScreenWidth - photo.w) / 2;
    photo.y = -50;
    photo.alpha = 0;
    ctx.engine.animator().fadeIn(photo, ctx.engine.now(), 500);

    // Behind the entries, below the photo.
    auto& bg = addImage(view(), res::background);
    bg.y = kEntriesTop;

    const std::string nameLines[] = {translate("appbezeichnung1", lang),
                                     translate("appbezeichnung2", lang),
                                     translate("appbezeichnung3", lang)};
    for (int i = 0; i < 3; ++i) {
      auto& line = addText(view(), nameLines[i], 32, Color{1, 1, 1, 1}, true);
      line.x = 20;
      line.y = 40 + 40.f * static_cast<float>(i);
      // The three lines are read as the one name they spell.
      if (i == 0) {
        line.semantics.heading = true;
        line.semantics.label = nameLines[0] + nameLines[1] + nameLines[2];
      } else {
        line.semantics.hidden = true;
      }
    }

    ButtonLook look;
    // Dark enough over the paper for the white entries' 4.5:1.
    look.fill = {0.30f, 0.22f, 0.12f, 0.70f};
    look.label = {1, 1, 1, 1};
    look.labelSize = 22;
    look.align = TextAlign::Left;
    look.labelInsetX = 16;
    look.trailingMark = ">";
    float y = kEntriesTop;
    auto entry = [&](const char* key, float height, std::function<void()> act) {
      auto& b = addRectButton(view(), kScreenWidth, height, translate(key, lang), look);
      b.y = y;
      y += height;
      b.onRelease = std::move(act);
    };
    entry("Einführung", 50, [this] { ctx.nav.gotoScreen("help", moves::deeper()); });
    entry("Ich will meditieren!", 80, [this] { meditate(); });
    entry("Optionen", 50, [this] { ctx.nav.gotoScreen("einstellungen", moves::deeper()); });
    addNotice();
  }

  // Between the app's name and the entries, out of the practice's way.
  bool sayStoreTrouble() override { return addStoreNotice(172, 0); }

 private:
  // 180 is the sum of the entry heights 50 + 80 + 50, so the last entry ends at the screen's lower
  // edge; change both together.
  static constexpr float kEntriesTop = kScreenHeight - 180;

  // The start screen's notice: an interrupted session credited at this start, told once,
  // also to a screen reader, above what is wrong with the settings file.
  void addNotice() {
    const std::string& lang = *ctx.state.language;
    // The store's notice is said once, when it first shows.
    const std::string store = storeNoticeText(ctx.box.trouble(), ctx.noticeDismissed, lang);
    if (!store.empty() && store != ctx.noticeSaid) ctx.engine.announce(ctx.noticeSaid = store);
    std::string said;
    if (const int minutes = std::exchange(ctx.interruptedMinutes, 0); minutes > 0) {
      said = translateWith("hinweis-unterbrochen", lang, {std::to_string(minutes)});
      ctx.engine.announce(said);
    }
    // As tall as its text, a path of any length included.
    addStoreNotice(172, 0, said);
  }

  // An unset day counts as 1. Day 1 with 0 minutes leads to the introductory text, day 1 with 20
  // minutes straight to the meditation, and day 5 to its text whatever the minutes.
  void meditate() {
    ctx.state.kommtVonArchiv = 0;
    const std::string& lang = *ctx.state.language;
    int total = ctx.box.gesamtMinuten();
    int day = ctx.state.mediTag.value_or(1);
    if (day == 1 && total == 0) {
      ctx.state.helpUeberschrift = translate("Bevor es losgeht...", lang);
      ctx.state.helpDatei = res::textFile("bevoreslosgeht", lang);
      ctx.nav.gotoScreen("zwischentext", moves::deeper());
    } else if (day == 5) {
      ctx.state.helpUeberschrift = translate("Gefällt dir diese App?", lang);
      ctx.state.helpDatei = res::textFile("bewertentext", lang);
      ctx.nav.gotoScreen("zwischentext", moves::deeper());
    } else {
      ctx.nav.gotoScreen("meditation", moves::deeper());
    }
  }
};

}  // namespace

std::unique_ptr<Scene> makeMenu(AppContext& ctx) { return std::make_unique<Menu>(ctx); }

}  // namespace lv::app
