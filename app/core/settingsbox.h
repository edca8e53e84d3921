// settingsBox: the one persistent box "settings", with the one table of its eleven keys (kind,
// range, default) that start-up, the screens, the backup and its import all read by.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

// How a stored value is read. A decimal text counts as the number it spells throughout.
enum class SettingKind {
  // Minutes, gong counts and days: any usable number, a fraction rounded down and a value
  // outside the range brought to its nearer end, so that no count is lost to a stray value.
  Count,
  // A switch or a choice: a whole number in range, else unset.
  Whole,
  // A gong or a piece: as Whole, and kept in the form it was written in; a text must be the
  // plain digits that file names are built from ("3", not "03").
  Choice,
  // The brightness: a number in range, else unset.
  Fraction,
};

struct Setting {
  const char* key;
  SettingKind kind;
  double minimum, maximum;
  double fallback;  // the default (tagImMonat's is today's day of the month)
  // A backup brings it back. The day-of-month marker stays this device's, so the course does
  // not move twice; the total is not set but added to, and never falls.
  bool restored;
};

inline constexpr double kLargestInt = 2147483647;

// In the order start-up fills their defaults (the gamma and the archive bound come last).
inline constexpr Setting kSettings[] = {
    {keys::einleitungen, SettingKind::Whole, 0, 1, 1, true},
    {keys::gong, SettingKind::Choice, 1, 8, 1, true},
    {keys::musik, SettingKind::Choice, 1, 5, 1, true},
    {keys::spielMusik, SettingKind::Whole, 0, 1, 0, true},
    {keys::tag, SettingKind::Count, 1, kLargestInt - 1, 1, true},
    {keys::dauer, SettingKind::Count, 1, 120, 5, true},
    {keys::anzahl, SettingKind::Count, 0, 120, 1, true},
    {keys::gesamtMinuten, SettingKind::Count, 0, kLargestInt, 0, false},
    {keys::tagImMonat, SettingKind::Count, 1, 31, 1, false},
    {keys::gamma, SettingKind::Fraction, 0, 1, 0.7, true},
    {keys::maxArchiv, SettingKind::Count, 0, kLargestInt, 0, true},
};

// The entry of a key of the table; null for a key it does not have.
const Setting* findSetting(std::string_view key);
// The entry of a key the code names (an unknown one is a programming error).
const Setting& setting(std::string_view key);
// The default of a whole-number setting, for a state field that is still unset.
int defaultWhole(std::string_view key);

// A stored value as its setting's kind reads it; nothing when it counts as unset.
std::optional<double> readSetting(const Setting& s, const std::optional<StoreValue>& stored);
// A value a file brings for a setting, exactly as the app writes it: a number of the kind (a
// whole one for every kind but Fraction) within the range, or a text of its plain digits;
// nothing for anything else, which the file is then refused for.
std::optional<StoreValue> acceptedSetting(const Setting& s, const StoreValue& given);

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
  // Saves every change in memory (every box's, the journal's) in one transaction (a
  // session's minutes and the end of its running record go together); while the file could
  // not be read yet, it is read first (onRead then takes its values) and nothing is saved
  // until that succeeds. A failure is kept in trouble() and said on the start screen; false
  // then, for a caller that says more itself.
  bool save();
  // True while the stored values could not be read yet.
  bool unread() const { return store_.unread(); }
  StoreTrouble trouble() const { return store_.trouble(); }
  void onRead(std::function<void()> fn) { onRead_ = std::move(fn); }

  // A key's value as its kind reads it (see SettingKind), as a whole number or a number.
  std::optional<int> whole(std::string_view key) const;
  std::optional<double> number(std::string_view key) const;
  // gong and musik: in the form they were written in.
  std::optional<StoreValue> choice(std::string_view key) const;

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
