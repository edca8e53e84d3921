// The XDG desktop portal's file chooser through libportal, used only where a session bus is
// there and a portal is on it, so that a desktop without one (and every test) never waits.
#pragma once
#include <optional>
#include <string>

namespace lv::sdl {

bool portalAvailable();
// The path the user chose in the portal's save dialog (suggesting `name`), or nothing when
// the dialog was closed without one. The window waits while the dialog is open.
std::optional<std::string> portalSavePath(const std::string& title, const std::string& name);
// The path of a file picked in the portal's open dialog, or nothing.
std::optional<std::string> portalOpenPath(const std::string& title);

}  // namespace lv::sdl
