// appState: the process-wide fields the screens share during one run. Unset until set.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "engine/types.h"

namespace lv::app {

struct AppState {
  std::optional<std::string> language;
  std::optional<int> mediTag;
  std::optional<int> medDauer;
  std::optional<int> gongAnzahl;
  // gong and musik keep the form they were stored in; readers go through decimalText.
  std::optional<StoreValue> gong;
  std::optional<int> spielMusik;
  std::optional<StoreValue> musik;
  std::optional<double> meinGamma;
  std::optional<int> maxArchiv;
  std::optional<int> einleitungen;
  std::optional<int> kommtVonArchiv;
  std::optional<int> mediArchivTag;
  std::optional<std::string> helpUeberschrift;
  std::optional<std::string> helpDatei;
};

// Every field that is set, in declaration order, by its name: texts as texts, counts and the
// brightness as numbers, gong and musik as they were stored. The one list of the fields for
// whatever shows or saves the whole state.
void forEachSetField(const AppState& st,
                     const std::function<void(const char* name, const StoreValue& v)>& fn);

// The decimal text of a number or a text: the number 3 and the text "3" both give "3".
std::string decimalText(const StoreValue& v);
std::string decimalText(const std::optional<StoreValue>& v);

}  // namespace lv::app
