// The user's documents folder (XDG's, as xdg-user-dirs names it), where the desktop puts the
// journal's exports and looks for a file to import.
#pragma once
#include <optional>
#include <string>

namespace lv {

// XDG_DOCUMENTS_DIR from $XDG_CONFIG_HOME/user-dirs.dirs (or ~/.config/user-dirs.dirs), else
// ~/Documents; empty without a home.
std::string documentsFolder();
// Writes the file whole (a partly written export never stands under its name); returns its
// path, or empty when it cannot be written.
std::string writeDocument(const std::string& folder, const std::string& name,
                          const std::string& content);
// The text of a regular file in the folder, if it opens: at most maxBytes + 1 bytes of it, so
// that a caller can tell a file that is too large without more of it being read. Anything else
// under the name (a pipe, a device, a folder) is no document and gives nothing, at once.
std::optional<std::string> readDocument(const std::string& folder, const std::string& name,
                                        std::size_t maxBytes);

}  // namespace lv
