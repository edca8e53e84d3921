// The system information of a browser page: the platform the phone or computer runs, its
// version and the language, read from the user-agent text and the browser's language.
#pragma once
#include <string>

#include "engine/services.h"

namespace lv::web {

// "Android" with its version, "iOS" (an iPad asking for the desktop site counts: it reports
// a Mac with a touch screen), else "Windows", "macOS" or "Linux". The version is "0" when
// the text does not give one.
SystemInfo systemInfoFromBrowser(const std::string& userAgent, bool touchScreen,
                                 const std::string& language);

// "de-DE" -> "de_DE", "es" -> "es", "" -> "en_US".
std::string localeFromBrowserLanguage(const std::string& language);

// Only web addresses that cannot be read or altered on their way are shown in the page or
// opened from it: "https://" and no blanks, quotes or angle brackets.
bool allowedInView(const std::string& url);

}  // namespace lv::web
