// Choosing the app's language from the platform's preferences.
#pragma once
#include <string>

namespace lv::app {

// The major version of a version text: the digits it begins with ("14" of "14.2"); the
// fallback when it does not begin with a digit.
int majorVersion(const std::string& versionText, int fallback);

// "de_DE", "en_US" or "es_ES" for a preference value, compared as exact text.
std::string languageForPreference(const std::string& preference);

// On iOS before version 9 the user-interface language counts, otherwise the locale's.
std::string chooseLanguage(const std::string& platform, const std::string& osVersion,
                           const std::string& uiLanguage, const std::string& localeLanguage);

}  // namespace lv::app
