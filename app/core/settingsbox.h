// settingsBox: the one persistent box "settings" with its eleven keys and their valid ranges.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "engine/services.h"

namespace lv::app {

namespace keys {
inline constexpr const char* gong = "gong";
inline constexpr const char* spielMusik = "spielMusik";
inline constexpr const char* musik = "musik";
inline constexpr const char* dauer = "dauer";
inline constexpr const char* anzahl = "anzahl";
inline constexpr const char* tag = "tag";
inline constexpr const char* gamma = "gamma";
inline constexpr const char* maxArchiv = "maxArchiv";
inline constexpr const char* einleitungen = "einleitungen";
inline constexpr const char* tagImMonat = "tagImMonat";
inline constexpr const char* gesamtMinuten = "gesamtMinuten";
}  // namespace keys

class SettingsBox {
 public:
  static constexpr const char* boxName = "settings";
  explicit SettingsBox(KeyValueStore& store) : store_(store), box_(store.box(boxName)) {}

  std::optional<StoreValue> read(const std::string& key) const { return box_.get(key); }
  void write(const std::string& key, const StoreValue& v) { box_.set(key, v); }
  void write(const std::string& key, int v) { box_.set(key, static_cast<double>(v)); }
  // Minutes added to the total (or taken from it, when negative) as the file holds it at the
  // save, held at 0..2147483647: the one way the total changes, so that another process's
  // minutes are never lost and no sum overflows.
  void addMinutes(int minutes);
  // Saves, and with the settings every other box's writes and the journal's, in one
  // transaction (a session's minutes and the end of its running record go together); while
  // the file could not be read yet, it is read first (onRead then takes its values) and
  // nothing is saved until that succeeds.
  bool save();
  // True while the stored values could not be read yet.
  bool unread() const { return store_.unread(); }
  StoreTrouble trouble() const { return store_.trouble(); }
  void onRead(std::function<void()> fn) { onRead_ = std::move(fn); }

  // A stored value is only taken when it is of the right kind and inside its key's range;
  // anything else counts as unset. A decimal text is accepted where a number is expected.
  std::optional<int> wholeNumber(const std::string& key, int minimum, int maximum) const;
  // Minutes, gong counts and days: any usable number is taken, a fraction rounded down and a
  // value outside the range brought to its nearer end, so that no count is lost to a stray
  // value. Only a value that is no number at all counts as unset.
  std::optional<int> count(const std::string& key, int minimum, int maximum) const;
  std::optional<double> number(const std::string& key, double minimum, double maximum) const;
  // gong and musik: a whole number in range, kept in the form it was written in.
  std::optional<StoreValue> choice(const std::string& key, int minimum, int maximum) const;

  // The total minutes meditated (0 when unset or unusable).
  int gesamtMinuten() const;

 private:
  KeyValueStore& store_;
  KeyValueBox& box_;
  std::function<void()> onRead_;
};

// The numeric value of a stored number or decimal text, if it has one.
std::optional<double> numericValue(const StoreValue& v);

}  // namespace lv::app
