#include "platform/common/resource_dir.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace lv {

std::string ResourceDir::sourceTreeFolder() {
#ifdef LUMIVARA_SOURCE_RESOURCES
  return LUMIVARA_SOURCE_RESOURCES;
#else
  return "resources";
#endif
}

std::string ResourceDir::buildFolder() {
#ifdef LUMIVARA_BUILD_DIR
  return LUMIVARA_BUILD_DIR;
#else
  return "";
#endif
}

namespace fs = std::filesystem;

std::optional<std::string> ResourceDir::resolve(const std::string& name) const {
  // A resource is a plain file name: anything that could leave the folder does not exist.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\\') != std::string::npos || name.find('\0') != std::string::npos)
    return std::nullopt;
  return (fs::path(folder_) / name).string();
}

bool ResourceDir::exists(const std::string& name) const {
  auto path = resolve(name);
  if (!path || fs::is_directory(*path)) return false;
  std::ifstream f(*path, std::ios::binary);
  return f.good();
}

std::optional<std::string> ResourceDir::readText(const std::string& name) const {
  auto path = resolve(name);
  if (!path || fs::is_directory(*path)) return std::nullopt;
  std::ifstream f(*path, std::ios::binary);
  if (!f) return std::nullopt;
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::optional<Size> ResourceDir::imageSize(const std::string& name) const {
  auto path = resolve(name);
  if (!path) return std::nullopt;
  return readImageSize(*path);
}

std::string ResourceDir::locate(const std::string& explicitDir, const std::string& executablePath,
                                const std::string& sourceTreeDir, const std::string& buildDir) {
  if (!explicitDir.empty()) return explicitDir;
  std::error_code ec;
  fs::path installed;
  if (!executablePath.empty()) {
    fs::path folder = fs::absolute(executablePath, ec).parent_path();
    fs::path beside = folder / "resources";
    if (fs::is_directory(beside, ec)) return beside.string();
    installed = (folder.parent_path() / "share" / "lumivara").lexically_normal();
    if (fs::is_directory(installed, ec)) return installed.string();
    if (!buildDir.empty()) {
      fs::path build = fs::weakly_canonical(buildDir, ec);
      fs::path rel = fs::weakly_canonical(folder, ec).lexically_relative(build);
      bool insideBuild = !ec && !rel.empty() && *rel.begin() != "..";
      if (insideBuild) return sourceTreeDir;
    }
    return installed.string();
  }
  return sourceTreeDir;
}

std::optional<Size> readImageSize(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return std::nullopt;
  unsigned char h[24] = {};
  f.read(reinterpret_cast<char*>(h), sizeof h);
  auto be16 = [](const unsigned char* p) { return (p[0] << 8) | p[1]; };
  auto be32 = [](const unsigned char* p) {
    return (static_cast<unsigned>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
  };
  if (f.gcount() >= 24 && h[0] == 0x89 && h[1] == 'P' && h[2] == 'N' && h[3] == 'G')
    return Size{static_cast<float>(be32(h + 16)), static_cast<float>(be32(h + 20))};
  if (f.gcount() >= 4 && h[0] == 0xFF && h[1] == 0xD8) {
    // Walk the JPEG segments to the first start-of-frame marker.
    f.clear();
    f.seekg(2);
    unsigned char seg[9];
    while (f.read(reinterpret_cast<char*>(seg), 4)) {
      if (seg[0] != 0xFF) return std::nullopt;
      int marker = seg[1];
      int len = be16(seg + 2);
      bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                 marker != 0xCC;
      if (sof) {
        if (!f.read(reinterpret_cast<char*>(seg), 5)) return std::nullopt;
        return Size{static_cast<float>(be16(seg + 3)), static_cast<float>(be16(seg + 1))};
      }
      if (len < 2) return std::nullopt;
      f.seekg(len - 2, std::ios::cur);
    }
  }
  return std::nullopt;
}

}  // namespace lv
