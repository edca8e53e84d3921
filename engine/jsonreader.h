// A strict reader of JSON texts that come from outside (an imported backup), on nlohmann-json,
// and the writer that goes with it.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace lv {

// Keeps members in the order they were written, so a file reads as it was written.
using Json = nlohmann::ordered_json;

struct JsonLimits {
  std::size_t maxBytes = 8 * 1024 * 1024;
  int maxDepth = 16;  // objects and arrays inside each other
};

// The value of a text that is exactly one JSON value (RFC 8259: numbers without '+' or leading
// zeros, strings of valid UTF-8 with only the defined escapes, nothing after the value but
// blanks, no byte-order mark, no NUL byte), in which no object holds a member twice, nested at
// most maxDepth deep and no longer than maxBytes; nothing for any other text.
std::optional<Json> readJson(std::string_view text, const JsonLimits& limits = {});

// A value as JSON text (indent < 0: on one line); text that is not valid UTF-8 is written with
// U+FFFD in its place.
std::string dumpJson(const Json& value, int indent = -1);

}  // namespace lv
