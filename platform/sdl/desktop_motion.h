// Whether the desktop asks for less motion: GNOME's "enable-animations" switched off.
#pragma once

namespace lv::sdl {

// False where the setting does not exist (no GNOME schema installed) or cannot be read.
bool desktopAsksForReducedMotion();

}  // namespace lv::sdl
