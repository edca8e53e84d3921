// The desktop's system information, store pages, web panels and command line.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/sdl/desktop_options.h"
#include "platform/sdl/sdl_system.h"
#include "tests/sdl/sdl_support.h"

namespace {

using namespace lv::sdl;

// The language and country end at the first dot or at sign, so "de_DE.UTF-8" and "es_ES@euro" lose
// their suffix, while a bare "de" passes with no country added. The C and POSIX locales name no
// language and give an empty text, with or without a charset.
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
  // With these three cleared, LANG alone decides; a value from the shell that started the tests
  // could otherwise answer in its place.
  for (const char* v : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) unsetenv(v);
  setenv("LANG", "es_ES.UTF-8", 1);
  EXPECT_EQ(preferredLocale(), "es_ES");
  SdlSystem detected;
  EXPECT_EQ(detected.systemInfo().localeLanguage, "es_ES");
  EXPECT_EQ(detected.systemInfo().uiLanguage, "es_ES");
  // A SystemInfo handed in replaces detection: LANG still says es_ES here, yet de_DE is reported.
  SdlSystem overridden(lv::SystemInfo{"iOS", "8.4", "de_DE", "de_DE"});
  EXPECT_EQ(overridden.systemInfo().platformName, "iOS");
  EXPECT_EQ(overridden.systemInfo().osVersion, "8.4");
  EXPECT_EQ(overridden.systemInfo().localeLanguage, "de_DE");
}

// SDL 2 reports "Mac OS X" for Apple's desktop, and that one is renamed; the other two pass
// through unchanged.
TEST(DesktopSystem, PlatformNamesAreTheApps) {
  EXPECT_EQ(platformName("Mac OS X"), "macOS");
  EXPECT_EQ(platformName("Windows"), "Windows");
  EXPECT_EQ(platformName("Linux"), "Linux");
}

// The rating's request and a more-apps row's, as the app makes them, on the desktop's
// platforms; and what comes back when the browser does not take the page.
TEST(DesktopSystem, EachPlatformOpensOneRealStorePageOrAnswersThatNoneOpened) {
  using Request = std::map<std::string, std::string>;
  const Request rating = {{"iOSAppId", "0000000000"}, {"supportedAndroidStores", "google"}};
  const Request rated = {{"iOSAppId", "1234567890"}, {"supportedAndroidStores", "google"}};
  // This request names its own app for both stores. The two above carry no Android package, so on
  // Linux and Windows the expected page falls back to LUMIVARA_APP_ID.
  const Request otherApp = {{"androidPackageName", "org.example.calm"},
                            {"supportedAndroidStores", "google"},
                            {"appleAppId", "1000000002"}};
  const std::string play = "https://play.google.com/store/apps/details?id=";
  struct Case {
    const char* platform;
    Request request;
    bool browserTakesIt;
    std::string handed;  // to the browser; "" for nothing
    bool opened;
  } cases[] = {
      {"Linux", rating, true, play + LUMIVARA_APP_ID, true},
      {"Windows", rating, true, play + LUMIVARA_APP_ID, true},
      {"Linux", otherApp, true, play + "org.example.calm", true},
      {"macOS", rated, true, "https://apps.apple.com/app/id1234567890", true},
      {"macOS", otherApp, true, "https://apps.apple.com/app/id1000000002", true},
      // The build's identifier of zeros names no app: nothing is opened, and the app is told.
      {"macOS", rating, true, "", false},
      // No browser takes the page.
      {"Linux", rating, false, play + LUMIVARA_APP_ID, false},
  };
  for (const Case& c : cases) {
    SdlSystem system(lv::SystemInfo{c.platform, "6", "de_DE", "de_DE"});
    std::vector<std::string> handed;
    // The address is noted before the answer is given, so a page the browser refuses still counts
    // as handed over: the last case expects one address and false.
    system.setBrowser([&](const std::string& url) {
      handed.push_back(url);
      return c.browserTakesIt;
    });
    EXPECT_EQ(system.openStorePage(c.request), c.opened) << c.platform << " " << c.handed;
    // The whole list is compared, so a second page, or the same page opened twice, fails the case
    // as much as a wrong address.
    EXPECT_EQ(handed,
              c.handed.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.handed})
        << c.platform;
  }
}

