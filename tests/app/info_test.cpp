// The help menu, the author page, the more-apps page and the books page, driven as a user
// drives them; the books page also on a small fixture of books data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "app/core/addresses.h"
#include "app/core/content.h"
#include "app/core/translations.h"
#include "app/info/buecher.h"
#include "app/screens.h"
#include "scenario_support.h"

namespace {

using lvtest::field;
using lvtest::Output;

// The start screen's first entry, in the run's language.
std::string toHelp(const std::string& locale = "de_DE") {
  return "start\ntap " + lv::app::translate("Einführung", locale) + "\nwait 150\n";
}

Output run(const std::string& script, const std::string& locale = "de_DE",
           const std::string& platform = "Android", const lv::app::Buecher* books = nullptr) {
  auto o = lvtest::defaultOptions();
  o.locale = locale;
  o.platform = platform;
  o.buecher = books;
  auto out = lvtest::runScript(script, o);
  EXPECT_EQ(out.status, 0) << (out.lines.empty() ? "" : out.lines.back());
  return out;
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// The rect buttons of a `show` with a label, as "label@y".
std::vector<std::string> labelledButtons(const Output& out) {
  std::vector<std::string> v;
  for (const auto& l : out.with("\"kind\":\"button\"")) {
    std::string label = field(l, "text");
    if (label != "\"\"" && label != "\"<\"") v.push_back(label + "@" + field(l, "y"));
  }
  return v;
}

// ---------------------------------------------------------------------------- help menu

// The lines printed before and after the first "screen" line.
std::pair<Output, Output> splitAtScreen(const Output& out) {
  auto sep = std::find_if(out.lines.begin(), out.lines.end(),
                          [](const std::string& l) { return l.rfind("{\"screen\"", 0) == 0; });
  Output before{0, {out.lines.begin(), sep}};
  Output after{0, {sep == out.lines.end() ? sep : sep + 1, out.lines.end()}};
  return {before, after};
}

struct MenuCase {
  const char* locale;
  const char* title;
  std::vector<std::string> entries;
};

TEST(Help, EntriesStandInTheirFixedRows) {
  const MenuCase cases[] = {
      {"de_DE",
       "Einführung & Info",
       {"\"Was ist Meditation?\"@75", "\"Wie meditiere ich?\"@120", "\"Wie lange? Wie oft?\"@165",
        "\"Bedienung dieser App\"@210", "\"Über den Autor\"@255", "\"Weitere Apps\"@300",
        "\"Meine Bücher\"@345"}},
      {"en_US",
       "Introduction & Info",
       {"\"What is Meditation?\"@75", "\"How to Meditate\"@120", "\"How Long? How Often?\"@165",
        "\"How to Use this App\"@210", "\"About the Author\"@255"}},
      {"es_ES",
       "Introducción & Info",
       {"\"¿Qué es la meditación?\"@75", "\"¿Cómo medito?\"@120", "\"¿Por cuánto tiempo?\"@165",
        "\"Cómo usar esta aplicación\"@210", "\"Sobre el Autor\"@255"}},
  };
  for (const auto& c : cases) {
    // The list appears when the slide has ended. Outside German a touch on rows 6 and 7
    // finds nothing there.
    auto out =
        run("start\ntap " + lv::app::translate("Einführung", c.locale) +
                "\nshow\nscreen\nwait 150\nshow\ntap 160 321\ntap 160 366\nwait 150\nscreen\n",
            c.locale);
    auto [during, after] = splitAtScreen(out);
    EXPECT_FALSE(during.with("\"text\":" + quoted(c.title)).empty()) << c.locale;
    EXPECT_TRUE(labelledButtons(during).empty()) << c.locale;
    EXPECT_EQ(labelledButtons(after), c.entries) << c.locale;
    for (const auto& l : after.with("\"kind\":\"button\"")) {
      if (field(l, "text") == "\"<\"") continue;
      EXPECT_EQ(field(l, "x"), "0");
      EXPECT_EQ(field(l, "w"), "320");
      EXPECT_EQ(field(l, "h"), "43");
    }
    EXPECT_EQ(out.lines.back(), c.locale == std::string("de_DE") ? "{\"screen\":\"weitereapps\"}"
                                                                 : "{\"screen\":\"help\"}")
        << c.locale;
  }
}

TEST(Help, AnEntryActsWhenTheFingerIsLifted) {
  auto out =
      run(toHelp() + "down Was ist Meditation?\nstate\nscreen\nup Was ist Meditation?\nscreen\n");
  EXPECT_EQ(field(out.with("\"state\"")[0], "helpDatei"), "<unset>");
  EXPECT_EQ(out.with("\"screen\""),
            (std::vector<std::string>{"{\"screen\":\"help\"}", "{\"screen\":\"helpscreens\"}"}));
}

struct HandOverCase {
  const char* locale;
  const char* entry;
  const char* screen;
  const char* helpUeberschrift;
  const char* helpDatei;
};

TEST(Help, EntriesHandTheirTitleAndFileToThePage) {
  const HandOverCase cases[] = {
      {"es_ES", "¿Por cuánto tiempo?", "helpscreens", "¿Por cuánto tiempo?", "wielange-es_ES.txt"},
      {"en_US", "About the Author", "autor", "About the Author", "autor-en_US.txt"},
      {"de_DE", "Bedienung dieser App", "helpscreens", "Bedienung dieser App",
       "anleitung-de_DE.txt"},
      {"de_DE", "Wie meditiere ich?", "helpscreens", "Wie meditiere ich?",
       "wiemeditiereich-de_DE.txt"},
  };
  for (const auto& c : cases) {
    auto out =
        run(toHelp(c.locale) + "tap " + c.entry + "\nwait 150\nscreen\nstate\nshow\n", c.locale);
    auto state = out.last("\"state\"");
    EXPECT_EQ(field(state, "helpUeberschrift"), quoted(c.helpUeberschrift)) << c.entry;
    EXPECT_EQ(field(state, "helpDatei"), quoted(c.helpDatei)) << c.entry;
    EXPECT_EQ(out.last("\"screen\""), "{\"screen\":" + quoted(c.screen) + "}") << c.entry;
    EXPECT_FALSE(out.with("\"text\":" + quoted(c.helpUeberschrift)).empty()) << c.entry;
  }
}

TEST(Help, GermanOnlyEntriesLeaveTheHandOverAlone) {
  // Untouched before any page was opened, and as the last page left them afterwards.
  auto out = run(toHelp() +
                 "tap Weitere Apps\nwait 150\nscreen\nstate\nback\n"
                 "tap Wie lange? Wie oft?\nwait 150\nback\n"
                 "tap Meine Bücher\nwait 150\nscreen\nstate\nback\n"
                 "tap Weitere Apps\nwait 150\nstate\n");
  auto screens = out.with("\"screen\"");
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[0], "{\"screen\":\"weitereapps\"}");
  EXPECT_EQ(screens[1], "{\"screen\":\"multitext\"}");
  auto states = out.with("\"state\"");
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(field(states[0], "helpUeberschrift"), "<unset>");
  EXPECT_EQ(field(states[0], "helpDatei"), "<unset>");
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(field(states[i], "helpUeberschrift"), "\"Wie lange? Wie oft?\"");
    EXPECT_EQ(field(states[i], "helpDatei"), "\"wielange-de_DE.txt\"");
  }
}

