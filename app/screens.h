// The table of the app's screens: name, what the screen is for, how it is built, and the
// hardware back key's target. The one place that knows every screen and its folder.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/context.h"
#include "app/frame/screennavigator.h"

namespace lv::app {

struct ScreenEntry {
  const char* name;
  const char* purpose;  // a few words, so that names alike are told apart
  std::unique_ptr<Scene> (*make)(AppContext&);
  ScreenRoute::BackRule back;  // empty: the back key quits the app
};

const std::vector<ScreenEntry>& screenTable();
// The table as navigation takes it, with factories bound to a context.
std::vector<ScreenRoute> screenRoutes(AppContext& ctx);

}  // namespace lv::app
