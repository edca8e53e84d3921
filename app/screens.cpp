/*
 * Ties screen names to the functions that build the screens and to the rules for the back key, and
 * hands both to navigation. The table itself knows no context; screenRoutes turns each row into a
 * route whose factory calls the row's function with the given one. A back rule gets the app state
 * when it is called, so its target can depend on how the screen was reached.
 */
#include "app/screens.h"

#include "app/course/course.h"
#include "app/frame/textpage.h"
#include "app/info/info.h"
#include "app/journal/journalscreens.h"
#include "app/options/options.h"

namespace lv::app {

namespace {

// Keeps the bare pointer, not a copy of the text, so target must outlive the rule; the table's
// string literals do.
ScreenRoute::BackRule to(const char* target) {
  return [target](const AppState&) { return std::optional<std::string>(target); };
}

// The lesson returns to where it was opened from.
std::optional<std::string> lessonBack(const AppState& st) {
  // An unset kommtVonArchiv counts as 0 and so leads to the menu.
  return st.kommtVonArchiv.value_or(0) == 1 ? "archiv" : "menu";
}

}  // namespace

// Built on the first call and kept from then on, so the returned reference stays valid.
const std::vector<ScreenEntry>& screenTable() {
  static const std::vector<ScreenEntry> table = {
      {"menu", "the start screen: help, meditation, options", makeMenu, {}},
      {"zwischentext", "welcome or rating text before a lesson", makeZwischentext, to("menu")},
      {"meditation", "the day's lesson; duration and gong count", makeMeditation, lessonBack},
      {"einleitungstart", "plays the spoken introduction", makeEinleitungstart, to("meditation")},
      {"meditationstart", "the session: gongs and music", makeMeditationstart, to("meditation")},
      {"archiv", "the lessons reached so far", makeArchiv, to("menu")},
      {"einstellungen", "the options list", makeEinstellungen, to("menu")},
      {"einleitungen", "spoken introduction on or off", makeEinleitungen, to("einstellungen")},
      {"sound", "choice of the gong", makeSound, to("einstellungen")},
      {"musik", "background music on or off, and its piece", makeMusik, to("einstellungen")},
      {"statistik", "the total of minutes meditated", makeStatistik, to("einstellungen")},
      {"bewerten", "asks for a rating in the store", makeBewerten, to("einstellungen")},
      {"journal", "the practice journal: sessions by month", makeJournal, to("statistik")},
      {"journalnachtrag", "adds a session to the journal", makeJournalnachtrag, to("journal")},
      {"journaleinstellungen", "the day start and the reminder", makeJournaleinstellungen,
       to("journal")},
      {"help", "the help menu", makeHelp, to("menu")},
      {"helpscreens", "one help text", makeHelpscreens, to("help")},
      {"autor", "about the author", makeAutor, to("help")},
      {"weitereapps", "the maker's other apps", makeWeitereapps, to("help")},
      {"multitext", "the author's books", makeMultitext, to("help")},
  };
  return table;
}

std::vector<ScreenRoute> screenRoutes(AppContext& ctx) {
  std::vector<ScreenRoute> routes;
  // Each factory holds ctx by reference, so the context must outlive the routes; the row's
  // function pointer is copied.
  for (const ScreenEntry& e : screenTable())
    routes.push_back({e.name, [&ctx, make = e.make] { return make(ctx); }, e.back});
  return routes;
}

}  // namespace lv::app
