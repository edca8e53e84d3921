#include "app/screens.h"

#include "app/course/course.h"
#include "app/frame/textpage.h"
#include "app/info/info.h"
#include "app/options/options.h"

namespace lv::app {

namespace {

ScreenRoute::BackRule to(const char* target) {
  return [target](const AppState&) { return std::optional<std::string>(target); };
}

// The lesson returns to where it was opened from.
std::optional<std::string> lessonBack(const AppState& st) {
  return st.kommtVonArchiv.value_or(0) == 1 ? "archiv" : "menu";
}

template <std::unique_ptr<Scene> (*Make)(AppContext&)>
std::unique_ptr<Scene> built(AppContext& ctx, const std::string&) {
  return Make(ctx);
}

}  // namespace

const std::vector<ScreenEntry>& screenTable() {
  static const std::vector<ScreenEntry> table = {
      {"menu", built<makeMenu>, {}},
      {"zwischentext", built<makeZwischentext>, to("menu")},
      {"meditation", built<makeMeditation>, lessonBack},
      {"einleitungstart", built<makeEinleitungstart>, to("meditation")},
      {"meditationstart", built<makeMeditationstart>, to("meditation")},
      {"archiv", built<makeArchiv>, to("menu")},
      {"einstellungen", built<makeEinstellungen>, to("menu")},
      {"einleitungen", built<makeEinleitungen>, to("einstellungen")},
      {"sound", built<makeSound>, to("einstellungen")},
      {"musik", built<makeMusik>, to("einstellungen")},
      {"statistik", built<makeStatistik>, to("einstellungen")},
      {"bewerten", built<makeBewerten>, to("einstellungen")},
      {"journal", built<makeJournal>, to("statistik")},
      {"journalnachtrag", built<makeJournalnachtrag>, to("journal")},
      {"help", built<makeHelp>, to("menu")},
      {"helpscreens", built<makeHelpscreens>, to("help")},
      {"autor", built<makeAutor>, to("help")},
      {"weitereapps", built<makeWeitereapps>, to("help")},
      {"multitext", built<makeMultitext>, to("help")},
  };
  return table;
}

std::vector<ScreenRoute> screenRoutes(AppContext& ctx) {
  std::vector<ScreenRoute> routes;
  for (const ScreenEntry& e : screenTable())
    routes.push_back({e.name,
                      [&ctx, make = e.make, name = std::string(e.name)] { return make(ctx, name); },
                      e.back});
  return routes;
}

}  // namespace lv::app
