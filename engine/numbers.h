// Numbers read from text the user or a file gave us: options, clock texts, stored window
// places, stored values, imported files. One reader, so every caller rejects the same junk.
#pragma once
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string>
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

// The number a decimal text spells: an optional sign, digits with at most one '.' among them
// ("12", "-3", "+7", "600.5", ".5"), at most 32 characters; nothing for anything else (" 3",
// "1e3", "0x10", "inf", "", "."). The one reading of a text as a number: stored values,
// the store's additions, imported files.
inline std::optional<double> decimalNumber(std::string_view text) {
  if (text.empty() || text.size() > 32) return std::nullopt;
  std::size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  bool digits = false, dot = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9')
      digits = true;
    else if (text[i] == '.' && !dot)
      dot = true;
    else
      return std::nullopt;
  }
  if (!digits) return std::nullopt;
  return std::strtod(std::string(text).c_str(), nullptr);
}

// True when the text is the number as this app writes it: a whole number in plain digits
// with a '-' when negative and no leading zero ("12", "0", "-3"; not "+12", "012", "12.0").
inline bool canonicalWhole(std::string_view text, long long& out) {
  long long value = 0;
  if (!parseWhole(text, value)) return false;
  if (std::to_string(value) != text) return false;
  out = value;
  return true;
}

}  // namespace lv