TEST(Help, BackButtonAndBackKeyLeadToTheStartScreen) {
  auto out = run(toHelp() + "tap <\nwait 150\nscreen\n" + "tap Einführung & Info\n" +
                 "wait 150\nback\nscreen\n");
  auto screens = out.with("\"screen\"");
  EXPECT_EQ(screens, (std::vector<std::string>{"{\"screen\":\"menu\"}", "{\"screen\":\"menu\"}"}));
}

// ------------------------------------------------------------------------- author page

// "Über den Autor" in the run's language as well.
std::string toAutor(const std::string& locale = "de_DE") {
  return toHelp(locale) + "tap " + lv::app::translate("Über den Autor", locale) + "\nwait 150\n";
}

struct LinkCase {
  const char* name;
  const char* link;  // the button's label
  const char* url;
  const char* leave;  // "<" by its visible upper half, or the back key
};

std::ostream& operator<<(std::ostream& o, const LinkCase& c) { return o << c.name; }

class AutorLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(AutorLinks, OpenAWebViewThatGoesBeforeTheSwitchBack) {
  const LinkCase& c = GetParam();
  auto out = run(toAutor() + "platform\ntap " + c.link + "\nplatform\nshow\n" +
                 // A touch on the web view does not reach the buttons under it.
                 "tap example.com\ntap example.org  >\nplatform\n" + c.leave +
                 "\nplatform\nscreen\nwait 150\nscreen\nshow\n" + "tap Über den Autor\nwait 150\n" +
                 "show\nplatform\n");
  auto platform = out.with("\"op\"");
  ASSERT_EQ(platform.size(), 2u);
  EXPECT_EQ(platform[0], std::string("{\"op\":\"webview\",\"url\":\"") + c.url +
                             "\",\"x\":0,\"y\":60,\"w\":320,\"h\":420}");
  // Removed at once, while the slide back has only just begun.
  EXPECT_EQ(platform[1], "{\"op\":\"removewebview\"}");
  auto removal = std::find(out.lines.begin(), out.lines.end(), platform[1]);
  ASSERT_NE(removal, out.lines.end());
  EXPECT_EQ(*(removal + 1), "{\"screen\":\"help\"}");
  auto views = out.with("\"kind\":\"webview\"");
  ASSERT_EQ(views.size(), 1u);  // only while the page showed it
  EXPECT_EQ(field(views[0], "url"), quoted(c.url));
  EXPECT_EQ(out.with("\"screen\":\"help\"").size(), 2u);
}

