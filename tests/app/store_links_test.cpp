// The store page the rating button and a more-apps row open on each platform, from the app's
// request as it makes it, and what the screen says where nothing opens.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/core/translations.h"
#include "platform/common/store_page.h"
#include "scenario_support.h"

namespace {

using lvtest::field;

enum class Link { Rating, MoreApps };

struct StoreCase {
  const char* platform;
  const char* locale;
  Link link;
  const char* address;  // "" when nothing opens
};

constexpr const char* kPlay = "https://play.google.com/store/apps/details?id=";

std::string script(Link link, const std::string& lang) {
  using lv::app::translate;
  if (link == Link::Rating)
    return "start\ntap " + translate("Optionen", lang) + "\nwait 150\ntap " +
           translate("Diese App bewerten", lang) + "\nwait 700\nannounced\ntap bewerten1-" + lang +
           ".png\nplatform\nannounced\nshow\n";
  return "start\ntap " + translate("Einführung", lang) + "\nwait 150\ntap " +
         translate("Weitere Apps", lang) + "\nwait 150\nannounced\ntap app2.png\nplatform\n" +
         "announced\nshow\n";
}

TEST(StoreLinks, EachPlatformOpensOneRealPageOrSaysThatNoneOpens) {
  const std::string own = std::string(kPlay) + LUMIVARA_APP_ID;
  const std::string atempause = std::string(kPlay) + "org.example.atempause";
  const StoreCase cases[] = {
      // Android: the Play page of the package, this app's own for the rating.
      {"Android", "de_DE", Link::Rating, own.c_str()},
      {"Android", "de_DE", Link::MoreApps, atempause.c_str()},
      // iOS and macOS: the App Store page of the identifier. The build's identifier of zeros
      // names no app, so the rating opens nothing there until a real one is set.
      {"iOS", "de_DE", Link::Rating, ""},
      {"iOS", "en_US", Link::Rating, ""},
      {"macOS", "es_ES", Link::Rating, ""},
      {"iOS", "de_DE", Link::MoreApps, "https://apps.apple.com/app/id1000000002"},
      {"macOS", "de_DE", Link::MoreApps, "https://apps.apple.com/app/id1000000002"},
      // No store of their own: the Play page, which any browser shows.
      {"Windows", "en_US", Link::Rating, own.c_str()},
      {"Windows", "de_DE", Link::MoreApps, atempause.c_str()},
      {"Linux", "de_DE", Link::Rating, own.c_str()},
      {"Linux", "de_DE", Link::MoreApps, atempause.c_str()},
  };
  for (const auto& c : cases) {
    const bool rating = c.link == Link::Rating;
    SCOPED_TRACE(std::string(c.platform) + " " + c.locale + (rating ? " rating" : " more apps"));
    auto o = lvtest::defaultOptions();
    o.platform = c.platform;
    o.locale = c.locale;
    auto out = lvtest::runScript(script(c.link, c.locale), o);
    ASSERT_EQ(out.status, 0) << out.lines.back();
    const auto requests = out.with("\"op\":\"storepage\"");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(field(requests[0], "opens"), std::string("\"") + c.address + "\"");
    // Where nothing opens, the screen says so at its foot and a screen reader hears it.
    const std::string said =
        lv::app::translate("Die Seite im Store lässt sich hier nicht öffnen.", c.locale);
    const auto shown = out.with("\"kind\":\"text\",\"text\":\"" + said + "\"");
    const auto heard = out.with("{\"announce\":\"" + said + "\"}");
    if (*c.address) {
      EXPECT_TRUE(shown.empty());
      EXPECT_TRUE(heard.empty());
    } else {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(heard.size(), 1u);
      const float top = std::stof(field(shown[0], "y")), h = std::stof(field(shown[0], "h"));
      EXPECT_GT(top, 400.f);
      EXPECT_LE(top + h, 480.f);
      EXPECT_EQ(field(shown[0], "role"), "\"text\"");
    }
  }
}

TEST(StoreLinks, ASecondPressSaysItOnceMoreWithoutASecondNotice) {
  auto o = lvtest::defaultOptions();
  o.platform = "iOS";
  auto out = lvtest::runScript(
      script(Link::Rating, "de_DE") + "tap bewerten1-de_DE.png\nplatform\nannounced\nshow\n", o);
  ASSERT_EQ(out.status, 0) << out.lines.back();
  EXPECT_EQ(out.with("\"op\":\"storepage\"").size(), 2u);
  EXPECT_EQ(out.with("{\"announce\":\"Die Seite im Store").size(), 2u);
  EXPECT_EQ(out.with("\"kind\":\"text\",\"text\":\"Die Seite im Store").size(), 2u);  // 2 shows
}

TEST(StoreLinks, AnIdentifierThatNamesNoPageOpensNothing) {
  using Request = std::map<std::string, std::string>;
  const struct {
    const char* platform;
    Request request;
  } cases[] = {
      {"Android", {{"androidPackageName", "a.b&x=1"}}},
      {"Linux", {{"androidPackageName", "a..b"}}},
      {"iOS", {{"appleAppId", "12ab"}}},
      {"macOS", {{"iOSAppId", "0000000000"}}},
      {"iOS", {{"androidPackageName", "a.b"}}},
      // A request for no store at all is not the rating's, and a ready address is no request.
      {"Android", {{"url", "javascript:alert(1)"}}},
      {"Windows", {{"url", "https://example.org/"}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(lv::storePageAddress(c.platform, c.request, "o.k"), "") << c.platform;
}

}  // namespace
