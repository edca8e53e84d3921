// Where a program finds its resource folder: beside it, in an installed or unpacked tree, or,
// in the build folder only, in the source tree.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/common/resource_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(ResourceDir, LocateFollowsTheProgramsPlace) {
  const fs::path root =
      fs::path(testing::TempDir()) / ("lumivara-locate-" + std::to_string(getpid()));
  const fs::path build = root / "build", source = root / "src" / "resources";
  for (const fs::path& d :
       {build / "tests", root / "usr" / "bin", root / "usr" / "share" / "lumivara",
        root / "opt" / "bin", root / "beside" / "resources", source})
    fs::create_directories(d);
  struct Case {
    const char* what;
    std::string explicitDir, executable, expected;
  } cases[] = {
      {"an explicit folder wins", "/elsewhere", (root / "usr/bin/lumivara").string(), "/elsewhere"},
      {"resources/ beside the program", "", (root / "beside/lumivara").string(),
       (root / "beside/resources").string()},
      {"an installed tree", "", (root / "usr/bin/lumivara").string(),
       (root / "usr/share/lumivara").string()},
      {"the build folder falls back on the source tree", "", (build / "lumivara").string(),
       source.string()},
      {"and so does a program in a folder under it", "", (build / "tests/lumivara").string(),
       source.string()},
      // Not the build machine's source tree: the installed place, which a message then names.
      {"a tree without resources", "", (root / "opt/bin/lumivara").string(),
       (root / "opt/share/lumivara").string()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lv::ResourceDir::locate(c.explicitDir, c.executable, source.string(), build.string()),
              c.expected)
        << c.what;
  fs::remove_all(root);
}

}  // namespace
