/*
 * Builds resource file names by joining a base name, a number and a language or platform ending,
 * and checks a name against the resource folder.
 */
#include "app/core/resources.h"

#include <stdexcept>

namespace lv::app::res {

std::string dayFile(int day, const std::string& language) {
  return std::to_string(day) + "-" + language + ".txt";
}

std::string titleFile(const std::string& language) { return "meditationen-" + language + ".txt"; }

std::string textFile(const std::string& base, const std::string& language) {
  return base + "-" + language + ".txt";
}

// The number goes in as it stands: "3" gives "gong3.mp3", but "03" would give "gong03.mp3".
std::string gongFile(const std::string& number) { return "gong" + number + ".mp3"; }

std::string musicFile(const std::string& number, const std::string& platform) {
  return "musik" + number + (platform == "Android" ? ".ogg" : ".mp3");
}

std::string introFile(int day) { return "de-" + std::to_string(day) + ".mp3"; }

std::string buttonImage(const std::string& name, ButtonState state, const std::string& language) {
  // The enum's value is part of the name: Pressed is 2, so "starten" in German gives
  // "starten2-de_DE.png". Renumbering ButtonState would change which files are asked for.
  return name + std::to_string(static_cast<int>(state)) + "-" + language + ".png";
}

std::string appIcon(int n) { return "app" + std::to_string(n) + ".png"; }

}  // namespace lv::app::res

namespace lv::app {

bool fileExists(const ResourceFolder& resources, const std::string& fileName) {
  if (fileName.empty()) throw std::invalid_argument("fileName is missing");
  return resources.exists(fileName);
}

}  // namespace lv::app