const LinkCase linkCases[] = {
    {"MakerSiteLeftByHeaderBack", "example.org  >", "https://example.org/lumivara/", "tap 25 15"},
    {"AuthorSiteLeftByBackKey", "example.com", "https://example.com/jonas-lindquart/", "back"},
    {"MakerSiteLeftByBackKey", "example.org  >", "https://example.org/lumivara/", "back"},
};

INSTANTIATE_TEST_SUITE_P(Autor, AutorLinks, ::testing::ValuesIn(linkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Autor, PageShowsPortraitLinksAndTheTextBelowThem) {
  auto out = run(toAutor("es_ES") + "show\n", "es_ES");
  auto portrait = out.last("\"image\":\"morvenlay.jpg\"");
  EXPECT_EQ(field(portrait, "x"), "10");
  EXPECT_EQ(field(portrait, "y"), "100");
  EXPECT_EQ(labelledButtons(out),
            (std::vector<std::string>{"\"example.org  >\"@170", "\"example.com\"@210"}));
  EXPECT_FALSE(out.with("\"text\":\"Sobre el Autor\"").empty());
  // The Spanish author text, one block per line from 10 points into the area at 250.
  std::ifstream in(std::string(LUMIVARA_RESOURCE_DIR) + "/autor-es_ES.txt");
  std::string first;
  std::getline(in, first);
  auto block = out.last("\"x\":10,\"y\":260");
  EXPECT_NE(block.find("\"text\":\"" + first + "\""), std::string::npos) << block;
  auto scroll = out.last("\"kind\":\"scroll\"");
  EXPECT_EQ(field(scroll, "y"), "250");
  EXPECT_EQ(field(scroll, "h"), "230");  // to the bottom of the screen
}

// ---------------------------------------------------------------------- more-apps page

TEST(Weitereapps, RowsByPlatform) {
  const std::pair<const char*, std::size_t> cases[] = {
      {"Android", 7}, {"Windows", 7}, {"iOS", 6}, {"macOS", 6}};
  for (const auto& [platform, rows] : cases) {
    auto out =
        run(toHelp() + "tap Weitere Apps\nshow\nscreen\nwait 150\nshow\n", "de_DE", platform);
    // Empty during the slide.
    EXPECT_TRUE(splitAtScreen(out).first.lines.empty()) << platform;
    std::size_t icons = 0, areas = 0;
    for (const auto& l : out.with("\"kind\":\"image\""))
      if (l.find("\"image\":\"app") != std::string::npos) ++icons;
    for (const auto& l : out.with("\"kind\":\"button\",\"text\":\"\"")) {
      EXPECT_EQ(field(l, "w"), "120");
      EXPECT_EQ(field(l, "h"), "130");
      ++areas;
    }
    EXPECT_EQ(icons, rows) << platform;
    EXPECT_EQ(areas, rows) << platform;
    EXPECT_EQ(out.with("\"text\":" + quoted(lv::app::content::apps[6])).size(), rows == 7 ? 1u : 0u)
        << platform;
  }
}

TEST(Weitereapps, RowsAre160PointsApart) {
  auto out = run(toHelp() + "tap Weitere Apps\nwait 150\nshow\n");
  std::vector<std::string> tops;
  for (const auto& l : out.with("\"kind\":\"button\",\"text\":\"\"")) tops.push_back(field(l, "y"));
  EXPECT_EQ(tops, (std::vector<std::string>{"80", "240", "400", "560", "720", "880", "1040"}));
}

struct StoreTouch {
  const char* name;
  const char* script;
  const char* package;  // "" when nothing opens
};

TEST(Weitereapps, OnlyTheTitleStartAndIconOpenTheStorePage) {
  // Row 1 from 80 (title 80..102.5, icon from 107.5, description from x 125), row 2 from 240.
  const StoreTouch cases[] = {
      {"Icon", "tap app1.png\n", "org.example.abendruh"},
      {"TitleStart", "tap 20 90\n", "org.example.abendruh"},
      {"SecondRowIcon", "tap app2.png\n", "org.example.atempause"},
      {"Description", "tap 200 130\n", ""},
      {"TitleEnd", "tap 150 90\n", ""},
      {"LiftedOutside", "down 60 150\nup 200 150\n", ""},
  };
  for (const auto& c : cases) {
    auto out = run(toHelp() + "tap Weitere Apps\nwait 150\nplatform\n" + c.script + "platform\n");
    auto requests = out.with("\"op\":\"storepage\"");
    if (*c.package) {
      ASSERT_EQ(requests.size(), 1u) << c.name;
      EXPECT_EQ(requests[0], std::string("{\"op\":\"storepage\",\"androidPackageName\":\"") +
                                 c.package + "\",\"supportedAndroidStores\":\"google\"," +
                                 "\"opens\":\"https://play.google.com/store/apps/details?id=" +
                                 c.package + "\"}")
          << c.name;
    } else {
      EXPECT_TRUE(requests.empty()) << c.name;
    }
  }
}

TEST(Weitereapps, ApplePlatformsAlsoNameTheAppsStoreIdentifier) {
  auto out = run(toHelp() + "tap Weitere Apps\nwait 150\ntap app2.png\nplatform\n", "de_DE", "iOS");
  auto request = out.last("\"op\":\"storepage\"");
  EXPECT_EQ(field(request, "androidPackageName"), "\"org.example.atempause\"");
  EXPECT_EQ(field(request, "appleAppId"), quoted(lv::app::content::appsAppleID[1]));
}

// -------------------------------------------------------------------------- books page

// Kinds and links the shipped books do not use: a subheading, an element of an unknown kind,
// a link of an unknown kind, an in-app link, and buttons that are not the first elements.
lv::app::Buecher fixtureBooks() {
  lv::app::Buecher b;
  b.element = {"text", "sub", "video", "text", "button", "button", "button"};
  b.inhalt = {"Erster Text", "Zwischentitel", "nicht gezeigt", "Zweiter Text",
              "Eins",        "Zwei",          "Drei"};
  b.button = {{"mail", "https://example.org/eins"},
              {"weblink", "https://example.org/zwei"},
              {"applink", "weitereapps"}};
  return b;
}

constexpr const char* kToBooks =
    "start\ntap Einführung & Info\nwait 150\ntap Meine Bücher\n"
    "wait 150\n";

// The elements laid out in the books page's scroll area (from 60 down), as "text@top+height".
std::vector<std::string> pageElements(const Output& out) {
  std::vector<std::string> v;
  auto l = std::find_if(out.lines.begin(), out.lines.end(), [](const std::string& line) {
    return line.find("\"kind\":\"scroll\"") != std::string::npos;
  });
  if (l == out.lines.end()) return v;
  for (++l; l != out.lines.end(); ++l) {
    std::string what =
        l->find("\"kind\":\"image\"") != std::string::npos ? field(*l, "image") : field(*l, "text");
    v.push_back(what + "@" + field(*l, "y") + "+" + field(*l, "h"));
  }
  return v;
}

TEST(Multitext, LaysTheDataOutKindByKind) {
  auto books = fixtureBooks();
  // Laid out again from the top on a second visit.
  auto out = run(std::string(kToBooks) + "show\nscreen\ntap <\nwait 150\ntap Meine Bücher\n" +
                     "wait 150\nshow\n",
                 "de_DE", "Android", &books);
  auto [first, second] = splitAtScreen(out);
  auto elements = pageElements(first);
  EXPECT_EQ(pageElements(second), elements);
  // Texts are 22.5 high at 18 points, the subheading 27.5 at 22. The first text starts at
  // randoben (10, so 70 on the screen); a text follows 10 below the element before it, a sub
  // 30 below; "video" makes nothing and shifts nothing; a button begins 20 below the element
  // before it and the next element 30 below the button.
  EXPECT_EQ(elements,
            (std::vector<std::string>{"\"Erster Text\"@70+22.5", "\"Zwischentitel\"@122.5+27.5",
                                      "\"Zweiter Text\"@160+22.5", "\"Eins\"@212.5+40",
                                      "\"Zwei\"@302.5+40", "\"Drei\"@392.5+40"}));
  EXPECT_TRUE(out.with("nicht gezeigt").empty());
  for (const auto& l : out.with("\"kind\":\"button\",\"text\":\"Zwei\"")) {
    EXPECT_EQ(field(l, "x"), "10");
    EXPECT_EQ(field(l, "w"), "305");
  }
}

struct BookButtonCase {
  const char* name;
  const char* script;
  const char* webview;  // url, or "" for none
  const char* screen;
};

TEST(Multitext, TheKthButtonFollowsTheKthLink) {
  auto books = fixtureBooks();
  const BookButtonCase cases[] = {
      {"UnknownLinkKindDoesNothing", "tap Eins\nwait 150\n", "", "multitext"},
      {"SecondButtonOpensTheSecondLink", "tap Zwei\nwait 150\n", "https://example.org/zwei",
       "multitext"},
      {"AppLinkGoesToItsScreen", "tap Drei\nwait 150\n", "", "weitereapps"},
      {"LiftedOutsideDoesNothing", "down Zwei\nup 160 270\nwait 150\n", "", "multitext"},
      // A second visit lays the page out again with the buttons numbered from 1.
      {"SecondVisitKeepsTheNumbers", "tap <\nwait 150\ntap Meine Bücher\nwait 150\ntap Zwei\n",
       "https://example.org/zwei", "multitext"},
      {"SecondVisitAppLink", "back\ntap Meine Bücher\nwait 150\ntap Drei\nwait 150\n", "",
       "weitereapps"},
  };
  for (const auto& c : cases) {
    auto out = run(std::string(kToBooks) + "platform\n" + c.script + "platform\nscreen\n", "de_DE",
                   "Android", &books);
    auto views = out.with("\"op\":\"webview\"");
    if (*c.webview) {
      ASSERT_EQ(views.size(), 1u) << c.name;
      // Under the title bar, to the bottom of the screen.
      EXPECT_EQ(views[0], std::string("{\"op\":\"webview\",\"url\":\"") + c.webview +
                              "\",\"x\":0,\"y\":60,\"w\":320,\"h\":420}")
          << c.name;
    } else {
      EXPECT_TRUE(views.empty()) << c.name;
    }
    EXPECT_EQ(out.lines.back(), "{\"screen\":" + quoted(c.screen) + "}") << c.name;
  }
}

TEST(Multitext, AppLinkSlidesToItsScreen) {
  auto books = fixtureBooks();
  // The more-apps page is empty until its 100-ms slide has ended.
  auto out = run(std::string(kToBooks) + "tap Drei\nwait 90\nshow\nscreen\nwait 20\nshow\n",
                 "de_DE", "Android", &books);
  auto [during, after] = splitAtScreen(out);
  EXPECT_TRUE(during.lines.empty());
  EXPECT_EQ(out.last("\"screen\""), "{\"screen\":\"weitereapps\"}");
  EXPECT_FALSE(after.with("\"text\":\"Weitere Apps\"").empty());
}

TEST(Multitext, WebViewStaysUntilThePageIsLeft) {
  auto books = fixtureBooks();
  auto out = run(std::string(kToBooks) +
                     "tap Zwei\n"
                     // The view covers the list: a touch on it reaches no button.
                     "tap Drei\nscreen\nshow\nplatform\ntap <\nplatform\nwait 150\nshow\n",
                 "de_DE", "Android", &books);
  EXPECT_EQ(out.last("\"screen\""), "{\"screen\":\"multitext\"}");
  auto platform = out.with("\"op\"");
  ASSERT_EQ(platform.size(), 2u);
  EXPECT_EQ(field(platform[0], "op"), "\"webview\"");
  EXPECT_EQ(platform[1], "{\"op\":\"removewebview\"}");
  EXPECT_EQ(out.with("\"kind\":\"webview\"").size(), 1u);
}

TEST(Multitext, ShippedBooksAreLaidOutAndTheirButtonsOpenTheirShops) {
  // Drag the list up 300 points at a time until the third button (element 9) is on the screen.
  std::string drags;
  for (int i = 0; i < 8; ++i) drags += "down 160 400\nmove 160 250\nmove 160 100\nup 160 100\n";
  auto out = run(std::string(kToBooks) + "show\n" + drags + "tap Im Online-Shop ansehen#3\n" +
                 "platform\n");
  std::vector<std::string> covers, buttons;
  for (const auto& l : out.with("\"image\":\"buch")) covers.push_back(field(l, "image"));
  EXPECT_EQ(covers, (std::vector<std::string>{"\"buch1.jpg\"", "\"buch2.jpg\"", "\"buch3.jpg\"",
                                              "\"buch4.jpg\""}));
  EXPECT_EQ(out.with("\"kind\":\"button\",\"text\":\"Im Online-Shop ansehen\"").size(), 4u);
  // The first cover at randoben, 5 points from the left.
  auto first = out.with("\"image\":\"buch1.jpg\"")[0];
  EXPECT_EQ(field(first, "x"), "5");
  EXPECT_EQ(field(first, "y"), "70");
  auto views = out.with("\"op\":\"webview\"");
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(field(views[0], "url"), quoted(lv::app::addresses::bookShops[2]));
}

TEST(Buecher, FourBooksOfCoverBlurbAndShopButton) {
  const auto& b = lv::app::buecher();
  ASSERT_EQ(b.element.size(), 12u);
  ASSERT_EQ(b.inhalt.size(), 12u);
  ASSERT_EQ(b.button.size(), 4u);
  for (std::size_t book = 0; book < 4; ++book) {
    const std::size_t i = 3 * book;
    EXPECT_EQ(b.element[i], "bild");
    EXPECT_EQ(b.element[i + 1], "text");
    EXPECT_EQ(b.element[i + 2], "button");
    EXPECT_TRUE(std::filesystem::exists(std::string(LUMIVARA_RESOURCE_DIR) + "/" + b.inhalt[i]))
        << b.inhalt[i];
    // Three or four paragraphs, each separated by one empty line.
    const std::string& blurb = b.inhalt[i + 1];
    std::size_t breaks = 0;
    for (std::size_t p = blurb.find("\n\n"); p != std::string::npos; p = blurb.find("\n\n", p + 2))
      ++breaks;
    EXPECT_TRUE(breaks == 2 || breaks == 3) << "book " << book + 1;
    EXPECT_EQ(blurb.find("\n\n\n"), std::string::npos);
    EXPECT_EQ(b.button[book].kind, "weblink");
  }
}

// -------------------------------------------------------------------------- addresses

// Every address and package name is fictional, on the reserved example domains, https only.
TEST(Addresses, AllFictionalAndHttps) {
  namespace a = lv::app::addresses;
  std::regex site(R"(https://([a-z0-9-]+\.)*example\.(org|com)(/[A-Za-z0-9/_.-]*)?)");
  std::vector<std::string> urls = {a::makerSite.url, a::authorSite.url};
  urls.insert(urls.end(), a::bookShops.begin(), a::bookShops.end());
  for (const auto& l : lv::app::buecher().button)
    if (l.kind == "weblink") urls.push_back(l.target);
  for (const auto& u : urls) EXPECT_TRUE(std::regex_match(u, site)) << u;
  for (const auto& s : {a::makerSite, a::authorSite})
    EXPECT_EQ(std::string(s.url).rfind(std::string("https://") + s.domain + "/", 0), 0u) << s.url;
  for (const auto& p : a::appPackages) EXPECT_EQ(p.rfind("org.example.", 0), 0u) << p;
  // An in-app link names a screen of the app.
  for (const auto& l : lv::app::buecher().button) {
    if (l.kind != "applink") continue;
    bool known = false;
    for (const auto& e : lv::app::screenTable()) known = known || l.target == e.name;
    EXPECT_TRUE(known) << l.target;
  }
}

TEST(Addresses, NoAddressOutsideTheirOnePlace) {
  std::filesystem::path app = std::filesystem::path(LUMIVARA_FIXTURE_DIR) / ".." / ".." / "app";
  std::regex address(R"re("(https?://|org\.example\.|com\.example\.))re");
  for (const auto& f : std::filesystem::recursive_directory_iterator(app)) {
    if (!f.is_regular_file() || f.path().filename() == "addresses.h") continue;
    std::ifstream in(f.path());
    std::string src((std::istreambuf_iterator<char>(in)), {});
    EXPECT_FALSE(std::regex_search(src, address)) << f.path();
  }
}

}  // namespace
