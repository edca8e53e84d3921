#include "app/core/language.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/numbers.h"

namespace lv::app {

int majorVersion(const std::string& versionText, int fallback) {
  // The leading digits ("14" of "14.2", "10" of "10b3"); none, or too many for a number, is
  // no version at all.
  const std::size_t digits = versionText.find_first_not_of("0123456789");
  int major = fallback;
  parseWhole(std::string_view(versionText).substr(0, digits), major);
  return major;
}

std::string languageForPreference(const std::string& p) {
  static const std::array<const char*, 10> english = {"en_GB", "en_AU", "en_IN", "en", "EN",
                                                      "US",    "GB",    "AU",    "IN", "English"};
  static const std::array<const char*, 8> spanish = {"es_419", "es",      "ES",      "es_US",
                                                     "es_ES",  "Espanol", "Español", "Spanish"};
  static const std::array<const char*, 9> german = {"de", "DE", "de_DE",   "de_CH", "de_AT",
                                                    "CH", "AT", "Deutsch", "German"};
  auto in = [&p](const auto& list) {
    return std::any_of(list.begin(), list.end(), [&p](const char* v) { return p == v; });
  };
  if (in(english)) return "en_US";
  if (in(spanish)) return "es_ES";
  if (in(german)) return "de_DE";
  return "en_US";
}

std::string chooseLanguage(const std::string& platform, const std::string& osVersion,
                           const std::string& uiLanguage, const std::string& localeLanguage) {
  // An iOS version text that does not start with a number is taken as a current system.
  if (platform == "iOS" && majorVersion(osVersion, 9) < 9) return languageForPreference(uiLanguage);
  return languageForPreference(localeLanguage);
}

}  // namespace lv::app
