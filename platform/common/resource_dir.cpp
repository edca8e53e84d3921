#include "platform/common/resource_dir.h"

#include <algorithm>
#include <filesystem>

#include "platform/common/file_bytes.h"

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

namespace {

// True when `path` is `folder` or lies below it; both are real paths.
bool inside(const fs::path& path, const fs::path& folder) {
  auto [f, p] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return f == folder.end();
}

// The longest text a resource may be; a longer one counts as damaged rather than being read
// and laid out whole.
constexpr std::uintmax_t kLongestText = 1024 * 1024;

// A plain file that can be read; anything the file system cannot even describe is missing.
bool readableFile(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec) || ec) return false;
  return openForReading(path) != nullptr;
}

}  // namespace

std::optional<std::string> ResourceDir::resolve(const std::string& name) const {
  // A resource is a plain file name: anything that could leave the folder does not exist.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\\') != std::string::npos || name.find('\0') != std::string::npos)
    return std::nullopt;
  fs::path path = fs::path(folder_) / name;
  // A symlink may lead anywhere: only a file whose real path lies in the folder's real path is
  // the folder's (the folder itself may be a link, as a packaged install can be).
  std::error_code ec;
  fs::path real = fs::canonical(path, ec);
  if (ec) {
    // Not there at all: the plain path, which opens nothing. A name that cannot be followed
    // (a loop, too long, no permission) or a dangling link is not there either.
    std::error_code linkEc;
    bool link = fs::is_symlink(path, linkEc);
    if (ec == std::errc::no_such_file_or_directory && !link && !linkEc) return path.string();
    return std::nullopt;
  }
  fs::path folder = fs::canonical(folder_, ec);
  if (ec || !inside(real, folder)) return std::nullopt;
  // Only plain files: a folder is no resource, and a pipe or device would block at its open.
  if (!fs::is_regular_file(real, ec) || ec) return std::nullopt;
  return real.string();
}

bool ResourceDir::exists(const std::string& name) const {
  auto path = resolve(name);
  return path && readableFile(*path);
}

std::optional<std::string> ResourceDir::readText(const std::string& name) const {
  auto path = resolve(name);
  if (!path || !readableFile(*path)) return std::nullopt;
  std::error_code ec;
  if (fs::file_size(*path, ec) > kLongestText || ec) return std::nullopt;
  // All of it, should it have grown since its size was looked at.
  return readFile(*path);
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

std::string densityRendering(const std::string& file, int density) {
  auto dot = file.rfind('.');
  if (density == 1 || dot == std::string::npos) return file;
  return file.substr(0, dot) + "@" + std::to_string(density) + "x" + file.substr(dot);
}

std::optional<Size> readImageSize(const std::string& path) {
  File file = openForReading(path);
  if (!file) return std::nullopt;
  std::FILE* f = file.get();
  unsigned char h[24] = {};
  const std::size_t got = std::fread(h, 1, sizeof h, f);
  auto be16 = [](const unsigned char* p) { return (p[0] << 8) | p[1]; };
  auto be32 = [](const unsigned char* p) {
    return (static_cast<unsigned>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
  };
  if (got >= 24 && h[0] == 0x89 && h[1] == 'P' && h[2] == 'N' && h[3] == 'G')
    return Size{static_cast<float>(be32(h + 16)), static_cast<float>(be32(h + 20))};
  if (got >= 4 && h[0] == 0xFF && h[1] == 0xD8) {
    // Walk the JPEG segments to the first start-of-frame marker.
    if (std::fseek(f, 2, SEEK_SET) != 0) return std::nullopt;
    unsigned char seg[9];
    while (std::fread(seg, 1, 4, f) == 4) {
      if (seg[0] != 0xFF) return std::nullopt;
      int marker = seg[1];
      int len = be16(seg + 2);
      bool sof =
          marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (sof) {
        if (std::fread(seg, 1, 5, f) != 5) return std::nullopt;
        return Size{static_cast<float>(be16(seg + 3)), static_cast<float>(be16(seg + 1))};
      }
      if (len < 2) return std::nullopt;
      if (std::fseek(f, len - 2, SEEK_CUR) != 0) return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace lv
