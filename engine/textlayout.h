// Word wrapping, shared by every backend: a backend only measures runs of text.
#pragma once
#include <string>
#include <vector>

#include "engine/services.h"

namespace lv {

// Breaks text into lines no wider than maxWidth (0: no limit). Explicit "\n" always breaks.
// A single word wider than the limit is broken between characters.
std::vector<std::string> wrapText(const std::string& utf8, float maxWidth, float size, bool bold,
                                  const TextMetrics& metrics);

// Number of code points, for metrics that count characters.
std::size_t utf8Length(const std::string& s);

}  // namespace lv
