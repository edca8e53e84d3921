/*
 * Finds the user's documents folder and moves whole files into and out of it. The folder comes
 * from the first usable line of user-dirs.dirs, else from the home folder. Writing and reading
 * take the folder from their caller, and an empty one, as a missing home gives, makes both report
 * failure.
 */
#include "platform/common/documents.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/common/file_bytes.h"

namespace lv {

std::string documentsFolder() {
  const char* home = std::getenv("HOME");
  const std::string homeDir = home && *home ? home : "";
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string configDir =
      config && *config ? config : (homeDir.empty() ? "" : homeDir + "/.config");
  // A few lines; more than this is no file of xdg-user-dirs' making.
  constexpr std::size_t kLongestDirs = 64 * 1024;
  const std::string dirs = readFileStart(configDir + "/user-dirs.dirs", kLongestDirs).value_or("");
  for (std::size_t at = 0; at < dirs.size();) {
    std::size_t end = dirs.find('\n', at);
    if (end == std::string::npos) end = dirs.size();
    const std::string line = dirs.substr(at, end - at);
    at = end + 1;
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    // The prefix test comes first, so back() is never called on an empty line.
    if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    // With a home of /home/u, $HOME/Docs becomes /home/u/Docs: dropping five characters leaves the
    // slash.
    if (value.rfind("$HOME", 0) == 0) value = homeDir + value.substr(5);
    // A documents folder set to the home itself means "none": keep the files apart anyway.
    if (!value.empty() && value[0] == '/' && value != homeDir && value != homeDir + "/")
      return value;
  }
  return homeDir.empty() ? "" : homeDir + "/Documents";
}

std::string writeDocument(const std::string& folder, const std::string& name,
                          const std::string& content) {
  namespace fs = std::filesystem;
  if (folder.empty() || name.empty() || name.find('/') != std::string::npos) return "";
  std::error_code ec;
  // The error is not looked at: without the folder the open below fails.
  fs::create_directories(folder, ec);
  const fs::path target = fs::path(folder) / name;
  // In the same folder as the target, so the rename stays within one file system and can replace
  // an older file in one step.
  const fs::path partial = fs::path(folder) / ("." + name + ".partial");
  bool written = false;
  if (std::FILE* out = std::fopen(partial.string().c_str(), "wb")) {
    written = std::fwrite(content.data(), 1, content.size(), out) == content.size();
    // Closing flushes the last bytes: a full disk may only show here.
    written = std::fclose(out) == 0 && written;
  }
  if (!written) {
    fs::remove(partial, ec);
    return "";
  }
  fs::rename(partial, target, ec);
  if (ec) {
    fs::remove(partial, ec);
    return "";
  }
  return target.string();
}

std::optional<std::string> readDocument(const std::string& folder, const std::string& name,
                                        std::size_t maxBytes) {
  if (folder.empty()) return std::nullopt;
  // The extra byte lets exactly maxBytes pass while anything longer comes back as maxBytes + 1.
  return readFileStart((std::filesystem::path(folder) / name).string(), maxBytes + 1);
}

}  // namespace lv
