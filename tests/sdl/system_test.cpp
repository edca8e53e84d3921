// The desktop's system information, store pages, web panels and command line.
#include <cstdlib>

#include "platform/sdl/desktop_options.h"
#include "platform/sdl/sdl_system.h"
#include "tests/sdl/sdl_support.h"

namespace {

using namespace lv::sdl;

TEST(DesktopSystem, LocaleTextsGiveLanguageAndCountry) {
  struct Case {
    const char* text;
    const char* locale;
  } cases[] = {{"de_DE.UTF-8", "de_DE"},
               {"es_ES@euro", "es_ES"},
               {"en_US", "en_US"},
               {"de", "de"},
               {"C.UTF-8", ""},
               {"POSIX", ""},
               {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(localeFromEnvironmentText(c.text), c.locale) << c.text;
}

TEST(DesktopSystem, PreferredLocaleFollowsTheEnvironment) {
  for (const char* v : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) unsetenv(v);
  setenv("LANG", "es_ES.UTF-8", 1);
  EXPECT_EQ(preferredLocale(), "es_ES");
  SdlSystem detected;
  EXPECT_EQ(detected.systemInfo().localeLanguage, "es_ES");
  EXPECT_EQ(detected.systemInfo().uiLanguage, "es_ES");
  SdlSystem overridden(lv::SystemInfo{"iOS", "8.4", "de_DE", "de_DE"});
  EXPECT_EQ(overridden.systemInfo().platformName, "iOS");
  EXPECT_EQ(overridden.systemInfo().osVersion, "8.4");
  EXPECT_EQ(overridden.systemInfo().localeLanguage, "de_DE");
}

TEST(DesktopSystem, PlatformNamesAreTheApps) {
  EXPECT_EQ(platformName("Mac OS X"), "macOS");
  EXPECT_EQ(platformName("Windows"), "Windows");
  EXPECT_EQ(platformName("Linux"), "Linux");
}

TEST(DesktopSystem, StorePageAddressComesFromTheRequest) {
  using Request = std::map<std::string, std::string>;
  struct Case {
    Request request;
    std::string url;
  } cases[] = {
      {{{"url", "https://example.org/app"}, {"package", "org.x.y"}}, "https://example.org/app"},
      {{{"androidPackage", "org.example.calm"}, {"stores", "google"}},
       "https://play.google.com/store/apps/details?id=org.example.calm"},
      {{{"appleId", "1234567890"}}, "https://apps.apple.com/app/id1234567890"},
      // What the rating page asks for on the desktop.
      {{{"iOSAppId", "1234567890"}}, "https://apps.apple.com/app/id1234567890"},
      {{{"package", "bad name&x=1"}}, ""},
      {{{"stores", "google"}}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(storePageUrl(c.request), c.url);
}

TEST(DesktopSystem, WebViewIsAPanelUntilRemovedAndOpensThePage) {
  SdlSystem system(lv::SystemInfo{"Linux", "6", "de_DE", "de_DE"});
  system.setOpensBrowser(false);
  int a = system.showWebView("https://example.org/a", {10, 50, 300, 400}, {});
  int b = system.showWebView("https://example.org/b", {0, 0, 10, 10}, {});
  EXPECT_TRUE(system.takePanelsChanged());
  EXPECT_FALSE(system.takePanelsChanged());
  system.removeWebView(a);
  ASSERT_EQ(system.webPanels().size(), 1u);
  EXPECT_EQ(system.webPanels()[0].id, b);
  EXPECT_TRUE(system.takePanelsChanged());
  system.openStorePage({{"package", "org.example.calm"}});
  EXPECT_EQ(
      system.openedUrls(),
      (std::vector<std::string>{"https://example.org/a", "https://example.org/b",
                                "https://play.google.com/store/apps/details?id=org.example.calm"}));
}

TEST(DesktopOptions, CommandLine) {
  std::string message;
  bool help = false;
  auto o = parseDesktopOptions({"--resources", "/r", "--store", "/s.sqlite", "--locale", "es_ES",
                                "--platform", "iOS", "--os-version", "8.4", "--idle-report",
                                "10000", "--exit-after-first-frame", "--renderer", "software"},
                               message, help);
  ASSERT_TRUE(o) << message;
  EXPECT_EQ(std::make_tuple(o->resources, o->store, o->locale, o->platform, o->osVersion),
            std::make_tuple("/r", "/s.sqlite", "es_ES", "iOS", "8.4"));
  EXPECT_EQ(o->idleReportMs, 10000);
  EXPECT_TRUE(o->exitAfterFirstFrame);
  EXPECT_EQ(o->renderer, "software");
  EXPECT_FALSE(help);

  for (std::vector<std::string> bad : {std::vector<std::string>{"--store"},
                                       {"--idle-report", "ten"},
                                       {"--idle-report", "-1"},
                                       {"--idle-report", "+5"},
                                       {"--idle-from", "1000000000"},
                                       {"--renderer", "vulkan"},
                                       {"--frobnicate"}})
    EXPECT_FALSE(parseDesktopOptions(bad, message, help)) << bad[0];
  auto longest = parseDesktopOptions({"--idle-from", "999999999"}, message, help);
  ASSERT_TRUE(longest) << message;
  EXPECT_EQ(longest->idleFromMs, 999'999'999);
  EXPECT_TRUE(parseDesktopOptions({"--help"}, message, help));
  EXPECT_TRUE(help);
}

}  // namespace

namespace {

// The desktop clock at moments a test chooses.
class ClockAt : public lv::sdl::SdlClock {
 public:
  std::int64_t at = 0;

 protected:
  std::int64_t systemSeconds() const override { return at; }
};

TEST(DesktopSystem, WallSecondsCountNoChangeOfDaylightSavingTime) {
  const char* before = std::getenv("TZ");
  const std::string saved = before ? before : "";
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  struct Case {
    const char* name;
    std::int64_t start;  // UTC, 5 minutes before the change
    int hourBefore, hourAfter;
  } cases[] = {
      {"Spring", 1774745700, 1, 3},  // 2026-03-29 00:55 UTC: 01:55 CET, then 03:02 CEST
      {"Autumn", 1792889700, 2, 2},  // 2026-10-25 00:55 UTC: 02:55 CEST, then 02:02 CET
  };
  for (const Case& c : cases) {
    ClockAt clock;
    clock.at = c.start;
    const std::int64_t from = clock.wallSeconds();
    EXPECT_EQ(clock.localTime().hour, c.hourBefore) << c.name;
    clock.at = c.start + 7 * 60;
    // Seven minutes passed, whatever the clock on the wall says.
    EXPECT_EQ(clock.wallSeconds() - from, 7 * 60) << c.name;
    EXPECT_EQ(clock.localTime().hour, c.hourAfter) << c.name;
  }
  if (before)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace
