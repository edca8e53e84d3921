// The browser page's system information and the addresses it may show.
#include <gtest/gtest.h>

#include <string>

#include "platform/web/browser_info.h"

namespace {

using lv::web::allowedInView;
using lv::web::localeFromBrowserLanguage;
using lv::web::systemInfoFromBrowser;

// Feeds literal user agents, language tags and addresses to three functions and compares the
// results with tables of expected values. The user-agent rows share one fixed language, so only
// platform and version vary; the locale is checked both directly and through the system info. The
// expectations are non-fatal: a failing row prints its label or input, and the rows after it still
// run.
struct UaCase {
  const char* what;
  const char* userAgent;
  // Decides between rows with identical text: the Macintosh user agent gives iOS 16.6, taken from
  // "Version/", with touch, but macOS 10.15.7 without it.
  bool touch;
  const char* platform;
  // Dotted form, so 17_2_1 in the text becomes 17.2.1; "0" when the text names no system version.
  const char* version;
};

TEST(BrowserInfo, PlatformAndVersionFromTheUserAgent) {
  // The Android texts also contain "Linux", so Android has to win over it; Linux is also the
  // result for empty text.
  const UaCase cases[] = {
      {"Android phone",
       "Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) "
       "Chrome/126.0 Mobile Safari/537.36",
       true, "Android", "14"},
      {"Android with minor version",
       "Mozilla/5.0 (Linux; Android 8.1.0; SM-T580) AppleWebKit/537.36", true, "Android", "8.1.0"},
      {"reduced Android text", "Mozilla/5.0 (Linux; Android 10; K) AppleWebKit/537.36", true,
       "Android", "10"},
      {"iPhone",
       "Mozilla/5.0 (iPhone; CPU iPhone OS 17_2_1 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like "
       "Gecko) Version/17.2 Mobile/15E148 Safari/604.1",
       true, "iOS", "17.2.1"},
      {"iPad asking for the desktop site",
       "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
       "Version/16.6 Safari/605.1.15",
       true, "iOS", "16.6"},
      {"Mac",
       "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
       "Version/16.6 Safari/605.1.15",
       false, "macOS", "10.15.7"},
      {"Windows",
       "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
       "Chrome/126.0 Safari/537.36",
       false, "Windows", "10.0"},
      {"Linux desktop",
       "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
       "HeadlessChrome/156.0 Safari/537.36",
       false, "Linux", "0"},
      {"nothing known", "", false, "Linux", "0"},
      {"Android without a version", "Mozilla/5.0 (Linux; Android; K)", true, "Android", "0"},
  };
  for (const auto& c : cases) {
    auto info = systemInfoFromBrowser(c.userAgent, c.touch, "en-US");
    EXPECT_EQ(info.platformName, c.platform) << c.what;
    EXPECT_EQ(info.osVersion, c.version) << c.what;
  }
}

TEST(BrowserInfo, LocaleFromTheBrowserLanguage) {
  // At most two subtags are kept, joined by an underscore: zh-Hant-TW gives zh_Hant. A ";q="
  // weight is dropped, and an empty tag or "*" falls back to en_US.
  const std::pair<const char*, const char*> cases[] = {
      {"de-DE", "de_DE"}, {"es", "es"},   {"en-US", "en_US"},   {"zh-Hant-TW", "zh_Hant"},
      {"", "en_US"},      {"*", "en_US"}, {"es-419", "es_419"}, {"de-DE;q=0.9", "de_DE"},
  };
  for (const auto& [language, locale] : cases)
    EXPECT_EQ(localeFromBrowserLanguage(language), locale) << language;
  // One browser language fills both locale fields, even when the user agent is empty.
  auto info = systemInfoFromBrowser("", false, "es-ES");
  EXPECT_EQ(info.localeLanguage, "es_ES");
  EXPECT_EQ(info.uiLanguage, "es_ES");
}

TEST(BrowserInfo, OnlyPlainHttpsAddressesAreShown) {
  // The scheme must be lower-case and followed by something; a quote, space or newline later in
  // the address also refuses it.
  const std::pair<const char*, bool> cases[] = {
      {"https://example.org/help", true},
      {"https://example.org/a?b=c&d=e#f", true},
      {"http://example.org/", false},
      {"javascript:alert(1)", false},
      {"data:text/html,<p>x</p>", false},
      {"HTTPS://example.org/", false},
      {"https://", false},
      {"https://example.org/\"onload=\"x", false},
      {"https://example.org/ x", false},
      {"https://example.org/\nx", false},
      {"", false},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(allowedInView(url), allowed) << url;
}

}  // namespace
