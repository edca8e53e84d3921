/*
 * Checks stored settings against the kSettings table, so that kind and range are applied in one
 * place. A getter of SettingsBox takes the raw value from the box and passes it with the key's row
 * to readSetting, which repairs or rejects it; to the caller a rejected value looks like a missing
 * one. Values a file brings go through acceptedSetting instead, which repairs nothing. The getters
 * do not write their corrections back; readSettings does that for counts.
 */
#include "app/core/settingsbox.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "app/core/appstate.h"
#include "engine/numbers.h"

namespace lv::app {

std::optional<double> numericValue(const StoreValue& v) {
  if (auto* d = std::get_if<double>(&v)) {
    // A NaN would pass std::clamp unchanged and reach an int cast, so stored numbers that are not
    // finite end here.
    if (std::isfinite(*d)) return *d;
    return std::nullopt;
  }
  return decimalNumber(std::get<std::string>(v));
}

const Setting* findSetting(std::string_view key) {
  for (const Setting& s : kSettings)
    if (key == s.key) return &s;
  return nullptr;
}

const Setting& setting(std::string_view key) {
  const Setting* s = findSetting(key);
  if (!s) throw std::logic_error("no setting " + std::string(key));
  return *s;
}

int defaultWhole(std::string_view key) { return static_cast<int>(setting(key).fallback); }

std::optional<double> readSetting(const Setting& s, const std::optional<StoreValue>& stored) {
  if (!stored) return std::nullopt;
  auto n = numericValue(*stored);
  if (!n) return std::nullopt;
  switch (s.kind) {
    case SettingKind::Count:
      // Rounding comes before the clamp: for dauer (1 to 120) 0.5 becomes 0 and then 1, and 500
      // becomes 120.
      return std::clamp(std::floor(*n), s.minimum, s.maximum);
    case SettingKind::Choice:
      // A text must be the plain digits that file names are built from ("3", not "03").
      if (auto* t = std::get_if<std::string>(&*stored); t && *t != decimalText(StoreValue{*n}))
        return std::nullopt;
      [[fallthrough]];
    case SettingKind::Whole:
      if (std::floor(*n) != *n || *n < s.minimum || *n > s.maximum) return std::nullopt;
      return *n;
    case SettingKind::Fraction:
      if (*n < s.minimum || *n > s.maximum) return std::nullopt;
      return *n;
  }
  return std::nullopt;
}

std::optional<StoreValue> acceptedSetting(const Setting& s, const StoreValue& given) {
  double n = 0;
  if (auto* d = std::get_if<double>(&given)) {
    n = *d;
  } else {
    long long whole = 0;
    if (!canonicalWhole(std::get<std::string>(given), whole)) return std::nullopt;
    n = static_cast<double>(whole);
  }
  // Out of range is refused here, not clamped: 500 for dauer gives nothing.
  if (!std::isfinite(n) || n < s.minimum || n > s.maximum) return std::nullopt;
  if (s.kind != SettingKind::Fraction && std::floor(n) != n) return std::nullopt;
  return given;
}

std::optional<int> SettingsBox::whole(std::string_view key) const {
  auto n = readSetting(setting(key), box_.get(std::string(key)));
  if (!n) return std::nullopt;
  return static_cast<int>(std::floor(*n));
}

std::optional<double> SettingsBox::number(std::string_view key) const {
  return readSetting(setting(key), box_.get(std::string(key)));
}

std::optional<StoreValue> SettingsBox::choice(std::string_view key) const {
  auto v = box_.get(std::string(key));
  if (!readSetting(setting(key), v)) return std::nullopt;
  return v;
}

void SettingsBox::addMinutes(int minutes) {
  box_.add(keys::gesamtMinuten, minutes, 0, kLargestInt);
}

bool SettingsBox::save() {
  // The callback runs before the save, so that what it writes into the box goes out with it. It
  // runs only when a retry has just succeeded.
  if (store_.unread() && store_.retryRead() && onRead_) onRead_();
  return store_.save();
}

int SettingsBox::gesamtMinuten() const { return whole(keys::gesamtMinuten).value_or(0); }

std::string decimalText(const StoreValue& v) {
  if (auto* d = std::get_if<double>(&v)) {
    if (std::floor(*d) == *d && std::fabs(*d) < 1e15)
      return std::to_string(static_cast<long long>(*d));
    // std::to_string writes six decimals, so 0.7 is "0.700000" until the zeros are cut.
    std::string s = std::to_string(*d);
    while (!s.empty() && s.back() == '0') s.pop_back();
    return s;
  }
  return std::get<std::string>(v);
}

std::string decimalText(const std::optional<StoreValue>& v) { return v ? decimalText(*v) : ""; }

}  // namespace lv::app
