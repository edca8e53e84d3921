// content: the content constants of the app.
#pragma once
#include <string>

namespace lv::app::content {

inline constexpr int maxGerman = 64;
inline constexpr int maxEnglish = 63;
inline constexpr int maxSpanish = 63;

// The number of lesson days of a language.
inline int dayCount(const std::string& language) {
  if (language == "de_DE") return maxGerman;
  if (language == "es_ES") return maxSpanish;
  return maxEnglish;
}

}  // namespace lv::app::content
