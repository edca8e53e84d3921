// Translations, the resource catalogue and the layout of long texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <stdexcept>

#include "app/core/context.h"
#include "app/core/resources.h"
#include "app/core/translations.h"
#include "app/frame/textblocks.h"
#include "app/lumivara.h"
#include "platform/common/resource_dir.h"
#include "platform/sim/sim_platform.h"
#include "platform/sqlite/sqlite_store.h"
#include "scenario_support.h"

namespace {

using lv::app::translate;

TEST(Translations, EveryKeyLookedUpInTheCodeHasThreeValues) {
  // Keys are looked up only through translate("...") with a literal, so the sources name them.
  std::filesystem::path app = std::filesystem::path(LUMIVARA_FIXTURE_DIR) / ".." / ".." / "app";
  std::regex call(R"re(translate\("((?:[^"\\]|\\.)*)")re");
  std::set<std::string> used;
  for (const auto& f : std::filesystem::recursive_directory_iterator(app)) {
    if (f.path().extension() != ".cpp" || f.path().filename() == "translations.cpp") continue;
    std::ifstream in(f.path());
    std::string src((std::istreambuf_iterator<char>(in)), {});
    for (std::sregex_iterator m(src.begin(), src.end(), call), end; m != end; ++m)
      used.insert((*m)[1].str());
  }
  EXPECT_GT(used.size(), 10u);  // the scan found the screens' lookups
  const auto& table = lv::app::translations();
  for (const auto& key : used) {
    auto it = table.find(key);
    ASSERT_NE(it, table.end()) << "key \"" << key << "\" is not in the table";
  }
  for (const auto& [key, t] : table) {
    EXPECT_FALSE(t.de_DE.empty() || t.en_US.empty() || t.es_ES.empty()) << key;
    bool symbolic = key == "Einführung" || key.rfind("einleitungstext-", 0) == 0 ||
                    key.rfind("appbezeichnung", 0) == 0 || key == "bewerten-einführungstext" ||
                    key.rfind("hinweis-", 0) == 0 || key.rfind("bild-", 0) == 0 ||
                    key.rfind("ring-", 0) == 0 || key.rfind("ansage-", 0) == 0 ||
                    key.rfind("datum-", 0) == 0 || key.rfind("monat-kurz-", 0) == 0 ||
                    key.rfind("minuten-", 0) == 0 || key.rfind("journal-", 0) == 0;
    if (!symbolic) {
      EXPECT_EQ(t.de_DE, key) << "the German value is the key itself";
    }
  }
}

TEST(Translations, FixedValuesAndExactKeys) {
  EXPECT_EQ(translate("Einführung", "de_DE"), "Einführung & Info");
  EXPECT_EQ(translate("Einführung", "es_ES"), "Introducción & Info");
  EXPECT_EQ(translate("weiter >", "en_US"), "continue >");
  EXPECT_EQ(translate("< zurück", "es_ES"), "< atrás");
  EXPECT_EQ(translate("Wie lange? Wie oft?", "es_ES"), "¿Por cuánto tiempo?");
  EXPECT_EQ(translate("Meine Bücher", "en_US"), "My books");
  // Keys keep their blanks: without the leading blank nothing is found.
  EXPECT_EQ(translate(" Minuten.", "en_US"), " minutes.");
  EXPECT_EQ(lv::app::translations().count("Minuten."), 0u);
  std::string name;
  for (const char* k : {"appbezeichnung1", "appbezeichnung2", "appbezeichnung3"})
    name += translate(k, "de_DE");
  EXPECT_EQ(name, "Lumivara");
}

TEST(Catalogue, NamesAndFileExists) {
  using namespace lv::app::res;
  EXPECT_EQ(dayFile(10, "es_ES"), "10-es_ES.txt");
  EXPECT_EQ(musicFile("2", "Android"), "musik2.ogg");
  EXPECT_EQ(musicFile("2", "iOS"), "musik2.mp3");
  EXPECT_EQ(gongFile("2"), "gong2.mp3");
  EXPECT_EQ(introFile(3), "de-3.mp3");
  EXPECT_EQ(buttonImage("starten", ButtonState::Pressed, "de_DE"), "starten2-de_DE.png");
  lv::ResourceDir real(LUMIVARA_RESOURCE_DIR);
  EXPECT_TRUE(lv::app::fileExists(real, "64-de_DE.txt"));
  EXPECT_FALSE(lv::app::fileExists(real, "65-de_DE.txt"));
  // Nothing outside the folder resolves, however the name is written.
  for (const char* escape :
       {"../README.md", "..", ".", "/etc/passwd", "sub/1-de_DE.txt", "..\\README.md"})
    EXPECT_FALSE(lv::app::fileExists(real, escape)) << escape;
  try {
    lv::app::fileExists(real, "");
    ADD_FAILURE() << "an empty name must be refused";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "fileName is missing");
  }
}

// An app context on the simulated platform, for laying out texts directly.
class Layout : public ::testing::Test, protected lvtest::SimWorld {
 protected:
  Layout() : SimWorld(std::string(LUMIVARA_FIXTURE_DIR) + "/resources") { app.start(); }
  lv::app::Lumivara app{engine};

  std::vector<std::pair<std::string, std::pair<float, float>>> layout(const std::string& text) {
    lv::ScrollArea area(315, 380, 20);
    std::vector<std::pair<std::string, std::pair<float, float>>> out;
    for (auto* b : lv::app::lineBlockText(app.context(), text, area))
      out.push_back({b->text(), {b->y, b->measuredHeight()}});
    return out;
  }
};

TEST_F(Layout, OneBlockPerLine) {
  using Blocks = std::vector<std::pair<std::string, std::pair<float, float>>>;
  // 16-point text: 20 points a line, 8 points a character, so 33 characters fit in 266.
  EXPECT_EQ(layout("Wort\n\nNoch\n"),
            (Blocks{{"Wort", {10, 20}}, {"", {30, 20}}, {"Noch", {50, 20}}}));
  std::string wide(40, 'x');
  wide.replace(20, 1, " ");
  EXPECT_EQ(layout(wide + "\nDanach\n"), (Blocks{{wide, {10, 40}}, {"Danach", {50, 20}}}));
  // Two final "\n" make a last empty block; a last line without one still shows.
  EXPECT_EQ(layout("Ende\n\n"), (Blocks{{"Ende", {10, 20}}, {"", {30, 20}}}));
  EXPECT_EQ(layout("Eins\nZwei"), (Blocks{{"Eins", {10, 20}}, {"Zwei", {30, 20}}}));
  // Blanks at a line's start stay part of it.
  EXPECT_EQ(layout("  eingerückt\n"), (Blocks{{"  eingerückt", {10, 20}}}));
  EXPECT_TRUE(layout("").empty());
}

TEST_F(Layout, BlocksAreBodyTextAtTheirPlace) {
  lv::ScrollArea area(315, 380, 20);
  auto blocks = lv::app::lineBlockText(app.context(), "Ein Satz\n", area);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_FLOAT_EQ(blocks[0]->x, 10);
  EXPECT_FLOAT_EQ(blocks[0]->fontSize(), 16);
  EXPECT_FLOAT_EQ(blocks[0]->wrapWidth(), 266);
  EXPECT_FLOAT_EQ(blocks[0]->color.r, 0.38f);
  EXPECT_FLOAT_EQ(blocks[0]->color.g, 0.31f);
  EXPECT_FLOAT_EQ(blocks[0]->color.b, 0.14f);
}

TEST_F(Layout, PageWithAnUnreadableFileShowsItsHeaderOnly) {
  auto& ctx = app.context();
  ctx.state.helpUeberschrift = "Titel";
  ctx.state.helpDatei = "fehlt-de_DE.txt";
  ctx.nav.gotoScreen("helpscreens", lv::app::moves::deeper());
  engine.update();
  clock.advanceTo(clock.now() + 200);
  engine.update();
  int texts = 0;
  bool title = false;
  lv::forEachNode(engine.scenes().current()->view(), [&](const lv::Node& n) {
    if (auto t = dynamic_cast<const lv::TextNode*>(&n)) {
      ++texts;
      title = title || t->text() == "Titel";
    }
  });
  EXPECT_TRUE(title);
  EXPECT_EQ(texts, 1);
}

struct PageCase {
  const char* name;
  const char* script;  // reaches the page
  float top, margin;
};

TEST(TextPages, ScrolledToItsEndTheLastLineStandsOnTheScreen) {
  const PageCase cases[] = {
      {"helpscreens", "tap Einführung & Info\nwait 150\ntap Was ist Meditation?\nwait 150\n", 80,
       60},
      // The first use: the meditate entry opens the interstitial.
      {"zwischentext", "tap Ich will meditieren!\nwait 150\n", 100, 20},
  };
  for (const auto& c : cases) {
    auto out = lvtest::runScript(std::string("start\n") + c.script + "screen\n" +
                                 lvtest::dragToTheEnd(160, 460) + "show\n");
    ASSERT_EQ(out.status, 0) << c.name << ": " << out.lines.back();
    ASSERT_EQ(out.last("\"screen\""), std::string("{\"screen\":\"") + c.name + "\"}");
    auto scroll = out.last("\"kind\":\"scroll\"");
    float top = std::stof(lvtest::field(scroll, "y"));
    EXPECT_EQ(top, c.top) << c.name;
    EXPECT_EQ(top + std::stof(lvtest::field(scroll, "h")), 480) << c.name;
    // The text's blocks are the 16-point texts inside the area; the last one and the end
    // margin under it are on the screen.
    std::string last;
    for (const auto& l : out.with("\"kind\":\"text\""))
      if (lvtest::field(l, "size") == "16") last = l;
    ASSERT_FALSE(last.empty()) << c.name;
    float bottom = std::stof(lvtest::field(last, "y")) + std::stof(lvtest::field(last, "h"));
    EXPECT_GT(bottom, top) << c.name;
    EXPECT_LE(bottom, 480 - c.margin) << c.name << ": " << last;
  }
}

struct TitleCase {
  const char* screen;
  const char* title;
  float boxTop, barHeight;
  const char* size;  // the size it is drawn at
  std::size_t lines;
};

TEST(HeaderBar, ATitleTooLongForItsBarShrinksToStayInsideIt) {
  // Simulated text: a character is half the size wide, a line 1.25 times the size high; the
  // title box is 260 wide, 60 high on a help page and 40 under the interstitial's button strip,
  // and a title keeps 8 points clear at its end, so it is set in 252.
  const TitleCase cases[] = {
      {"helpscreens", "Wie lange? Wie oft?", 0, 60, "20", 1},
      // 26 characters, 260 at 20: for the end margin it would leave "Rand" alone on a second
      // line; at 19 (247) it takes one.
      {"helpscreens", "Eine Zeile bis an den Rand", 0, 60, "19", 1},
      // Two lines of 20 fit in the help page's box: the title keeps its size.
      {"helpscreens", "Eine Überschrift, die in zwei Zeilen passt", 0, 60, "20", 2},
      // 31 characters: two lines at 20 are too high for the interstitial's box; one line fits
      // at 16 (248 wide), not at 17 (263.5).
      {"zwischentext", "Eine etwas zu lange Überschrift", 45, 85, "16", 1},
      // One line would need less than 15 points; at 15 it takes three lines of 252, at 14 two
      // (35 high in the box of 40).
      {"zwischentext", "Eine Überschrift, die so lang ist, dass sie nur noch in zwei passt", 45, 85,
       "14", 2},
      // At 16 its three lines would fill the box's height, but a title takes two lines at most;
      // at 12 it still needs three (42 characters a line), at 11 two.
      {"helpscreens",
       "Eine Überschrift, die so lang ist, dass sie bei zwanzig Punkten drei Zeilen bräuchte", 0,
       60, "11", 2},
  };
  for (const auto& c : cases) {
    auto out = lvtest::runScript(std::string("start\nset helpUeberschrift ") + c.title +
                                 "\nset helpDatei wasistmeditation-de_DE.txt\nenter " + c.screen +
                                 "\nwait 10\nscreen\nshow\n");
    ASSERT_EQ(out.status, 0) << c.title << ": " << out.lines.back();
    EXPECT_EQ(out.last("\"screen\""), std::string("{\"screen\":\"") + c.screen + "\"}");
    auto t = out.last(std::string("\"text\":\"") + c.title + "\"");
    ASSERT_FALSE(t.empty()) << c.title;
    EXPECT_EQ(lvtest::field(t, "size"), c.size) << c.title;
    float size = std::stof(lvtest::field(t, "size"));
    float y = std::stof(lvtest::field(t, "y")), h = std::stof(lvtest::field(t, "h"));
    EXPECT_EQ(h, 1.25f * size * static_cast<float>(c.lines)) << c.title;
    EXPECT_EQ(lvtest::field(t, "x"), "60") << c.title;
    EXPECT_GE(y, c.boxTop) << c.title;
    EXPECT_LE(y + h, c.barHeight) << c.title;
  }
}

TEST(TextPages, HelpPageScrollAreaAndBackKey) {
  // Scroll areas: helpscreens from 80 with a margin of 60; a long text scrolls, never sideways.
  auto o = lvtest::defaultOptions();
  auto out = lvtest::runScript(
      "start\ntap Einführung & Info\nwait 150\ntap Was ist Meditation?\nwait 150\n"
      "show\nback\nscreen\n",
      o);
  ASSERT_EQ(out.status, 0) << out.lines.back();
  auto scroll = out.last("\"kind\":\"scroll\"");
  EXPECT_EQ(lvtest::field(scroll, "y"), "80");
  EXPECT_EQ(lvtest::field(scroll, "w"), "315");
  EXPECT_EQ(out.lines.back(), "{\"screen\":\"help\"}");
}

}  // namespace
