// The scenario runner's JSON: texts escaped, numbers compact, stored values as what they are.
#pragma once
#include <string>

#include "engine/types.h"

namespace lv::sim {

std::string jsonText(const std::string& s);
// Whole values without a fraction, others with up to 3 decimals.
std::string jsonNumber(double v);
// A number as a JSON number, a text as a JSON string.
std::string jsonValue(const StoreValue& v);

}  // namespace lv::sim
