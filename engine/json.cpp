/*
 * Builds a quoted JSON string byte by byte, escaping what may not stand bare.
 */
#include "engine/json.h"

#include <cstdio>

namespace lv {

std::string jsonQuoted(const std::string& text) {
  std::string out = "\"";
  // Unsigned, so that bytes from 0x80 up, as in UTF-8 sequences, fail the control-character test
  // below and are copied unchanged.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

}  // namespace lv
