/*
 * Formats single values as JSON text, for callers that assemble the objects around them.
 */
#include "main/json.h"

#include <cmath>
#include <cstdio>
#include <variant>

#include "engine/json.h"

namespace lv::sim {

std::string jsonText(const std::string& s) { return jsonQuoted(s); }

std::string jsonNumber(double v) {
  // JSON has no notation for NaN or infinity.
  if (!std::isfinite(v)) return "0";
  double r = std::round(v);
  // The size limit keeps the cast below within the range of long long.
  if (std::fabs(v - r) < 1e-6 && std::fabs(r) < 1e15) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(r));
    return buf;
  }
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  // 2.0004 prints as "2.000", loses its zeros and then the bare point: "2".
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

std::string jsonValue(const StoreValue& v) {
  if (auto d = std::get_if<double>(&v)) return jsonNumber(*d);
  return jsonText(std::get<std::string>(v));
}

}  // namespace lv::sim
