// The app as a screen-reader or keyboard-only user meets it, through the scenario runner:
// every screen's semantics in all three languages, the keyboard walk from the start screen to
// a session and on to the statistics, actions by label, the session's announcements and
// reduced motion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/screens.h"

#include "app/core/translations.h"
#include "scenario_support.h"

namespace {

using lvtest::field;
using lvtest::runScript;

// Only the locale differs from the default options. Tests that need stored values also set
// `store`; the others run on whatever `defaultOptions` provides.
lv::sim::ScenarioOptions in(const std::string& locale) {
  auto o = lvtest::defaultOptions();
  o.locale = locale;
  return o;
}

// Past the welcome page: course day 2 and some minutes already.
const char* const kReturningUser = "start\nwait 10\n";
// Callers keep the returned object in a local for the whole test, because the options are given
// only its path. The seeded 12 minutes are the base for totals checked further down: a session of
// 3 minutes is announced as 15 in total.
lvtest::TempStore returningStore() {
  lvtest::TempStore s;
  s.seed({{"tag", 2.0}, {"tagImMonat", 5.0}, {"gesamtMinuten", 12.0}, {"maxArchiv", 3.0}});
  return s;
}

// Takes the quotes off a string token as `field` hands it back, so "\"Start\"" compares as Start.
// Tokens that do not begin with a quote, such as <unset>, true or a number, pass unchanged, and so
// does a lone quote character. Escapes inside the string are not undone.
std::string unquoted(const std::string& token) {
  return token.size() >= 2 && token.front() == '"' ? token.substr(1, token.size() - 2) : token;
}

// A box of a `semantics` line: the element's own, or with "target" where a touch reaches it.
lv::Box boxOf(const std::string& line, const char* which = nullptr) {
  std::string part = line;
  if (which) {
    // The colon and brace belong to the search, so only a key that opens an object matches. An
    // element without such an object is its own target: the call without `which` then answers with
    // the element's own box, and cannot recurse again.
    auto p = line.find(std::string("\"") + which + "\":{");
    if (p == std::string::npos) return boxOf(line);
    part = line.substr(p);
  } else if (auto p = line.find("\"target\""); p != std::string::npos) {
    // Cut off before the target, so that a coordinate is not read from the target's box when the
    // element's own is wanted.
    part = line.substr(0, p);
  }
  // A coordinate that is not there counts as 0. The check has to come before the conversion, since
  // std::stof throws on a text like <unset>.
  auto num = [&part](const char* k) {
    std::string f = field(part, k);
    return f == "<unset>" ? 0.f : std::stof(f);
  };
  return {num("x"), num("y"), num("w"), num("h")};
}

// Runs one script per screen and language: hand over what the screen needs, enter it by name, then
// print its semantics and the focus. The screens come from the app's own table, so a new one is
// tested for names, headings and target sizes without an entry here; only its required labels need
// one in `wanted`.
TEST(Semantics, EveryScreenOfTheTableIsNamedAndEveryControlLabelledInEveryLanguage) {
  // What a screen needs handed over when entered by name, as the screen before it would.
  const std::map<std::string, std::string> handOver = {
      {"helpscreens", "set helpUeberschrift Titel\nset helpDatei wielange-LANG.txt\n"},
      {"zwischentext", "set helpUeberschrift Titel\nset helpDatei bevoreslosgeht-LANG.txt\n"},
      {"autor", "set helpUeberschrift Autor\nset helpDatei autor-LANG.txt\n"},
      {"archiv", "set helpDatei meditationen-LANG.txt\n"},
  };
  // Labels that must be there, per language (de, en, es).
  using Labels = std::vector<std::vector<std::string>>;
  // The inner lists stand in the order of `languages` below and are picked by the same index, so
  // both must change together. An empty list asks for no particular label in that language. The
  // texts rest on the default session of 5 minutes with one gong: the gong falls half-way, hence 2
  // minutes 30 seconds to the next.
  const std::map<std::string, Labels> wanted = {
      {"menu",
       {{"Ich will meditieren!", "Lumivara"}, {"I want to meditate!"}, {"¡Quiero meditar!"}}},
      {"meditation",
       {{"Starten", "zurück", "Ich meditiere für", "Ein Platz und eine Zeit"},
        {"Start", "back", "A place and a time"},
        {"Comenzar", "atrás", "Un lugar y un momento"}}},
      {"meditationstart",
       {{"Abbrechen", "Helligkeit", "0 von 5 Minuten vergangen, noch 5 Minuten",
         "0 von 1 Achtsamkeits-Gong, der nächste in 2 Minuten 30 Sekunden",
         "Eine Frau mit geschlossenen Augen", "Ein Platz und eine Zeit"},
        {"Cancel", "Brightness", "0 of 5 minutes gone, 5 minutes to go"},
        {"Cancelar", "Brillo", "0 de 5 minutos transcurridos, quedan 5 minutos"}}},
      {"einleitungstart",
       {{"Abbrechen", "Helligkeit", "Ein Platz und eine Zeit"}, {"Cancel"}, {"Cancelar"}}},
      {"einstellungen",
       {{"Zurück", "Optionen", "Statistik"}, {"Back", "Options"}, {"Atrás", "Opciones"}}},
      {"einleitungen", {{"Audio-Einleitung", "Kopfhörer", "Gesprochene Einleitung"}, {}, {}}},
      {"sound",
       {{"Gong 1", "Gong 8", "Achtsamkeits-Gongs"}, {"Gong 1", "Interval gongs"}, {"Gong 1"}}},
      {"musik",
       {{"Musik", "Musik während der Meditation"},
        {"Music", "Music during the meditation"},
        {"Música", "Música durante la meditación"}}},
      {"statistik", {{"Ein Abakus"}, {"An abacus"}, {"Un ábaco"}}},
      {"bewerten", {{"Bewerten"}, {"Rate"}, {"Valorar"}}},
      {"archiv", {{"Archiv", "Ein Bücherregal"}, {"Archive"}, {"Archivo"}}},
      {"help",
       {{"Was ist Meditation?", "Über den Autor"},
        {"What is Meditation?"},
        {"¿Qué es la meditación?"}}},
      {"helpscreens", {{"Titel", "Zurück"}, {"Back"}, {"Atrás"}}},
      {"autor",
       {{"Bild des Autors", "example.org"}, {"Picture of the author"}, {"Imagen del autor"}}},
      {"weitereapps", {{"Weitere Apps"}, {}, {}}},
      {"multitext", {{"Meine Bücher", "Buchumschlag: Stille im Alltag"}, {}, {}}},
  };
  const char* const languages[] = {"de_DE", "en_US", "es_ES"};
  // One store serves all the runs of both loops, so whatever a run saves is there for the runs
  // after it.
  auto store = returningStore();
  for (int l = 0; l < 3; ++l)
    for (const lv::app::ScreenEntry& screen : lv::app::screenTable()) {
      const std::string name = screen.name;
      auto options = in(languages[l]);
      options.store = store.path();
      std::string route = handOver.count(name) ? handOver.at(name) : "";
      // Fills in the file name for the language: wielange-LANG.txt becomes wielange-de_DE.txt. The
      // loop ends because no locale name contains the placeholder itself.
      for (auto p = route.find("LANG"); p != std::string::npos; p = route.find("LANG"))
        route.replace(p, 4, languages[l]);
      // The wait lets the screen settle before it is read. `semantics` prints a line per element
      // and `focus`, coming last, one line more, which the checks below rely on.
      auto out = runScript(
          std::string(kReturningUser) + route + "enter " + name + "\nwait 700\nsemantics\nfocus\n",
          options);
      const std::string where = std::string(languages[l]) + " " + name + ": ";
      ASSERT_EQ(out.status, 0) << where << out.lines.back();
      ASSERT_GE(out.lines.size(), 2u) << where;
      std::vector<std::string> labels;
      std::vector<lv::Box> targets;
      int headings = 0;
      // The last line is the answer to `focus`, not an element of the list, so the loop stops one
      // short of it. Writing i + 1 < size avoids the wrap-around that size - 1 would have on an
      // empty list.
      for (std::size_t i = 0; i + 1 < out.lines.size(); ++i) {
        const std::string& line = out.lines[i];
        const std::string role = unquoted(field(line, "role"));
        const std::string label = unquoted(field(line, "label"));
        labels.push_back(label);
        if (role == "heading") ++headings;
        // Only a scroll area may go without a name: it holds what it says.
        if (role != "scroll") {
          EXPECT_FALSE(label.empty()) << where << line;
        }
        EXPECT_NE(role, "<unset>") << where << line;
        // The controls in sight (those scrolled out of it have none till they are back).
        const lv::Box box = boxOf(line);
        // A control counts only when its whole height lies between 0 and 480. One cut by the upper
        // or lower edge is left out, so the 44-point rule below is judged on controls that are
        // fully in sight.
        if ((role == "button" || role == "imagebutton" || role == "link" || role == "checkbox" ||
             role == "radio" || role == "slider" || role == "stepper") &&
            box.y >= 0 && box.y + box.h <= 480)
          targets.push_back(boxOf(line, "target"));
      }
      // Named by a heading, where the focus lands on entering it.
      EXPECT_GE(headings, 1) << where << "has no heading";
      EXPECT_EQ(field(out.lines.back(), "role"), "\"heading\"") << where << out.lines.back();
      // Every target 44 points each way unless a neighbour's meets it there; none overlap.
      for (std::size_t i = 0; i < targets.size(); ++i) {
        const lv::Box& t = targets[i];
        bool metAcross = false, metAlong = false;
        for (std::size_t j = 0; j < targets.size(); ++j) {
          if (i == j) continue;
          const lv::Box& o = targets[j];
          // Strict comparisons: boxes that merely touch share no row. A target from y 0 to 40 and
          // one from 40 to 80 therefore are not neighbours across, but can be neighbours along if
          // their columns overlap.
          const bool rowsShared = o.y < t.y + t.h && t.y < o.y + o.h;
          const bool columnsShared = o.x < t.x + t.w && t.x < o.x + o.w;
          // Edges are sums of floats, so they are compared with a small tolerance. A target at x
          // 10 that is 30 wide meets one that starts at 40. Contact on one side is enough to
          // excuse a size below 44 in that direction.
          auto meets = [](float a, float b) { return std::fabs(a - b) < 0.01f; };
          if (rowsShared && (meets(t.x + t.w, o.x) || meets(o.x + o.w, t.x))) metAcross = true;
          if (columnsShared && (meets(t.y + t.h, o.y) || meets(o.y + o.h, t.y))) metAlong = true;
        }
        if (t.w < 44) {
          EXPECT_TRUE(metAcross) << where << labels[i] << " is " << t.w << " wide";
        }
        if (t.h < 44) {
          EXPECT_TRUE(metAlong) << where << " a target is " << t.h << " high at y " << t.y;
        }
      }
      // A screen without an entry has passed the general checks by now and is only spared the
      // label comparison.
      const auto it = wanted.find(name);
      if (it == wanted.end()) continue;
      for (const std::string& want : it->second[static_cast<std::size_t>(l)])
        EXPECT_NE(std::find(labels.begin(), labels.end(), want), labels.end())
            << where << "lacks \"" << want << "\"";
    }
}

TEST(Semantics, DecorationIsLeftOutAndLabelTextsAreNotRepeated) {
  auto store = returningStore();
  auto options = in("de_DE");
  options.store = store.path();
  // Both screens are dumped into the same output, so the counts below hold for the two together.
  // For texts found on both, `last` gives the one from the meditation screen.
  auto out = runScript(std::string(kReturningUser) + "enter sound\nwait 700\nsemantics\n" +
                           "enter meditation\nwait 200\nsemantics\n",
                       options);
  ASSERT_EQ(out.status, 0) << out.lines.back();
  // The background is decoration; "Gong 3" is the radio's label, not a text of its own.
  EXPECT_TRUE(out.with("hintergrund").empty());
  // Exactly one line: were the radio's label also listed as a text of its own, there would be two.
  EXPECT_EQ(out.with("\"label\":\"Gong 3\"").size(), 1u);
  EXPECT_EQ(field(out.last("\"label\":\"Gong 3\""), "role"), "\"radio\"");
  EXPECT_EQ(field(out.last("\"role\":\"radiogroup\""), "label"), "\"Achtsamkeits-Gongs\"");
  // The stepper says its value with the unit drawn beside it.
  auto duration = out.last("\"label\":\"Ich meditiere für\"");
  EXPECT_EQ(field(duration, "role"), "\"stepper\"");
  EXPECT_EQ(field(duration, "value"), "\"5 Min.\"");
  EXPECT_EQ(field(duration, "min"), "1");
  EXPECT_EQ(field(duration, "max"), "120");
  // The unit is already part of the stepper's value, "5 Min.", and would be read twice if it stood
  // as a text as well.
  EXPECT_TRUE(out.with("\"role\":\"text\",\"label\":\"Min.\"").empty());
}

TEST(Semantics, ActionsByLabelDoWhatATapDoes) {
  auto store = returningStore();
  auto options = in("de_DE");
  options.store = store.path();
  // The duration goes from 5 to 7 with two increments, and the gongs are set to 3 and taken down
  // to 2. The last command is meant to fail: after Abbrechen the menu is showing, which has no
  // Starten, so the fifth line is the runner's error message.
  auto out = runScript(std::string(kReturningUser) +
                           "enter meditation\nwait 200\n"
                           "act increment Ich meditiere für\nact increment Ich meditiere für\n"
                           "act set=3 Achtsamkeits-Gongs\nact decrement Achtsamkeits-Gongs\n"
                           "state\nact activate Starten\nwait 400\nscreen\n"
                           "act set=40 Helligkeit\nstate\nact activate Abbrechen\nwait 400\n"
                           "screen\nact activate Starten\n",
                       options);
  ASSERT_EQ(out.lines.size(), 5u);
  EXPECT_EQ(field(out.lines[0], "medDauer"), "7");
  EXPECT_EQ(field(out.lines[0], "gongAnzahl"), "2");
  // German with the introduction on: the start button leads there first.
  EXPECT_EQ(out.lines[1], "{\"screen\":\"einleitungstart\"}");
  // The slider is set in percent and the state holds a fraction: 40 becomes 0.4.
  EXPECT_EQ(field(out.lines[2], "meinGamma"), "0.4");
  EXPECT_EQ(out.lines[3], "{\"screen\":\"menu\"}");
  EXPECT_NE(out.lines[4].find("no element labelled \\\"Starten\\\""), std::string::npos)
      << out.lines[4];
}

TEST(Semantics, AnOpenWebViewDisablesWhatItCovers) {
  // The first activate opens the page in a view over the screen; the second goes to a link beneath
  // that view and must be refused. That refusal ends the script, which is why a status of 1 is
  // expected here and the message is the last line.
  auto out = runScript(
      "start\nset helpUeberschrift Autor\nset helpDatei autor-de_DE.txt\nenter autor\nwait 200\n"
      "act activate example.org\nsemantics\nact activate example.com\n");
  ASSERT_EQ(out.status, 1);
  auto view = out.last("\"role\":\"webview\"");
  EXPECT_EQ(field(view, "label"), "\"https://example.org/lumivara/\"") << view;
  // The dump names `disabled` only where it applies, so an element that can be used shows up as
  // <unset> in the check below.
  EXPECT_EQ(field(out.last("\"label\":\"example.com\""), "disabled"), "true");
  // The back button reaches above the view and stays usable.
  EXPECT_EQ(field(out.last("\"label\":\"Zurück\""), "disabled"), "<unset>");
  EXPECT_NE(out.lines.back().find("takes no activate now"), std::string::npos) << out.lines.back();
}

// The keyboard alone, from the start screen to a running session, to its end and on to the
// statistics, with the focus after every key.
TEST(Keyboard, FromTheStartScreenToASessionAndOnToTheStatistics) {
  struct Step {
    const char* keys;  // commands before the check
    const char* screen;
    const char* focus;  // label of the focused element
  };
  // Each step starts from where the one before left the app, so inserting or removing one shifts
  // all that follow. Four times Down takes the duration from 5 minutes to 1, which is why a wait
  // of 61000 ms sees the session end. Left takes the single gong to none. The run starts without
  // the returning user's store, so the start button leads through the page "Before you begin..."
  // first.
  const Step walk[] = {
      {"", "menu", "Lumivara"},         // the heading, where a screen reader begins
      {"key Tab", "menu", "Lumivara"},  // the first key only shows the ring
      {"key Tab", "menu", "Introduction & Info"},
      {"key Tab", "menu", "I want to meditate!"},
      {"key Shift+Tab", "menu", "Introduction & Info"},
      {"key Shift+Tab", "menu", "Options"},  // round to the last
      {"key Tab\nkey Tab", "menu", "I want to meditate!"},
      {"key Return", "zwischentext", "Before you begin..."},
      {"key Tab", "zwischentext", "Back"},  // the header's buttons come before its title
      {"key Tab", "zwischentext", "continue"},
      {"key Space", "meditation", "Simply being here"},  // the lesson's title
      {"key Tab", "meditation", "I meditate for"},
      {"key Down\nkey Down\nkey Down\nkey Down", "meditation", "I meditate for"},
      {"key Tab", "meditation", "Interval gongs"},
      {"key Left", "meditation", "Interval gongs"},
      {"key Tab", "meditation", "Start"},
      {"key Shift+Tab\nkey Shift+Tab\nkey Shift+Tab", "meditation", "Archive"},
      {"key Tab\nkey Tab\nkey Tab", "meditation", "Start"},
      {"key Return", "meditationstart", "Simply being here"},
      {"key Tab", "meditationstart", "Cancel"},
      {"key Tab", "meditationstart", "Brightness"},
      {"key Right", "meditationstart", "Brightness"},
      {"key Tab", "meditationstart", "Cancel"},
      {"wait 61000", "menu", "Lumivara"},
      {"key Shift+Tab", "menu", "Options"},
      {"key Return", "einstellungen", "Options"},
      {"key Tab\nkey Tab\nkey Tab\nkey Tab", "einstellungen", "Statistics"},
      {"key Return", "statistik", "Statistics"},
  };
  std::string script = "start\nwait 600\n";
  for (const Step& s : walk) script += std::string(s.keys) + "\nwait 700\nscreen\nfocus\n";
  script += "state\nshow\n";
  auto out = runScript(script, in("en_US"));
  ASSERT_EQ(out.status, 0) << out.lines.back();
  std::size_t i = 0;
  for (const Step& s : walk) {
    ASSERT_LT(i + 1, out.lines.size());
    EXPECT_EQ(out.lines[i], std::string("{\"screen\":\"") + s.screen + "\"}") << s.keys;
    EXPECT_EQ(unquoted(field(out.lines[i + 1], "label")), s.focus) << s.keys;
    i += 2;
  }
  // The ring shows once a focus key is used.
  EXPECT_EQ(field(out.lines[1], "ring"), "false");
  EXPECT_EQ(field(out.lines[3], "ring"), "true");
  EXPECT_EQ(field(out.lines[3], "role"), "\"heading\"");
  // After the loop `i` stands just past the last step's pair, on the line that `state` printed.
  const std::string state = out.lines[i];
  EXPECT_EQ(field(state, "medDauer"), "1");
  EXPECT_EQ(field(state, "gongAnzahl"), "0");
  EXPECT_EQ(field(state, "meinGamma"), "0.75");
  // The screen joins the number to its unit with a no-break space.
  EXPECT_FALSE(out.with("So far you have meditated with this app for 1\u00a0minutes.").empty());
}

TEST(Keyboard, ArrowsChooseInARadioGroupAndPageKeysScrollTheText) {
  auto store = returningStore();
  auto options = in("de_DE");
  options.store = store.path();
  auto out =
      runScript(std::string(kReturningUser) +
                    "enter sound\nwait 700\nkey Tab\nkey Tab\nfocus\nkey Down\nkey Down\nfocus\n"
                    "key Up\nfocus\naudio\n"
                    "set helpUeberschrift Titel\nset helpDatei wielange-de_DE.txt\n"
                    "enter helpscreens\nwait 200\nkey PageDown\nsemantics\nkey End\n"
                    "semantics\nkey Home\nsemantics\n",
                options);
  ASSERT_EQ(out.status, 0) << out.lines.back();
  // From the heading, Tab reaches the group at its selected choice; the arrows choose.
  EXPECT_EQ(field(out.lines[0], "label"), "\"Gong 1\"");
  // Two steps down from Gong 1, then one up to Gong 2 below. Moving the focus also makes the
  // choice, with no further key: the radio is checked at once and its sound is loaded.
  EXPECT_EQ(field(out.lines[1], "label"), "\"Gong 3\"");
  EXPECT_EQ(field(out.lines[1], "checked"), "true");
  EXPECT_EQ(field(out.lines[2], "label"), "\"Gong 2\"");
  EXPECT_FALSE(out.with("\"op\":\"load\",\"file\":\"gong3.mp3\"").empty());
  // The first paragraph's top: a page down moves it by the area less a line, End to the end,
  // Home back to the start.
  std::vector<float> firstTops;
  // Picks one value from each of the three dumps: the top of the first element at depth 1 after
  // the scroll area. The flag is cleared once that is found, so later paragraphs of the same dump
  // are passed over.
  bool seenScroll = false;
  for (const auto& l : out.lines) {
    if (field(l, "role") == "\"scroll\"") seenScroll = true;
    if (seenScroll && field(l, "depth") == "1") {
      firstTops.push_back(std::stof(field(l, "y")));
      seenScroll = false;
    }
  }
  ASSERT_EQ(firstTops.size(), 3u);
  // The area is 400 points high; a line of 16-point text is 20.
  EXPECT_FLOAT_EQ(firstTops[0], 90 - 380);
  // End goes further than one page, so the first paragraph lies higher than the -290 that a page
  // down gave.
  EXPECT_LT(firstTops[1], firstTops[0]);
  EXPECT_FLOAT_EQ(firstTops[2], 90);
}

TEST(Announcements, TheSessionSaysItsStartEveryGongAndItsEnd) {
  auto store = returningStore();
  auto options = in("en_US");
  options.store = store.path();
  // Three minutes with two gongs put them at 60 and 120 seconds. The second session is cancelled
  // after about 61 seconds, so it has one gong and one full minute. The totals follow from the
  // seeded 12 minutes: 12 + 3 = 15, then 15 + 1 = 16.
  auto out = runScript(std::string(kReturningUser) +
                           "enter meditation\nwait 200\nact set=3 I meditate for\n"
                           "act set=2 Interval gongs\nact activate Start\nwait 400\nannounced\n"
                           "wait 180000\nannounced\n"
                           "enter meditation\nwait 200\nact activate Start\nwait 400\n"
                           "wait 61000\nact activate Cancel\nwait 400\nannounced\n",
                       options);
  ASSERT_EQ(out.status, 0) << out.lines.back();
  // The whole list is compared, so an extra or repeated announcement fails as well as a missing
  // one. Each `announced` prints only what was said since the one before.
  EXPECT_EQ(out.lines, (std::vector<std::string>{
                           "{\"announce\":\"The meditation begins: 3 minutes\"}",
                           "{\"announce\":\"Gong 1 of 2\"}",
                           "{\"announce\":\"Gong 2 of 2\"}",
                           "{\"announce\":\"The meditation has ended. 3 minutes added, 15 "
                           "minutes in total.\"}",
                           "{\"announce\":\"The meditation begins: 3 minutes\"}",
                           "{\"announce\":\"Gong 1 of 2\"}",
                           "{\"announce\":\"The meditation has ended. 1 minute added, 16 "
                           "minutes in total.\"}",
                       }));
}

TEST(Announcements, TheIntroductionSaysItsStartAndItsHandOver) {
  auto store = returningStore();
  auto options = in("de_DE");
  options.store = store.path();
  auto out = runScript(std::string(kReturningUser) +
                           "enter meditation\nwait 200\nact activate Starten\nwait 400\nscreen\n"
                           "wait 600000\nannounced\n",
                       options);
  ASSERT_EQ(out.status, 0) << out.lines.back();
  // The ten minutes of waiting run on into the meditation, so more announcements may follow; only
  // the hand-over is compared.
  ASSERT_GE(out.lines.size(), 4u);
  EXPECT_EQ(out.lines[0], "{\"screen\":\"einleitungstart\"}");
  EXPECT_EQ(out.lines[1], "{\"announce\":\"Die gesprochene Einleitung beginnt\"}");
  EXPECT_EQ(out.lines[2], "{\"announce\":\"Die Einleitung ist zu Ende, die Meditation beginnt\"}");
  EXPECT_EQ(out.lines[3], "{\"announce\":\"Die Meditation beginnt: 5 Minuten\"}");
}

TEST(Announcements, NumbersComeWithTheWordsThatAgreeWithThem) {
  struct Case {
    const char* key;
    const char* language;
    std::vector<std::string> numbers;
    const char* said;
  };
  // Each noun follows the number beside it and not the first one in the sentence: 1 minuto but 21
  // minutos, 11 Minuten but 1 Minute. A remaining time is passed in already worded, such as "0
  // Sekunden".
  const Case cases[] = {
      {"ring-minuten",
       "de_DE",
       {"1", "1", "0 Sekunden"},
       "1 von 1 Minute vergangen, noch 0 Sekunden"},
      {"ring-minuten",
       "es_ES",
       {"0", "10", "10 minutos"},
       "0 de 10 minutos transcurridos, quedan 10 minutos"},
      {"ring-gongs", "en_US", {"2", "3"}, "2 of 3 interval gongs"},
      {"ansage-ende",
       "es_ES",
       {"1", "21"},
       "La meditación ha terminado. 1 minuto más, 21 minutos en total."},
      {"ansage-ende",
       "de_DE",
       {"11", "1"},
       "Die Meditation ist zu Ende. 11 Minuten dazu, insgesamt 1 Minute."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lv::app::translateWith(c.key, c.language, c.numbers), c.said) << c.key;
}

TEST(Semantics, TheRingsSayTheTimeGoneAndTheTimeToCome) {
  auto store = returningStore();
  auto options = in("de_DE");
  options.store = store.path();
  // Five minutes with two gongs, at 100 and 200 seconds; looked at after 130.5 and 250 seconds.
  auto out =
      runScript(std::string(kReturningUser) +
                    "enter meditation\nwait 200\nact set=2 Achtsamkeits-Gongs\n"
                    "enter meditationstart\nwait 130500\nsemantics\nwait 119500\nsemantics\n",
                options);
  ASSERT_EQ(out.status, 0) << out.lines.back();
  // Minutes gone are rounded down and the time to come is rounded up. After 130.5 seconds, 2
  // minutes are gone, 169.5 seconds remain and are given as 2 minutes 50, and the gong at 200
  // seconds is 69.5 away, given as 1 minute 10.
  EXPECT_EQ(out.with("\"label\":\"2 von 5 Minuten vergangen, noch 2 Minuten 50 Sekunden\"").size(),
            1u);
  EXPECT_EQ(
      out.with("\"label\":\"1 von 2 Achtsamkeits-Gongs, der nächste in 1 Minute 10 Sekunden\"")
          .size(),
      1u);
  EXPECT_EQ(out.with("\"label\":\"4 von 5 Minuten vergangen, noch 50 Sekunden\"").size(), 1u);
  // With the last gong sounded there is no next one, and that part of the label drops out.
  EXPECT_EQ(out.with("\"label\":\"2 von 2 Achtsamkeits-Gongs\"").size(), 1u);
  // The time is in milliseconds. A single one already counts as a full second, and only 0 gives
  // zero seconds.
  EXPECT_EQ(lv::app::timeInWords(60000, "en_US"), "1 minute");
  EXPECT_EQ(lv::app::timeInWords(1, "es_ES"), "1 segundo");
  EXPECT_EQ(lv::app::timeInWords(0, "de_DE"), "0 Sekunden");
}

TEST(Announcements, ANoticeOnTheStartScreenIsSaidOnceWhenItFirstShows) {
  lvtest::TempStore db;
  {
    // The inner block closes the stream, so the damaged content is in the file before the app
    // opens it.
    std::ofstream f(db.path(), std::ios::binary);
    f << "not a settings file" << std::string(4096, 'x');
  }
  auto options = in("en_US");
  options.store = db.path();
  // The output to stderr is held back during the run and then dropped; the test judges only what
  // the user is told.
  testing::internal::CaptureStderr();
  auto out = runScript(
      "start\nwait 10\nannounced\ntap Options\nwait 300\nback\nwait 300\nscreen\nannounced\n",
      options);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(out.status, 0) << out.lines.back();
  // The second `announced` has to print nothing: returning to the start screen must not say the
  // notice again. That leaves the first announcement and the screen's name.
  ASSERT_EQ(out.lines.size(), 2u);
  EXPECT_NE(out.lines[0].find("{\"announce\":\"The file with your settings was damaged"),
            std::string::npos)
      << out.lines[0];
  EXPECT_EQ(out.lines[1], "{\"screen\":\"menu\"}");
}

// The add-session screen with the keyboard alone: each row changed where the focus is, the
// focus staying on that row, then the session added.
TEST(Keyboard, TheAddSessionScreenRowByRowThenAdded) {
  // Every focus, screen, announced, journal and store command prints one line here, and the checks
  // go by that order. The first Tab only shows the ring, so three Shift+Tab go backwards from the
  // heading to Add. Up moves the time by a quarter of an hour, 07:45 to 08:15 in two, and the
  // length by a minute, 5 to 8 in three.
  auto out = runScript(
      "start\nwait 10\nenter journal\nwait 300\n"
      "key Tab\nkey Shift+Tab\nkey Shift+Tab\nkey Shift+Tab\nfocus\nkey Return\nwait 300\nscreen\n"
      "key Tab\nfocus\nkey Down\nfocus\n"         // from the heading to the date: the day before
      "key Tab\nkey Up\nkey Up\nfocus\n"          // half an hour later
      "key Tab\nkey Up\nkey Up\nkey Up\nfocus\n"  // three minutes more
      "key Tab\nkey Space\nfocus\n"               // to the total too
      "key Tab\nfocus\nkey Return\nwait 300\nscreen\nannounced\njournal\nstore\n",
      in("en_US"));
  ASSERT_EQ(out.status, 0) << out.lines.back();
  ASSERT_EQ(out.lines.size(), 12u);
  auto focused = [&](std::size_t i) { return unquoted(field(out.lines[i], "label")); };
  EXPECT_EQ(focused(0), "Add");
  EXPECT_EQ(out.lines[1], "{\"screen\":\"journalnachtrag\"}");
  EXPECT_EQ(focused(2), "Date");
  EXPECT_EQ(field(out.lines[2], "value"), "\"Mar 5, 2026\"");
  EXPECT_EQ(focused(3), "Date");
  EXPECT_EQ(field(out.lines[3], "value"), "\"Mar 4, 2026\"");
  EXPECT_EQ(focused(4), "Time");
  EXPECT_EQ(field(out.lines[4], "value"), "\"08:15\"");
  EXPECT_EQ(focused(5), "Length");
  EXPECT_EQ(field(out.lines[5], "value"), "\"8 min\"");
  EXPECT_EQ(focused(6), "Add to the total too");
  EXPECT_EQ(field(out.lines[6], "checked"), "true");
  EXPECT_EQ(focused(7), "Add to journal");
  EXPECT_EQ(out.lines[8], "{\"screen\":\"journal\"}");
  EXPECT_EQ(out.lines[9], "{\"announce\":\"The session is in the journal.\"}");
  EXPECT_EQ(field(out.lines[10], "session"), "\"2026-03-04T08:15:00+01:00\"");
  // The box for the total was ticked, so the entry is credited with its 8 minutes, and the total,
  // starting from nothing, is 8 as well.
  EXPECT_EQ(field(out.lines[10], "credited"), "8");
  EXPECT_EQ(field(out.lines[11], "gesamtMinuten"), "8");
}

// The journal to a listener: its arrows and days named, its results said, and the focus kept
// on a button when the screen builds its content anew.
TEST(Journal, NamesItsArrowsAndDaysSaysItsResultsAndKeepsTheFocus) {
  const char* const days[] = {"5. März, 5 Minuten", "March 5, 5 minutes", "5 de marzo, 5 minutos"};
  const char* const languages[] = {"de_DE", "en_US", "es_ES"};
  for (int l = 0; l < 3; ++l) {
    // The controls are addressed by # and their id instead of their label, so one script serves
    // all three languages.
    auto out = runScript(
        "start\nwait 10\nenter journalnachtrag\nwait 300\nact set=5 #dauer\n"
        "act activate #zurGesamtzeit\nact activate #hinzufuegen\nwait 300\nsemantics\n",
        in(languages[l]));
    ASSERT_EQ(out.status, 0) << out.lines.back();
    EXPECT_EQ(out.with(std::string("\"label\":\"") + days[l] + "\"").size(), 1u) << languages[l];
    if (l == 0) {
      EXPECT_EQ(out.with("\"label\":\"Vorheriger Monat\"").size(), 1u);
      EXPECT_EQ(out.with("\"label\":\"Nächster Monat\"").size(), 1u);
      EXPECT_EQ(out.with("\"label\":\"4. März\"").size(), 1u);
      EXPECT_TRUE(out.with("\"label\":\"5'\"").empty());  // said with its day
    }
  }
  auto out = runScript(
      "start\nwait 10\nenter journalnachtrag\nwait 300\nact activate #hinzufuegen\nwait 300\n"
      "announced\nkey Tab\nkey Shift+Tab\nkey Shift+Tab\nkey Shift+Tab\nkey Shift+Tab\nkey "
      "Shift+Tab\nfocus\n"
      "key Return\nfocus\nannounced\nkey Tab\nfocus\n"
      "act activate Do 5. · 07:45 · 5 Min. (nachgetragen)\nannounced\n"
      "act activate Nur aus dem Journal\nannounced\njournal\n",
      in("de_DE"));
  ASSERT_EQ(out.status, 0) << out.lines.back();
  // The journal is empty again: `journal` prints nothing.
  ASSERT_EQ(out.lines.size(), 7u);
  EXPECT_EQ(unquoted(field(out.lines[1], "label")), "Exportieren");
  // Export builds the screen anew: the focus is on the new Export button, which says what it did.
  EXPECT_EQ(unquoted(field(out.lines[2], "label")), "Exportieren");
  EXPECT_NE(out.lines[3].find("{\"announce\":\"Gespeichert: "), std::string::npos) << out.lines[3];
  EXPECT_EQ(unquoted(field(out.lines[4], "label")), "Importieren");
  EXPECT_EQ(out.lines[5],
            "{\"announce\":\"Diese Sitzung löschen: nur aus dem Journal oder auch von der "
            "Gesamtzeit?\"}");
  EXPECT_EQ(out.lines[6], "{\"announce\":\"Die Sitzung ist gelöscht.\"}");
}

TEST(ReducedMotion, SlidesBecomeCrossFadesOfTheSameLength) {
  // Both runs are read at the same moments, which shows that the two kinds of transition take
  // equally long. After 50 ms the slide has the bar at x 160, fully opaque, while the fade has it
  // in its final place at half opacity. Another 100 ms later both have arrived.
  for (bool reduced : {false, true}) {
    auto out = runScript(std::string("start\n") + (reduced ? "motion reduced\n" : "") +
                         "wait 10\ntap Optionen\nwait 50\nshow\nwait 100\nscreen\n");
    ASSERT_EQ(out.status, 0) << out.lines.back();
    // Half-way through the move: the options' header bar.
    auto bar = out.with("\"kind\":\"rect\"");
    ASSERT_FALSE(bar.empty());
    EXPECT_EQ(field(bar.front(), "x"), reduced ? "0" : "160");
    EXPECT_EQ(field(bar.front(), "alpha"), reduced ? "0.5" : "1");
    EXPECT_EQ(out.lines.back(), "{\"screen\":\"einstellungen\"}");
  }
}

}  // namespace
