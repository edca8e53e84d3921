// The installed tree (`cmake --install`) and the Debian package, as CTest's fixtures made them
// from this build: their files, their validators, and the program in them showing the start
// screen from its own resources, moved or unpacked anywhere. Nothing is installed on the
// machine.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kWork = LUMIVARA_PACKAGE_WORK;  // where the fixtures put the tree and the package
const fs::path kSource = LUMIVARA_SOURCE_DIR;
const std::string kAppId = LUMIVARA_APP_ID;

struct Outcome {
  int status = -1;
  std::string output;  // standard output and error
};

Outcome run(const std::string& command) {
  Outcome r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
  int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

std::string readFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// A folder of one test, removed with it. It lies outside the build folder, where a program
// would fall back on the source tree's resources and so hide a tree that lacks its own.
class Scratch {
 public:
  explicit Scratch(const std::string& name)
      : dir_(fs::temp_directory_path() / ("lumivara-" + name + "-" + std::to_string(getpid()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

// The RGBA pixels of a PNG file; empty when it cannot be read.
struct Picture {
  int w = 0, h = 0;
  std::vector<Uint8> rgba;
  bool operator==(const Picture&) const = default;
};

Picture load(const fs::path& png) {
  Picture pic;
  SDL_Surface* s = IMG_Load(png.c_str());
  if (!s) return pic;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!c) return pic;
  pic.w = c->w;
  pic.h = c->h;
  for (int y = 0; y < c->h; ++y) {
    const Uint8* row = static_cast<const Uint8*>(c->pixels) + y * c->pitch;
    pic.rgba.insert(pic.rgba.end(), row, row + 4 * c->w);
  }
  SDL_FreeSurface(c);
  return pic;
}

// The first settled frame of a program on the offscreen driver, with a fresh store and a home
// of its own, so nothing of the machine's user is read or written.
Picture startScreen(const fs::path& program, const fs::path& dir) {
  fs::path home = dir / "home", shot = dir / "start.png";
  fs::create_directories(home);
  Outcome r = run("env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy HOME=" + quoted(home) +
                  " XDG_DATA_HOME=" + quoted(home / "data") + " " + quoted(program) +
                  " --locale de_DE --store " + quoted(dir / "settings.sqlite") + " --screenshot " +
                  quoted(shot));
  EXPECT_EQ(r.status, 0) << program << ": " << r.output;
  return load(shot);
}

// The start screen as the program in the build folder draws it from the source tree; a photo,
// a paper background and text give it many colours, where an empty or error frame has few.
const Picture& referenceStartScreen() {
  static const Picture pic = [] {
    Scratch s("reference");
    return startScreen(LUMIVARA_DESKTOP, s.dir());
  }();
  return pic;
}

std::size_t colours(const Picture& p) {
  std::set<Uint32> seen;
  for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4)
    seen.insert(p.rgba[i] << 16 | p.rgba[i + 1] << 8 | p.rgba[i + 2]);
  return seen.size();
}

void expectStartScreen(const Picture& shown) {
  const Picture& reference = referenceStartScreen();
  ASSERT_EQ(reference.w, 320) << "the offscreen display is 1024 x 768: the window opens at 1x";
  ASSERT_EQ(reference.h, 480);
  ASSERT_GT(colours(reference), 2000u);
  EXPECT_EQ(shown.w, reference.w);
  EXPECT_EQ(shown.h, reference.h);
  EXPECT_TRUE(shown == reference) << "the picture differs from the start screen";
}

fs::path tree() { return kWork / "tree" / "usr"; }

fs::path package() {
  for (const auto& e : fs::directory_iterator(kWork / "deb"))
    if (e.path().extension() == ".deb" && e.path().filename().string().rfind("lumivara_", 0) == 0)
      return e.path();
  return {};
}

TEST(InstallTree, HoldsTheProgramItsResourcesAndTheDesktopFiles) {
  std::vector<std::string> expected = {
      "bin/lumivara",
      "share/applications/" + kAppId + ".desktop",
      "share/metainfo/" + kAppId + ".metainfo.xml",
      "share/icons/hicolor/scalable/apps/" + kAppId + ".svg",
      "share/man/man1/lumivara.1.gz",
      "share/doc/lumivara/copyright",
      "share/doc/lumivara/changelog.gz",
  };
  for (int size : {48, 64, 128, 256, 512}) {
    std::string dim = std::to_string(size) + "x" + std::to_string(size);
    expected.push_back("share/icons/hicolor/" + dim + "/apps/" + kAppId + ".png");
  }
  for (const std::string& f : expected) EXPECT_TRUE(fs::is_regular_file(tree() / f)) << f;

  // Each icon is as large as the folder it is in says.
  for (int size : {48, 64, 128, 256, 512}) {
    std::string dim = std::to_string(size) + "x" + std::to_string(size);
    Picture icon = load(tree() / "share/icons/hicolor" / dim / "apps" / (kAppId + ".png"));
    EXPECT_EQ(std::make_pair(icon.w, icon.h), std::make_pair(size, size)) << dim;
  }

  // Every resource, and nothing else, in share/lumivara.
  std::set<std::string> source, installed;
  for (const auto& e : fs::directory_iterator(kSource / "resources"))
    source.insert(e.path().filename().string());
  for (const auto& e : fs::directory_iterator(tree() / "share/lumivara"))
    installed.insert(e.path().filename().string());
  EXPECT_EQ(installed, source);
}

TEST(InstallTree, DesktopEntryAndMetadataPassTheirValidators) {
  fs::path entry = tree() / "share/applications" / (kAppId + ".desktop");
  fs::path meta = tree() / "share/metainfo" / (kAppId + ".metainfo.xml");
  Outcome d = run("desktop-file-validate " + quoted(entry));
  EXPECT_EQ(d.status, 0) << d.output;
  EXPECT_EQ(d.output, "");
  Outcome a = run("appstreamcli validate --no-net " + quoted(meta));
  EXPECT_EQ(a.status, 0) << a.output;

  // The entry starts the program by name and shows the installed icon.
  std::string text = readFile(entry);
  EXPECT_NE(text.find("\nExec=lumivara\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nIcon=" + kAppId + "\n"), std::string::npos) << text;

  // The metadata's screenshots are the README's, by file name.
  std::string xml = readFile(meta);
  std::regex image("<image>[^<]*/([^/<]+)</image>");
  std::set<std::string> named;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), image); it != std::sregex_iterator();
       ++it)
    named.insert((*it)[1]);
  std::set<std::string> shots;
  for (const auto& e : fs::directory_iterator(kSource / "docs/screenshots"))
    shots.insert(e.path().filename().string());
  EXPECT_EQ(named, shots);
}

