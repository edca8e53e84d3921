#include "app/core/settingsbox.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "app/core/appstate.h"

namespace lv::app {

std::optional<double> numericValue(const StoreValue& v) {
  if (auto* d = std::get_if<double>(&v)) {
    if (std::isfinite(*d)) return *d;
    return std::nullopt;
  }
  const std::string& t = std::get<std::string>(v);
  // Plain decimal notation only: digits with an optional sign and fraction.
  if (t.empty() || t.size() > 32) return std::nullopt;
  std::size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  bool digits = false, dot = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9')
      digits = true;
    else if (t[i] == '.' && !dot)
      dot = true;
    else
      return std::nullopt;
  }
  if (!digits) return std::nullopt;
  return std::strtod(t.c_str(), nullptr);
}

std::optional<int> SettingsBox::wholeNumber(const std::string& key, int minimum,
                                            int maximum) const {
  auto v = box_.get(key);
  if (!v) return std::nullopt;
  auto n = numericValue(*v);
  if (!n || std::floor(*n) != *n || *n < minimum || *n > maximum) return std::nullopt;
  return static_cast<int>(*n);
}

std::optional<int> SettingsBox::count(const std::string& key, int minimum, int maximum) const {
  auto v = box_.get(key);
  if (!v) return std::nullopt;
  auto n = numericValue(*v);
  if (!n) return std::nullopt;
  return static_cast<int>(
      std::clamp(std::floor(*n), static_cast<double>(minimum), static_cast<double>(maximum)));
}

std::optional<double> SettingsBox::number(const std::string& key, double minimum,
                                          double maximum) const {
  auto v = box_.get(key);
  if (!v) return std::nullopt;
  auto n = numericValue(*v);
  if (!n || *n < minimum || *n > maximum) return std::nullopt;
  return *n;
}

std::optional<StoreValue> SettingsBox::choice(const std::string& key, int minimum,
                                              int maximum) const {
  auto n = wholeNumber(key, minimum, maximum);
  if (!n) return std::nullopt;
  auto v = box_.get(key);
  // A text must be the plain digits that file names are built from ("3", not "03").
  if (std::holds_alternative<std::string>(*v) && std::get<std::string>(*v) != std::to_string(*n))
    return std::nullopt;
  return v;
}

void SettingsBox::addMinutes(int minutes) { box_.add(keys::gesamtMinuten, minutes, 0, INT_MAX); }

bool SettingsBox::save() {
  if (store_.unread() && store_.retryRead() && onRead_) onRead_();
  return store_.save();
}

int SettingsBox::gesamtMinuten() const {
  return count(keys::gesamtMinuten, 0, INT_MAX).value_or(0);
}

std::string decimalText(const StoreValue& v) {
  if (auto* d = std::get_if<double>(&v)) {
    if (std::floor(*d) == *d && std::fabs(*d) < 1e15)
      return std::to_string(static_cast<long long>(*d));
    std::string s = std::to_string(*d);
    while (!s.empty() && s.back() == '0') s.pop_back();
    return s;
  }
  return std::get<std::string>(v);
}

std::string decimalText(const std::optional<StoreValue>& v) { return v ? decimalText(*v) : ""; }

}  // namespace lv::app
