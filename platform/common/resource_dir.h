// The resource folder on a file system: plain file names only, never outside the folder, not
// even through a symlink. A file the file system cannot describe or open counts as missing.
#pragma once
#include <string>

#include "engine/services.h"

namespace lv {

class ResourceDir : public ResourceFolder {
 public:
  explicit ResourceDir(std::string folder) : folder_(std::move(folder)) {}
  std::optional<std::string> resolve(const std::string& name) const override;
  bool exists(const std::string& name) const override;
  std::optional<std::string> readText(const std::string& name) const override;
  std::optional<Size> imageSize(const std::string& name) const override;
  const std::string& folder() const { return folder_; }

  // The project's own resources/ folder and the build folder, as the build knew them.
  static std::string sourceTreeFolder();
  static std::string buildFolder();
  // The first of: an explicit folder; resources/ beside the executable; ../share/lumivara from
  // the executable's folder (an installed or unpacked tree); the source tree's, only for an
  // executable inside the build folder, so an installed program never reads a build machine's
  // files. Without any of them, the installed place, for a message to name.
  static std::string locate(const std::string& explicitDir, const std::string& executablePath,
                            const std::string& sourceTreeDir, const std::string& buildDir);

 private:
  std::string folder_;
};

// The name of an image's rendering at `density` pixels per point, NAME@2x.EXT or NAME@3x.EXT;
// the name itself at 1, or for a name without an extension.
std::string densityRendering(const std::string& file, int density);

// Width and height of a PNG or JPEG file read from its header.
std::optional<Size> readImageSize(const std::string& path);

}  // namespace lv
