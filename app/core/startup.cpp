#include "app/core/startup.h"

#include <type_traits>

#include "app/core/content.h"
#include "app/core/language.h"
#include "app/core/translations.h"

namespace lv::app {

namespace {

// What start-up writes into the box. While the stored values could not be read yet it writes
// nothing: defaults written then would be saved over the user's values once the file can be
// read.
struct Recorder {
  SettingsBox& box;
  bool on;
  void write(const char* key, const StoreValue& v) {
    if (on) box.write(key, v);
  }
  void write(const char* key, int v) {
    if (on) box.write(key, v);
  }
};

// Puts the table's default into the state field and the box when the key was unset.
template <class T>
void fillDefault(Recorder& box, std::optional<T>& field, const char* key,
                 std::optional<double> value = std::nullopt) {
  if (field) return;
  const double v = value.value_or(setting(key).fallback);
  if constexpr (std::is_same_v<T, StoreValue>)
    field = StoreValue{v};
  else
    field = static_cast<T>(v);
  box.write(key, StoreValue{v});
}

// A count as the box holds it; one that had to be brought into range is stored corrected, so
// that the file says what the app works with.
std::optional<int> readCount(Recorder& box, const char* key) {
  std::optional<int> n = box.box.whole(key);
  if (n && numericValue(*box.box.read(key)) != static_cast<double>(*n)) box.write(key, *n);
  return n;
}

}  // namespace

void readSettings(AppContext& ctx) {
  AppState& s = ctx.state;
  Recorder box{ctx.box, !ctx.box.unread()};
  const int dayCount = content::dayCount(*s.language);
  // Today's day of the month: the course moves on when it differs from the stored one.
  const int today = ctx.services.clock.localTime().day;

  // The stored values into the state, each as its kind in the settings table reads it.
  s.gong = ctx.box.choice(keys::gong);
  s.spielMusik = ctx.box.whole(keys::spielMusik);
  s.musik = ctx.box.choice(keys::musik);
  s.medDauer = readCount(box, keys::dauer);
  s.gongAnzahl = readCount(box, keys::anzahl);
  s.mediTag = readCount(box, keys::tag);
  s.meinGamma = ctx.box.number(keys::gamma);
  s.maxArchiv = readCount(box, keys::maxArchiv);
  s.einleitungen = ctx.box.whole(keys::einleitungen);
  s.kommtVonArchiv = 0;
  std::optional<int> tagImMonat = readCount(box, keys::tagImMonat);
  std::optional<int> gesamtMinuten = readCount(box, keys::gesamtMinuten);
  const bool maxArchivWasUnset = !s.maxArchiv;

  // Defaults for what the box did not hold, each into its field and the box, in this order.
  fillDefault(box, s.einleitungen, keys::einleitungen);
  fillDefault(box, s.gong, keys::gong);
  fillDefault(box, s.musik, keys::musik);
  fillDefault(box, s.spielMusik, keys::spielMusik);
  fillDefault(box, s.mediTag, keys::tag);
  fillDefault(box, s.medDauer, keys::dauer);
  fillDefault(box, s.gongAnzahl, keys::anzahl);
  fillDefault(box, gesamtMinuten, keys::gesamtMinuten);
  fillDefault(box, tagImMonat, keys::tagImMonat, today);

  // The course moves on by one whenever the day of the month differs.
  if (*tagImMonat != today) {
    s.mediTag = *s.mediTag + 1;
    box.write(keys::tag, *s.mediTag);
    box.write(keys::tagImMonat, today);
  }

  // The brightness a first session starts with.
  fillDefault(box, s.meinGamma, keys::gamma);

  // The archive lists the days reached, none on the very first run, never more than the
  // language's lessons.
  if (maxArchivWasUnset) {
    fillDefault(box, s.maxArchiv, keys::maxArchiv);
  } else if (*s.maxArchiv < *s.mediTag) {
    s.maxArchiv = *s.mediTag;
    box.write(keys::maxArchiv, *s.maxArchiv);
  }
  if (*s.maxArchiv > dayCount) {
    s.maxArchiv = dayCount;
    box.write(keys::maxArchiv, dayCount);
  }
}

void startUp(AppContext& ctx) {
  AppState& s = ctx.state;

  // Fresh screens on every entry, no back target yet.
  ctx.nav.configure();
  // No status bar over the app's screens.
  ctx.services.system.hideStatusBar();
  // The language, chosen once per run from the system's preferences; it also decides the day
  // count that readSettings bounds the archive by.
  SystemInfo info = ctx.services.system.systemInfo();
  s.language =
      chooseLanguage(info.platformName, info.osVersion, info.uiLanguage, info.localeLanguage);
  // Screen readers read the texts in this language, and the platform shows its own in it.
  ctx.engine.setLanguage(s.language->substr(0, 2));
  ctx.services.system.setTexts(
      {translate("Der Klang konnte nicht geladen werden.", *s.language),
       translate("Lumivara ist in einem anderen Tab geöffnet.", *s.language),
       translate("Hier öffnen", *s.language),
       translate("Lumivara konnte nicht geladen werden. Bitte prüfe die Verbindung.", *s.language),
       translate("Erneut versuchen", *s.language),
       translate("Die gespeicherten Einstellungen werden geladen …", *s.language)});
  // The stored settings into the state, with defaults, the course day and the archive bound.
  readSettings(ctx);
  // Once a file that could not be read is read, its values replace the defaults, with what
  // the user changed meanwhile on top.
  ctx.box.onRead([&ctx] { readSettings(ctx); });

  // The only save of start-up.
  ctx.box.save();

  // The body-text colour of every screen. Display objects are anchored at their top-left
  // corner by default, so there is no anchor to set.
  ctx.cd1 = kBodyRed;
  ctx.cd2 = kBodyGreen;
  ctx.cd3 = kBodyBlue;

  // From here the back key is the navigator's, and the start screen comes without a
  // transition.
  ctx.nav.installBackKeyHandler();
  ctx.nav.gotoScreen("menu", Transition::none());
}

}  // namespace lv::app
