// JSON text quoting for the writers that build their text themselves: the runner's listings
// and the browser's accessibility mirror (files from outside are read by engine/jsonreader.h).
#pragma once
#include <string>

namespace lv {

// The text as a JSON string, quotes included; control characters are escaped.
std::string jsonQuoted(const std::string& text);

}  // namespace lv
