// Stand-in screens: a screen's name and its ways on and back, until the real screen exists.
#pragma once
#include <memory>
#include <string>

#include "app/frame/screen.h"

namespace lv::app {

std::unique_ptr<Scene> makeStandIn(AppContext& ctx, const std::string& name);

}  // namespace lv::app
