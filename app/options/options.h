// The options screens: the options list and its sub-screens.
#pragma once
#include <memory>
#include <string>

#include "app/frame/screen.h"

namespace lv::app {

std::unique_ptr<Scene> makeEinstellungen(AppContext& ctx);
std::unique_ptr<Scene> makeSound(AppContext& ctx);
std::unique_ptr<Scene> makeMusik(AppContext& ctx);
std::unique_ptr<Scene> makeEinleitungen(AppContext& ctx);
std::unique_ptr<Scene> makeStatistik(AppContext& ctx);
std::unique_ptr<Scene> makeBewerten(AppContext& ctx);

// The title bar of an option sub-screen with its picture centred under it, fading in over
// 500 ms; returns the picture, below which the screen goes on.
ImageNode& addTitleAndPicture(AppContext& ctx, Group& view, const std::string& title,
                              const std::string& image);

}  // namespace lv::app
