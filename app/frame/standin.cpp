/*
 * Draws a plain page for a screen name, with one button for each move on and, where there is one,
 * a button back. waysFrom and wayBack turn the name into Way values, and StandIn::create turns
 * those into buttons. A button first runs the way's handOver on the shared state and then asks for
 * the switch, so the target finds its inputs in place.
 */
#include "app/frame/standin.h"

#include <functional>
#include <map>
#include <vector>

#include "app/core/resources.h"
#include "app/core/translations.h"

namespace lv::app {

namespace {

struct Way {
  Way(std::string label, std::string to, Transition t, std::function<void(AppState&)> handOver = {})
      : label(std::move(label)), to(std::move(to)), t(t), handOver(std::move(handOver)) {}
  std::string label, to;
  Transition t;
  // What the real screen hands over through the appState before it switches.
  std::function<void(AppState&)> handOver;
};

// Each stand-in offers the moves its real screen will offer, so every route can be walked.
std::vector<Way> waysFrom(const std::string& name) {
  using namespace moves;
  // The target names double as button labels. A name without an entry gets no ways from this
  // table, but may still get some from the cases below.
  static const std::map<std::string, std::vector<std::string>> deeperFrom = {
      {"menu", {"help", "zwischentext", "meditation", "einstellungen"}},
      {"zwischentext", {"meditation"}},
      {"meditation", {"archiv"}},
      {"einstellungen", {"einleitungen", "sound", "musik", "archiv", "statistik", "bewerten"}},
      {"help", {"helpscreens", "autor", "weitereapps", "multitext"}}};
  std::vector<Way> ways;
  if (auto it = deeperFrom.find(name); it != deeperFrom.end())
    for (const auto& to : it->second) ways.push_back({to + " >", to, deeper()});
  // These come on top of the table's entry: meditation ends up with three ways, archiv first, then
  // the two that fade over.
  if (name == "meditation") {
    ways.push_back({"einleitungstart >", "einleitungstart", toMeditation()});
    ways.push_back({"meditationstart >", "meditationstart", toMeditation()});
  }
  if (name == "einleitungstart")
    ways.push_back({"meditationstart >", "meditationstart", introToSession()});
  if (name == "meditationstart") ways.push_back({"ende >", "menu", Transition::none()});
  if (name == "archiv")
    ways.push_back({"meditation >", "meditation", back(), [](AppState& st) {
                      // Marks the meditation as reached from the archive and picks day 1; the
                      // menu's way to the same screen sets the mark back to 0.
                      st.kommtVonArchiv = 1;
                      st.mediArchivTag = 1;
                    }});
  // Runs after all ways are collected, so a hand-over depends on the target and not on which list
  // the way came from: archiv gets the same one from meditation and from einstellungen. The
  // archive's own way to meditation matches none of these cases and keeps its hand-over.
  for (auto& w : ways) {
    if (name == "menu" && w.to == "meditation")
      w.handOver = [](AppState& st) { st.kommtVonArchiv = 0; };
    // The help page shows the title and file its caller names.
    if (w.to == "helpscreens")
      w.handOver = [](AppState& st) {
        // Translated when the button is released, so the title and file follow the language set at
        // that moment.
        st.helpUeberschrift = translate("Was ist Meditation?", *st.language);
        st.helpDatei = res::textFile("wasistmeditation", *st.language);
      };
    // The archive reads its titles from helpDatei, which its callers set.
    if (w.to == "archiv")
      w.handOver = [](AppState& st) {
        st.helpUeberschrift = translate("Archiv", *st.language);
        st.helpDatei = res::titleFile(*st.language);
      };
  }
  return ways;
}

// The on-screen way back of each screen.
std::optional<Way> wayBack(const std::string& name) {
  using namespace moves;
  // These screens return by "<" in the header; the ones handled below the lookup carry a worded
  // label, which create() places at the bottom instead.
  static const std::map<std::string, std::string> headerBack = {{"zwischentext", "menu"},
                                                                {"archiv", "einstellungen"},
                                                                {"einstellungen", "menu"},
                                                                {"einleitungen", "einstellungen"},
                                                                {"sound", "einstellungen"},
                                                                {"musik", "einstellungen"},
                                                                {"statistik", "einstellungen"},
                                                                {"bewerten", "einstellungen"},
                                                                {"help", "menu"},
                                                                {"helpscreens", "help"},
                                                                {"autor", "help"},
                                                                {"weitereapps", "help"},
                                                                {"multitext", "help"}};
  if (auto it = headerBack.find(name); it != headerBack.end()) return Way{"<", it->second, back()};
  if (name == "meditation") return Way{"< zurück", "menu", back()};
  if (name == "einleitungstart" || name == "meditationstart")
    return Way{"abbrechen", "menu", cancelSession()};
  // The menu ends here, as does a name not listed above, and create() then adds no back button.
  return std::nullopt;
}

class StandIn : public Screen {
 public:
  StandIn(AppContext& ctx, std::string name) : Screen(ctx), screenName_(std::move(name)) {}

  void create() override {
    view().make<RectNode>(kScreenWidth, kScreenHeight, Color{0.96f, 0.93f, 0.86f, 1});
    view().make<RectNode>(kScreenWidth, 60, Color{0.55f, 0.45f, 0.3f, 1});
    auto& title = addText(view(), screenName_, 24, Color{1, 1, 1, 1}, true);
    title.x = 60;
    title.y = 15;
    ButtonLook look;
    look.fill = {1, 1, 1, 0.35f};
    if (auto back = wayBack(screenName_)) {
      // The label decides the form: "<" gives a 50 wide button in the header's corner, a worded
      // label a 120 wide one centred near the lower edge.
      float w = back->label == "<" ? 50 : 120;
      auto& b = addRectButton(view(), w, 60, back->label, look);
      // Target and transition are copied into the handler, because back ends with this block while
      // the button stays.
      b.onRelease = [this, to = back->to, t = back->t] { ctx.nav.gotoScreen(to, t); };
      if (back->label != "<") {
        b.y = kScreenHeight - 70;
        b.x = (kScreenWidth - w) / 2;
      }
    }
    look.fill = {0.55f, 0.45f, 0.3f, 0.85f};
    look.labelSize = 18;
    float y = 90;
    for (const auto& way : waysFrom(screenName_)) {
      auto& b = addRectButton(view(), 280, 40, way.label, look);
      b.x = 20;
      b.y = y;
      // 40 for the button and 8 for the gap. The six ways of einstellungen start at 90, 138 and so
      // on to 330, and the last ends at 370.
      y += 48;
      // The way is copied, since the list it comes from is gone once the loop ends.
      b.onRelease = [this, way] {
        if (way.handOver) way.handOver(ctx.state);
        ctx.nav.gotoScreen(way.to, way.t);
      };
    }
  }

 private:
  std::string screenName_;
};

}  // namespace

std::unique_ptr<Scene> makeStandIn(AppContext& ctx, const std::string& name) {
  return std::make_unique<StandIn>(ctx, name);
}

}  // namespace lv::app
