// Where a program finds its resource folder: beside it, in an installed or unpacked tree, or,
// in the build folder only, in the source tree.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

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

// A resource is a plain file name of a regular file: "sub/x.png" names none even where sub/
// holds an x.png, and a pipe or a folder under an image's name is missing. The canvas and the
// mixer open whatever resolve() gives them, so it must give nothing that could block an open.
TEST(ResourceDir, OnlyPlainNamesOfRegularFilesAreResources) {
  const fs::path folder =
      fs::path(testing::TempDir()) / ("lumivara-plain-" + std::to_string(getpid()));
  fs::create_directories(folder / "sub");
  fs::create_directories(folder / "ordner.png");
  // The header of a 7 x 5 PNG: enough for its size to be read.
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x07\0\0\0\x05", 24);
  for (const fs::path& p : {folder / "bild.png", folder / "sub" / "x.png"})
    std::ofstream(p, std::ios::binary) << png;
  ASSERT_EQ(::mkfifo((folder / "rohr.png").c_str(), 0644), 0);
  lv::ResourceDir dir(folder.string());
  ASSERT_TRUE(dir.resolve("bild.png"));
  EXPECT_TRUE(dir.exists("bild.png"));
  const auto size = dir.imageSize("bild.png");
  ASSERT_TRUE(size);
  EXPECT_EQ(std::make_pair(size->w, size->h), std::make_pair(7.f, 5.f));
  for (const char* name : {"sub/x.png", "./bild.png", "rohr.png", "ordner.png", "sub"}) {
    EXPECT_FALSE(dir.resolve(name)) << name;
    EXPECT_FALSE(dir.exists(name)) << name;
    EXPECT_FALSE(dir.imageSize(name)) << name;
    EXPECT_FALSE(dir.readText(name)) << name;
  }
  fs::remove_all(folder);
}

}  // namespace
