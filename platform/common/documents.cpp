/*
 * Locates the documents folder from environment variables and the XDG user-dirs file, and stores
 * and loads files by folder and name. The functions share no state: a caller passes the folder it
 * got to the write or read call. Failure comes back as an empty string or nullopt, and an empty
 * folder counts as failure.
 */
#include "platform/common/documents.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace lv {

std::string documentsFolder() {
  const char* home = std::getenv("HOME");
  const std::string homeDir = home && *home ? home : "";
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string configDir =
      config && *config ? config : (homeDir.empty() ? "" : homeDir + "/.config");
  std::ifstream dirs(configDir + "/user-dirs.dirs");
  for (std::string line; std::getline(dirs, line);) {
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    // With HOME=/home/ann, "$HOME/Papers" becomes "/home/ann/Papers"; 5 is the length of "$HOME".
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
  // An error here is not checked, as opening the partial file then fails too.
  fs::create_directories(folder, ec);
  const fs::path target = fs::path(folder) / name;
  // In the same folder, so the rename stays within one file system.
  const fs::path partial = fs::path(folder) / ("." + name + ".partial");
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << content;
    // Buffered bytes must go out before the check, or a full disk would go unnoticed.
    out.flush();
    if (!out) {
      fs::remove(partial, ec);
      return "";
    }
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
  std::ifstream in(std::filesystem::path(folder) / name, std::ios::binary);
  if (!in) return std::nullopt;
  // With maxBytes 10, a 25-byte file yields 11 bytes.
  std::string text(maxBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

}  // namespace lv
