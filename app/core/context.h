// The one context object through which the app reaches its services and shared state.
#pragma once
#include "app/core/appstate.h"
#include "app/core/settingsbox.h"
#include "app/frame/screennavigator.h"
#include "engine/engine.h"

namespace lv::app {

struct AppContext {
  explicit AppContext(Engine& e)
      : engine(e), services(e.services()), box(e.services().store), nav(e, state) {}
  Engine& engine;
  Services& services;
  AppState state;
  SettingsBox box;
  ScreenNavigator nav;
  // Body-text colour, set at start-up (cd1, cd2, cd3).
  float cd1 = 0, cd2 = 0, cd3 = 0;
  Color bodyText() const { return {cd1, cd2, cd3, 1}; }
};

}  // namespace lv::app
