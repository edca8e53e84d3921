/*
 * Walks the set fields of an AppState and hands each to the callback as a StoreValue, skipping
 * unset ones; three helpers convert by kind of field.
 */
#include "app/core/appstate.h"

namespace lv::app {

void forEachSetField(const AppState& st,
                     const std::function<void(const char* name, const StoreValue& v)>& fn) {
  auto text = [&](const char* k, const std::optional<std::string>& v) {
    if (v) fn(k, StoreValue{*v});
  };
  // Takes optional ints and doubles alike; a StoreValue holds its numbers as double, so a count of
  // 5 goes out as 5.0.
  auto num = [&](const char* k, const auto& v) {
    if (v) fn(k, StoreValue{static_cast<double>(*v)});
  };
  auto val = [&](const char* k, const std::optional<StoreValue>& v) {
    if (v) fn(k, *v);
  };
  // The fields are listed by hand: one added to AppState stays out until it has a line here.
  text("language", st.language);
  num("mediTag", st.mediTag);
  num("medDauer", st.medDauer);
  num("gongAnzahl", st.gongAnzahl);
  val("gong", st.gong);
  num("spielMusik", st.spielMusik);
  val("musik", st.musik);
  num("meinGamma", st.meinGamma);
  num("maxArchiv", st.maxArchiv);
  num("einleitungen", st.einleitungen);
  num("kommtVonArchiv", st.kommtVonArchiv);
  num("mediArchivTag", st.mediArchivTag);
  text("helpUeberschrift", st.helpUeberschrift);
  text("helpDatei", st.helpDatei);
}

}  // namespace lv::app
