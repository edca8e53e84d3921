// The one context object through which the app reaches its services and shared state.
#pragma once
#include "app/core/appstate.h"
#include "app/core/navigator.h"
#include "app/core/settingsbox.h"
#include "engine/engine.h"

namespace lv::app {

struct Buecher;      // app/info/buecher.h
class JournalStore;  // app/journal/journalstore.h

struct AppContext {
  AppContext(Engine& e, AppState& st, Navigator& n, JournalStore& j)
      : engine(e), services(e.services()), state(st), box(e.services().store), nav(n), journal(j) {}
  Engine& engine;
  Services& services;
  AppState& state;
  SettingsBox box;
  Navigator& nav;
  // The practice journal, saved with the settings box.
  JournalStore& journal;
  // Body-text colour, set at start-up (cd1, cd2, cd3).
  float cd1 = 0, cd2 = 0, cd3 = 0;
  Color bodyText() const { return {cd1, cd2, cd3, 1}; }
  // The store's troubles the user has tapped away on the start screen.
  StoreTrouble noticeDismissed;
  // Minutes start-up credited for a session whose process ended before it did; the start
  // screen says so once, then sets it to 0.
  int interruptedMinutes = 0;
  // Books data in place of the shipped books, for a fixture; null: the shipped books.
  const Buecher* buecher = nullptr;
};

}  // namespace lv::app