TEST(InstallTree, AMovedTreeShowsTheStartScreenFromItsOwnResources) {
  Scratch s("moved");
  fs::path moved = s.dir() / "somewhere" / "else";
  fs::create_directories(moved.parent_path());
  fs::copy(tree(), moved, fs::copy_options::recursive);
  expectStartScreen(startScreen(moved / "bin/lumivara", s.dir()));
}

TEST(Package, NamesItsVersionAndComputedDependencies) {
  fs::path deb = package();
  ASSERT_FALSE(deb.empty()) << "no package in " << kWork / "deb";
  std::string arch = run("dpkg --print-architecture").output;
  arch.erase(arch.find_last_not_of("\n") + 1);
  EXPECT_EQ(deb.filename().string(),
            std::string("lumivara_") + LUMIVARA_VERSION + "_" + arch + ".deb");
  Outcome fields = run("dpkg-deb -f " + quoted(deb) + " Package Version Depends");
  ASSERT_EQ(fields.status, 0) << fields.output;
  EXPECT_NE(fields.output.find("Package: lumivara\n"), std::string::npos) << fields.output;
  EXPECT_NE(fields.output.find(std::string("Version: ") + LUMIVARA_VERSION + "\n"),
            std::string::npos)
      << fields.output;
  // Libraries with the versions dpkg-shlibdeps found, and the fonts named by hand.
  for (const char* dep :
       {"libsdl2-2.0-0 (>= ", "libsdl2-ttf-2.0-0 (>= ", "libsqlite3-0 (>= ", "libmpg123-0 (>= ",
        "libvorbisfile3 (>= ", "libc6 (>= ", "fonts-dejavu-core"})
    EXPECT_NE(fields.output.find(dep), std::string::npos) << dep << " in " << fields.output;

  // The maintainer scripts refresh the menu's and the icon theme's caches.
  Scratch s("control");
  Outcome control = run("dpkg-deb -e " + quoted(deb) + " " + quoted(s.dir() / "DEBIAN"));
  ASSERT_EQ(control.status, 0) << control.output;
  for (const char* script : {"postinst", "postrm"}) {
    std::string text = readFile(s.dir() / "DEBIAN" / script);
    EXPECT_NE(text.find("update-desktop-database"), std::string::npos) << script;
    EXPECT_NE(text.find("gtk-update-icon-cache"), std::string::npos) << script;
    EXPECT_EQ(fs::status(s.dir() / "DEBIAN" / script).permissions() & fs::perms::owner_exec,
              fs::perms::owner_exec)
        << script;
  }
}

TEST(Package, UnpackedProgramShowsTheStartScreen) {
  fs::path deb = package();
  ASSERT_FALSE(deb.empty());
  Scratch s("unpacked");
  Outcome x = run("dpkg-deb -x " + quoted(deb) + " " + quoted(s.dir() / "root"));
  ASSERT_EQ(x.status, 0) << x.output;
  expectStartScreen(startScreen(s.dir() / "root/usr/bin/lumivara", s.dir()));
}

TEST(Package, LintianFindsNoErrors) {
  fs::path deb = package();
  ASSERT_FALSE(deb.empty());
  // Warnings are printed for review; the README lists any that remain and why.
  Outcome l = run("lintian --fail-on error --no-tag-display-limit " + quoted(deb));
  EXPECT_EQ(l.status, 0) << l.output;
  std::cout << l.output;
}

}  // namespace
