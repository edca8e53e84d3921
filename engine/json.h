// JSON text quoting, shared by everything that writes JSON: the runner's listings, the
// journal's backup and the browser's accessibility mirror.
#pragma once
#include <string>

namespace lv {

// The text as a JSON string, quotes included; control characters are escaped.
std::string jsonQuoted(const std::string& text);

}  // namespace lv
