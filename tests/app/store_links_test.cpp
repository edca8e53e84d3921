// The store page the browser opens for the rating button and a more-apps row: the app's
// request, as the app makes it on each platform, turned into an address by the web platform.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/core/translations.h"
#include "platform/web/browser_info.h"
#include "scenario_support.h"

namespace {

// The string fields of one printed line, {"op":"storepage","key":"value",...}.
std::map<std::string, std::string> stringFields(const std::string& line) {
  std::map<std::string, std::string> out;
  for (std::size_t p = 0; (p = line.find('"', p)) != std::string::npos;) {
    const std::size_t keyEnd = line.find('"', p + 1);
    if (keyEnd == std::string::npos || line.compare(keyEnd, 3, "\":\"") != 0) {
      p = keyEnd == std::string::npos ? keyEnd : keyEnd + 1;
      continue;
    }
    const std::size_t valueEnd = line.find('"', keyEnd + 3);
    out[line.substr(p + 1, keyEnd - p - 1)] = line.substr(keyEnd + 3, valueEnd - keyEnd - 3);
    p = valueEnd + 1;
  }
  out.erase("op");
  return out;
}

enum class Link { Rating, MoreApps };

struct StoreCase {
  const char* platform;
  Link link;
  const char* address;  // "" when nothing opens
};

constexpr const char* kOwnPackage = "org.example.lumivara";

TEST(StoreLinks, TheBrowserOpensTheStoreOfItsOwnPlatform) {
  const StoreCase cases[] = {
      // Android: the Play page of the package, this app's own for the rating.
      {"Android", Link::Rating,
       "https://play.google.com/store/apps/details?id=org.example.lumivara"},
      {"Android", Link::MoreApps,
       "https://play.google.com/store/apps/details?id=org.example.atempause"},
      // iOS and macOS: the App Store page of the identifier, never the Android store.
      {"iOS", Link::Rating, "https://apps.apple.com/app/id0000000000"},
      {"iOS", Link::MoreApps, "https://apps.apple.com/app/id1000000002"},
      {"macOS", Link::Rating, "https://apps.apple.com/app/id0000000000"},
      {"macOS", Link::MoreApps, "https://apps.apple.com/app/id1000000002"},
      // No store on these.
      {"Windows", Link::Rating, ""},
      {"Windows", Link::MoreApps, ""},
      {"Linux", Link::Rating, ""},
      {"Linux", Link::MoreApps, ""},
  };
  for (const auto& c : cases) {
    const bool rating = c.link == Link::Rating;
    SCOPED_TRACE(std::string(c.platform) + (rating ? " rating" : " more apps"));
    auto o = lvtest::defaultOptions();
    o.platform = c.platform;
    o.locale = "de_DE";
    const std::string script =
        rating ? "start\ntap " + lv::app::translate("Optionen", "de_DE") + "\nwait 150\ntap " +
                     lv::app::translate("Diese App bewerten", "de_DE") +
                     "\nwait 700\ntap bewerten1-de_DE.png\nplatform\n"
               : "start\ntap " + lv::app::translate("Einführung", "de_DE") + "\nwait 150\ntap " +
                     lv::app::translate("Weitere Apps", "de_DE") +
                     "\nwait 150\ntap app2.png\nplatform\n";
    auto out = lvtest::runScript(script, o);
    ASSERT_EQ(out.status, 0) << out.lines.back();
    const std::string request = out.last("\"op\":\"storepage\"");
    ASSERT_FALSE(request.empty());
    const std::string address =
        lv::web::storePageAddress(c.platform, stringFields(request), kOwnPackage);
    EXPECT_EQ(address, c.address) << request;
    if (*c.address) {
      EXPECT_TRUE(lv::web::allowedInView(address));
    }
  }
}

TEST(StoreLinks, ABadIdentifierOpensNothing) {
  using Request = std::map<std::string, std::string>;
  EXPECT_EQ(lv::web::storePageAddress("Android", Request{{"androidPackageName", "a.b&x=1"}}, "o.k"),
            "");
  EXPECT_EQ(lv::web::storePageAddress("iOS", Request{{"appleAppId", "12ab"}}, "o.k"), "");
  EXPECT_EQ(lv::web::storePageAddress("iOS", Request{{"androidPackageName", "a.b"}}, "o.k"), "");
  // A request for no store at all is not the rating's.
  EXPECT_EQ(lv::web::storePageAddress("Android", Request{{"url", "javascript:alert(1)"}}, "o.k"),
            "");
}

}  // namespace
