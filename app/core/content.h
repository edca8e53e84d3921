// content: the content constants of the app.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "app/core/addresses.h"
#include "engine/types.h"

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

// Titles of the music tracks 1 to 5, the same in every language.
inline const std::array<std::string, 5> musikTitel = {"Zurozeda Daruvadude",
                                                      "Vud Ezu vo Vudezazudi", "Videzav Azarureriv",
                                                      "Rozod Ovizedar", "Vazod Irurazedaz"};

// The books page's link buttons.
inline constexpr float buttonSchriftGroesse = 18;
// A green deep enough for the white labels' 4.5:1.
inline constexpr Color menuButtonsColor{77 / 255.f, 129 / 255.f, 60 / 255.f, 1};

// The maker's other apps, for the more-apps page. The publisher has none yet: these entries
// are placeholders, to be replaced by a publisher's own.
// Entry i goes with the icon "app" + i + ".png".
inline const std::vector<std::string> apps = {"Schlafinsel Abendruh",     "Atempause im Alltag",
                                              "Tagebuch der Dankbarkeit", "Achtsame Teepause",
                                              "Waldbaden zu Hause",       "Yoga für jeden Morgen",
                                              "Stille Morgenrunde"};
inline const std::vector<std::string> appsText = {
    "Ein Beispieleintrag: sanfte Abendmeditationen, die beim Einschlafen helfen.",
    "Ein Beispieleintrag: drei Minuten Atemübung für jede Pause zwischendurch.",
    "Ein Beispieleintrag: jeden Abend drei Dinge notieren, für die du dankbar bist.",
    "Ein Beispieleintrag: eine Tasse Tee, ganz bewusst getrunken, als kleine Übung.",
    "Ein Beispieleintrag: Naturklänge und kleine Achtsamkeitsübungen für zu Hause.",
    "Ein Beispieleintrag: sanfte Yogafolgen für Rücken, Schultern und freien Atem.",
    "Ein Beispieleintrag: kurze Morgenübungen für einen ruhigen Start in den Tag."};
// Their store identifiers live with every other address the app opens.
inline const std::vector<std::string>& appsURL = addresses::appPackages;
inline const std::vector<std::string>& appsAppleID = addresses::appAppleIDs;

}  // namespace lv::app::content
