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

  // The first of: an explicit folder, resources/ beside the executable, the source tree's.
  // The project's own resources/ folder, as the build knew it.
  static std::string sourceTreeFolder();
  static std::string locate(const std::string& explicitDir, const std::string& executablePath,
                            const std::string& sourceTreeDir);

 private:
  std::string folder_;
};

// Width and height of a PNG or JPEG file read from its header.
std::optional<Size> readImageSize(const std::string& path);

}  // namespace lv
