/*
 * Works by substring search over the user-agent text: the first platform test that matches settles
 * both the name and the marker after which the version is read. The locale is cut from the
 * browser's language on its own, and the address check stands apart from both. Nothing here calls
 * the page, so results depend on the arguments alone.
 */
#include "platform/web/browser_info.h"

#include <cctype>

namespace lv::web {

namespace {

// The version number after `marker` ("Android 14", "OS 17_2 like"), with '_' read as '.'.
std::string versionAfter(const std::string& text, const std::string& marker) {
  auto at = text.find(marker);
  if (at == std::string::npos) return "";
  std::string v;
  for (std::size_t i = at + marker.size(); i < text.size(); ++i) {
    char c = text[i];
    // A separator counts only straight after a digit, so "17_2 like" gives "17.2", while a leading
    // or doubled one ends the scan.
    if (std::isdigit(static_cast<unsigned char>(c)))
      v += c;
    else if ((c == '.' || c == '_') && !v.empty() && v.back() != '.')
      v += '.';
    else
      break;
  }
  while (!v.empty() && v.back() == '.') v.pop_back();
  return v;
}

bool has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

std::string localeFromBrowserLanguage(const std::string& language) {
  std::string s = language.substr(0, language.find_first_of(".@;"));
  for (char& c : s)
    if (c == '-') c = '_';
  // "de_DE" keeps its country; a script or variant beyond it ("zh_Hant_TW") is dropped.
  auto second = s.find('_', s.find('_') == std::string::npos ? s.size() : s.find('_') + 1);
  // Without a first underscore the search began at the end of the text and found nothing, so "es"
  // stays whole.
  if (second != std::string::npos) s = s.substr(0, second);
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return "en_US";
  return s;
}

SystemInfo systemInfoFromBrowser(const std::string& ua, bool touchScreen,
                                 const std::string& language) {
  SystemInfo info;
  std::string version;
  if (has(ua, "Android")) {
    info.platformName = "Android";
    version = versionAfter(ua, "Android ");
  } else if (has(ua, "iPhone") || has(ua, "iPad") || has(ua, "iPod")) {
    // Tested before the Mac branches, since an iPhone's text also says "like Mac OS X".
    info.platformName = "iOS";
    version = versionAfter(ua, " OS ");
  } else if (has(ua, "Macintosh") && touchScreen) {
    // iPadOS asks for desktop sites as a Mac; its Safari version is the system's.
    info.platformName = "iOS";
    version = versionAfter(ua, "Version/");
  } else if (has(ua, "Windows")) {
    info.platformName = "Windows";
    version = versionAfter(ua, "Windows NT ");
  } else if (has(ua, "Macintosh") || has(ua, "Mac OS X")) {
    info.platformName = "macOS";
    version = versionAfter(ua, "Mac OS X ");
  } else {
    info.platformName = "Linux";
  }
  info.osVersion = version.empty() ? "0" : version;
  info.localeLanguage = localeFromBrowserLanguage(language);
  info.uiLanguage = info.localeLanguage;
  return info;
}

bool allowedInView(const std::string& url) {
  const std::string scheme = "https://";
  if (url.size() <= scheme.size() || url.compare(0, scheme.size(), scheme) != 0) return false;
  // Without the cast, bytes above 127 would be negative where char is signed and be refused as
  // blanks.
  for (char c : url)
    if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '<' || c == '>' || c == '\\')
      return false;
  return true;
}

}  // namespace lv::web
