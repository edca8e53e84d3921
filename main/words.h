// How the scenario runner cuts its lines: blanks around a text, the first word, all words.
#pragma once
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace lv::sim {

inline std::string trim(const std::string& s) {
  std::size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  std::size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// The first word and the rest of the line, trimmed.
inline std::pair<std::string, std::string> firstWord(const std::string& s) {
  auto sp = s.find_first_of(" \t");
  if (sp == std::string::npos) return {s, ""};
  return {s.substr(0, sp), trim(s.substr(sp + 1))};
}

inline std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> v;
  std::istringstream in(s);
  for (std::string x; in >> x;) v.push_back(x);
  return v;
}

}  // namespace lv::sim
