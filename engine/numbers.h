// Whole numbers read from text the user or a file gave us: options, clock texts, stored
// window places, imported journal lines. One reader, so every caller rejects the same junk.
#pragma once
#include <charconv>
#include <string_view>
#include <system_error>

namespace lv {

// True when the whole of `text` is one decimal number (an optional '-' for signed types, no
// blanks, no '+') that fits in T; `out` is left alone otherwise.
template <class T>
bool parseWhole(std::string_view text, T& out) {
  T value{};
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc{} || at != end) return false;
  out = value;
  return true;
}

// As parseWhole, and the number lies in [lo, hi].
template <class T>
bool parseWholeIn(std::string_view text, T lo, T hi, T& out) {
  T value{};
  if (!parseWhole(text, value) || value < lo || value > hi) return false;
  out = value;
  return true;
}

}  // namespace lv
