// The resource catalogue: every file name the app reads, built in one place, and fileExists.
#pragma once
#include <string>

#include "engine/services.h"

namespace lv::app::res {

// Texts
std::string dayFile(int day, const std::string& language);  // "7-de_DE.txt"
std::string titleFile(const std::string& language);         // "meditationen-de_DE.txt"
// A help, author or interstitial text: base is "wasistmeditation", "wiemeditiereich",
// "wielange", "anleitung", "autor", "bevoreslosgeht" or "bewertentext".
std::string textFile(const std::string& base, const std::string& language);

// Sounds. Gongs, tracks and days take the decimal text of their number.
std::string gongFile(const std::string& number);  // "gong3.mp3"
inline const std::string endGong = "endgong.mp3";
// Music is Ogg Vorbis on Android and MP3 everywhere else.
std::string musicFile(const std::string& number, const std::string& platform);
std::string introFile(int day);  // "de-7.mp3", German only

// Images
enum class ButtonState { Normal = 1, Pressed = 2 };
// name: "starten", "abbrechen" or "bewerten".
std::string buttonImage(const std::string& name, ButtonState state, const std::string& language);
std::string appIcon(int n);  // "app3.png"

inline const std::string background = "hintergrund.jpg";
inline const std::string sessionBackground = "hintergrund2.jpg";
inline const std::string booksBackground = "hintergrund3.jpg";
inline const std::string closedEyes = "augenzu3.jpg";
inline const std::string bigRing = "gongspinner160-2.png";
inline const std::string smallRing = "gongspinner70-2.png";
inline const std::string startPhoto = "foto5.jpg";
inline const std::string stepperSheet = "stepperimage2.png";
inline const std::string archiveImage = "archiv.jpg";
inline const std::string gongImage = "gong1.jpg";
inline const std::string musicImage = "piano.jpg";
inline const std::string introImage = "ohrhoerer.png";
inline const std::string statsImage = "abakus.jpg";
inline const std::string frogImage = "froschblau.png";
inline const std::string rateImage = "bewerten.jpg";
inline const std::string portrait = "morvenlay.jpg";

}  // namespace lv::app::res

namespace lv::app {

// True when the name resolves inside the resource folder and the file opens for reading.
// A name with a directory part or ".." never resolves. An empty name is a programming error:
// it throws std::invalid_argument("fileName is missing").
bool fileExists(const ResourceFolder& resources, const std::string& fileName);

}  // namespace lv::app