// The system browser as GIO finds it, in a child process whose desktop knows only the
// folders given: true when a handler of web links takes the address, false without one.
bool openedInAChild(const std::filesystem::path& data, const std::string& url) {
  // The environment is changed in the child only, so the test program keeps its own folders and
  // each call starts from the ones it is given.
  const pid_t child = fork();
  if (child == 0) {
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    // The folder "none" is not created by the test, so applications installed on the machine are
    // not found through the system-wide paths.
    setenv("XDG_DATA_DIRS", (data / "none").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (data / "config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (data / "none").c_str(), 1);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // The answer travels as the exit code, 0 for opened. _exit skips the exit handlers and the
    // flushing of stdio buffers inherited from the parent, which could otherwise print test output
    // twice.
    _exit(openInSystemBrowser(url) ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal has no exit code and counts as not opened.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(DesktopSystem, TheSystemBrowserIsTheDesktopsHandlerOfWebLinksAndNoneIsSaid) {
  namespace fs = std::filesystem;
  // The process id keeps test programs running at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("lumivara-browser-" + std::to_string(getpid()));
  fs::remove_all(dir);
  const fs::path apps = dir / "applications", handed = dir / "handed";
  fs::create_directories(apps);
  fs::create_directories(dir / "config");
  // This has to come before the desktop entry is written, while the folders still hold no handler.
  EXPECT_FALSE(openedInAChild(dir, "https://example.org/a")) << "no application opens web links";

  {
    // The entry's command writes its address to the file "handed": %u becomes the address, the
    // "sh" before it fills $0, and so the address arrives as $1. The enclosing block closes both
    // files, and so writes them out, before the next child looks for a handler.
    std::ofstream desktop(apps / "test-browser.desktop");
    desktop << "[Desktop Entry]\nType=Application\nName=Test browser\n"
            << "Exec=/bin/sh -c 'printf %s \"$1\" > " << handed.string() << "' sh %u\n"
            << "MimeType=x-scheme-handler/https;\n";
    std::ofstream list(dir / "config" / "mimeapps.list");
    list << "[Default Applications]\nx-scheme-handler/https=test-browser.desktop\n";
  }
  EXPECT_TRUE(openedInAChild(dir, "https://example.org/b"));
  std::string got;
  // The handler is a process of its own and may write after the child has exited, so the file is
  // reopened every 20 ms, for about two seconds at most.
  for (int i = 0; i < 100 && got.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(handed);
    std::getline(in, got);
  }
  EXPECT_EQ(got, "https://example.org/b");
  fs::remove_all(dir);
}

TEST(DesktopSystem, WebViewIsAPanelUntilRemovedAndOpensThePage) {
  SdlSystem system(lv::SystemInfo{"Linux", "6", "de_DE", "de_DE"});
  bool browserTakesIt = true;
  system.setBrowser([&](const std::string&) { return browserTakesIt; });
  const lv::WebViewNotes notes{"im Browser", "keine Verbindung", "nicht geöffnet"};
  int a = system.showWebView("https://example.org/a", {10, 50, 300, 400}, notes);
  int b = system.showWebView("https://example.org/b", {0, 0, 10, 10}, notes);
  // Taking the flag clears it: two panels shown give one true, then false until the removal below
  // sets it again.
  EXPECT_TRUE(system.takePanelsChanged());
  EXPECT_FALSE(system.takePanelsChanged());
  system.removeWebView(a);
  ASSERT_EQ(system.webPanels().size(), 1u);
  EXPECT_EQ(system.webPanels()[0].id, b);
  EXPECT_EQ(system.webPanels()[0].note, "im Browser");
  EXPECT_TRUE(system.takePanelsChanged());
  // A page no browser took is not said to be in one.
  browserTakesIt = false;
  system.showWebView("https://example.org/c", {0, 60, 320, 420}, notes);
  EXPECT_EQ(system.webPanels().back().note, "nicht geöffnet");
  // The list keeps every address asked for, in order, including that of the removed panel and the
  // one the browser refused.
  EXPECT_EQ(system.openedUrls(),
            (std::vector<std::string>{"https://example.org/a", "https://example.org/b",
                                      "https://example.org/c"}));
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

  // A value must be there, be plain digits without a sign and have at most nine of them:
  // 1000000000 is refused here, 999999999 is accepted below.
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
  // Asking for help is not an error: options still come back, and the flag tells the caller.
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
  // Only the source of the seconds is replaced, so wallSeconds and localTime under test remain
  // SdlClock's own.
  std::int64_t systemSeconds() const override { return at; }
};

TEST(DesktopSystem, WallSecondsCountNoChangeOfDaylightSavingTime) {
  const char* before = std::getenv("TZ");
  // The text is copied because setenv may invalidate what getenv returned; afterwards the pointer
  // only tells whether TZ was set at all.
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
    // Five minutes lead up to the change and two go past it. In spring the hour jumps from 1 to 3,
    // in autumn it stays 2, and both times wallSeconds must grow by 420.
    clock.at = c.start + 7 * 60;
    // Seven minutes passed, whatever the clock on the wall says.
    EXPECT_EQ(clock.wallSeconds() - from, 7 * 60) << c.name;
    EXPECT_EQ(clock.localTime().hour, c.hourAfter) << c.name;
  }
  if (before)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  // The C library has to read TZ again, or later tests could still get Berlin's time.
  tzset();
}

}  // namespace
