// translations: every short text of the app by key and language. The key is as a rule the
// German text itself; keys are matched exactly, blanks included.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace lv::app {

struct Translation {
  std::string de_DE, en_US, es_ES;
  const std::string& in(const std::string& language) const;
};

// The whole table as a map, built on its first use; the app itself looks keys up without it.
const std::map<std::string, Translation>& translations();

// The text of a key in a language. There is no fallback language; a key the table lacks
// (a programming error the tests rule out) gives the key itself, as a copy: the key may be a
// temporary.
std::string translate(const std::string& key, const std::string& language);

// The text of a key with its "%1", "%2", ... replaced by the numbers given, and each
// "%N[one|more]" by the word that agrees with number N (one for "1").
std::string translateWith(const std::string& key, const std::string& language,
                          const std::vector<std::string>& numbers);

// A stretch of time as said: "2 Minuten 10 Sekunden", "1 minute", "45 segundos"; whole
// seconds, rounded up.
std::string timeInWords(long long millis, const std::string& language);

// What a screen reader says for an image file: the description of a picture that carries
// meaning, the name of an image button ("starten1-de_DE.png"); empty for decoration.
std::string imageDescription(const std::string& file, const std::string& language);

}  // namespace lv::app
