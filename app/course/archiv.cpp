// archiv: every lesson reached so far, one row per day, each opening its lesson again.
#include <algorithm>

#include "app/core/content.h"
#include "app/core/resources.h"
#include "app/core/translations.h"
#include "app/course/course.h"
#include "app/frame/textblocks.h"

namespace lv::app {

namespace {

// Builds a scrolling list of lesson titles in which a tap on a row opens that day's lesson. The
// rows are laid out when the screen has been shown, from the titles file and the highest day
// reached in the shared state. A tap writes the chosen day and an origin flag into that state
// before changing screens; lessonDay() reads both back, so the two must be set together.
class Archiv : public Screen {
 public:
  using Screen::Screen;

  void create() override { addImage(view(), res::background); }

  void didShow() override {
    const std::string& lang = *ctx.state.language;
    auto bar = headerBar(ctx, view(), translate("Archiv", lang), "einstellungen",
                         HeaderForm::Standard, 20, accent::warm);
    const std::string titles = readHelpDatei(ctx);

    auto& picture = addImage(view(), res::archiveImage);
    picture.x = (kScreenWidth - picture.w) / 2;
    picture.y = bar.height;
    picture.alpha = 0;
    ctx.engine.animator().fadeIn(picture, ctx.engine.now(), 500);

    // The list reaches down to the screen's bottom edge, so that its end margin and last row
    // can be scrolled into view.
    constexpr float areaTop = 200;
    auto area = std::make_unique<ScrollArea>(kScreenWidth - 5, kScreenHeight - areaTop, 20);
    area->y = areaTop;
    const std::vector<std::string> lines = textLines(titles);
    // With no day stored the list stays empty; a stored 40 with 30 days of content gives 30 rows.
    const int rows = std::min(ctx.state.maxArchiv.value_or(0), content::dayCount(lang));
    ButtonLook look;
    look.fill = {accent::warm.r, accent::warm.g, accent::warm.b, 0.12f};
    look.pressedFill = {1, 1, 1, 1};
    float offset = 10;
    for (int k = 1; k <= rows; ++k) {
      // A day beyond the last title line gets an empty title but keeps its button.
      const std::string& title = static_cast<std::size_t>(k) <= lines.size() ? lines[k - 1] : "";
      TextNode& block = lineBlock(ctx, *area, title, offset);
      float h = block.measuredHeight();
      auto& row = area->make<Button>(ctx.services.text, 280, h + 5, "", look);
      row.y = offset - 2;
      row.onRelease = [this, k] {
        ctx.state.mediArchivTag = k;
        ctx.state.kommtVonArchiv = 1;
        ctx.nav.gotoScreen("meditation", moves::back());
      };
      // A title 20 high at offset 10 has its button from 8 to 33, and the next title starts at 50.
      offset += 2 * h;
    }
    view().add(std::move(area));
  }
};

}  // namespace

std::unique_ptr<Scene> makeArchiv(AppContext& ctx) { return std::make_unique<Archiv>(ctx); }

std::string lessonTitle(const AppContext& ctx, int day) {
  const std::string& lang = ctx.state.language.value_or("de_DE");
  const auto titles = ctx.services.resources.readText(res::titleFile(lang));
  if (!titles || day < 1) return "";
  const std::vector<std::string> lines = textLines(*titles);
  return static_cast<std::size_t>(day) <= lines.size() ? lines[static_cast<std::size_t>(day) - 1]
                                                       : "";
}

// An unset flag counts as the course, and an unset day as day 1.
int lessonDay(const AppContext& ctx) {
  return ctx.state.kommtVonArchiv.value_or(0) == 1 ? ctx.state.mediArchivTag.value_or(1)
                                                   : ctx.state.mediTag.value_or(1);
}

}  // namespace lv::app
