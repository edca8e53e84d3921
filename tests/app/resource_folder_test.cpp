// A resource folder that the file system cannot fully describe, or whose links lead out of it:
// such a file is missing, and the app runs on as it does without it.
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "app/core/resources.h"
#include "platform/common/resource_dir.h"
#include "scenario_support.h"

namespace {

namespace fs = std::filesystem;
using lvtest::field;

const fs::path kFixture = fs::path(LUMIVARA_FIXTURE_DIR) / "resources";
// The text begins with "Tag 5", so lessonShown() would pick it up if it ever reached the screen,
// and its word "ausserhalb" is what the archive test searches the whole output for.
const char* const kSecret = "Tag 5\n\nEin Text von ausserhalb des Ordners.\n";

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

// A copy of the small fixture folder, with a file outside it and seven archive titles.
class FolderCopy {
 public:
  // Process id plus counter keep the folders of parallel test processes, and of several copies
  // within one process, apart. fs::copy without options creates the target folder and copies the
  // files directly in it, not the contents of subfolders.
  FolderCopy() {
    static int counter = 0;
    root_ = fs::temp_directory_path() /
            ("lumivara-res-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::create_directories(root_ / "outside");
    fs::copy(kFixture, folder());
    writeFile(root_ / "outside" / "5-de_DE.txt", kSecret);
    writeFile(folder() / "meditationen-de_DE.txt",
              "Erster\nZweiter\nDritter\nVierter\nFuenfter\nSechster\nSiebter\n");
  }
  // The error_code overload keeps the destructor from throwing. remove_all deletes links
  // themselves and never follows them, so links that leave the folder or form a loop do no harm
  // here.
  ~FolderCopy() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path folder() const { return root_ / "resources"; }
  fs::path outside() const { return root_ / "outside"; }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

struct SpoiltCase {
  const char* name;
  const char* title;  // the archive row of the spoilt day
  std::function<void(const FolderCopy&)> spoil;
  // Compared with the raw JSON token that field() returns: quotes included and line breaks still
  // escaped. An empty string means that no lesson text appears at all.
  const char* shown;  // the lesson text then shown
  // Root reads a file whatever its permission bits say, so such a case proves something only while
  // WithoutPrivileges is in force.
  bool unprivileged;  // needs file permissions to hold
};

// Lets GoogleTest print a failing parameter by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& o, const SpoiltCase& c) { return o << c.name; }

const SpoiltCase spoiltCases[] = {
    {"Missing", "Dritter", [](const FolderCopy& f) { fs::remove(f.folder() / "3-de_DE.txt"); }, "",
     false},
    {"SymlinkLoop", "Dritter",
     [](const FolderCopy& f) {
       fs::remove(f.folder() / "3-de_DE.txt");
       // A relative target is resolved from the link's own folder, so this link points to itself.
       // The file has to be removed first, because create_symlink fails on a name that exists.
       fs::create_symlink("3-de_DE.txt", f.folder() / "3-de_DE.txt");
     },
     "", false},
    {"SymlinkOutOfTheFolder", "Fuenfter",
     [](const FolderCopy& f) {
       fs::remove(f.folder() / "5-de_DE.txt");
       // Seen from "resources", the target is the existing, readable file in "outside". Opening it
       // would succeed, so only a check of where the link leads can make it count as missing.
       fs::create_symlink("../outside/5-de_DE.txt", f.folder() / "5-de_DE.txt");
     },
     "", false},
    {"Unreadable", "Siebter",
     [](const FolderCopy& f) { fs::permissions(f.folder() / "7-de_DE.txt", fs::perms::none); }, "",
     true},
    // A link that stays inside the folder is the folder's own file.
    {"SymlinkInsideTheFolder", "Fuenfter",
     [](const FolderCopy& f) {
       fs::remove(f.folder() / "5-de_DE.txt");
       // Day 5 now leads to day 3's file, so the row "Fuenfter" has to show the text of day 3.
       fs::create_symlink("3-de_DE.txt", f.folder() / "5-de_DE.txt");
     },
     "\"Tag 3\\n\\nDer Text von Tag 3.\\n\"", false},
};

// The lesson text on the lesson screen, "" when the screen shows none.
std::string lessonShown(const lvtest::Output& out) {
  // field() keeps the opening quote, hence the quote before "Tag" in the prefix. rfind with
  // position 0 tests the start of the token only, so a text that merely mentions "Tag" further on
  // is passed over.
  for (const auto& l : out.with("\"kind\":\"text\""))
    if (field(l, "text").rfind("\"Tag ", 0) == 0) return field(l, "text");
  return "";
}

class SpoiltResource : public ::testing::TestWithParam<SpoiltCase> {};

TEST_P(SpoiltResource, ArchiveDayShowsWhatTheFolderReallyHolds) {
  const SpoiltCase& c = GetParam();
  FolderCopy copy;
  c.spoil(copy);
  lvtest::TempStore db;
  db.seed({{"tag", 7.0}, {"maxArchiv", 7.0}, {"tagImMonat", 5.0}, {"gesamtMinuten", 5.0}});
  // Changing the owner needs root, and 65534 is the id WithoutPrivileges switches to. The folder
  // changes hands along with the database because SQLite creates its journal files beside it.
  if (::geteuid() == 0) {
    // The ordinary user below keeps the store writable.
    ASSERT_EQ(::chown(db.dir().c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(db.path().c_str(), 65534, 65534), 0);
  }
  auto options = lvtest::defaultOptions();
  options.resources = copy.folder().string();
  options.store = db.path();
  // Each of "store" and "screen" is printed twice: the store before and after the visit to the
  // archive day, the screen on the lesson and again after the back key.
  const std::string script = std::string("start\nstore\ntap Optionen\nwait 150\ntap Archiv\n") +
                             "wait 600\ntap " + c.title +
                             "\nwait 150\nscreen\nshow\nback\nwait 150\nscreen\nstore\n";
  lvtest::Output out;
  {
    // The optional switches users only for cases that need it. Its block ends before the checks,
    // and a skip leaves through it too, so root's rights are back before db and copy delete their
    // folders.
    std::optional<lvtest::WithoutPrivileges> user;
    if (c.unprivileged) {
      user.emplace();
      if (!user->active()) GTEST_SKIP() << "cannot act as an ordinary user";
    }
    out = lvtest::runScript(script, options);
  }
  ASSERT_EQ(out.status, 0) << out.lines.back();
  auto screens = out.with("\"screen\"");
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[0], "{\"screen\":\"meditation\"}");
  EXPECT_EQ(screens[1], "{\"screen\":\"archiv\"}");
  EXPECT_EQ(lessonShown(out), c.shown);
  EXPECT_TRUE(out.with("ausserhalb").empty());
  // An archive day without its file leaves the course alone.
  auto stores = out.with("\"store\"");
  ASSERT_EQ(stores.size(), 2u);
  EXPECT_EQ(stores[0], stores[1]);
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(ResourceFolder, SpoiltResource, ::testing::ValuesIn(spoiltCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ResourceFolder, NamesTheFileSystemRefusesAreMissing) {
  FolderCopy copy;
  // Two links that point at each other: the first can be made before its target exists, since
  // create_symlink does not look at the target.
  fs::create_symlink("b.txt", copy.folder() / "a.txt");
  fs::create_symlink("a.txt", copy.folder() / "b.txt");
  fs::create_symlink("../outside/5-de_DE.txt", copy.folder() / "out.txt");
  fs::create_symlink(copy.outside(), copy.folder() / "away");
  fs::create_symlink("nowhere.txt", copy.folder() / "dangling.txt");
  lv::ResourceDir dir(copy.folder().string());
  // One character more than a single file name may have, so the file system answers with an error
  // instead of a plain "not found".
  const std::string tooLong(NAME_MAX + 1, 'a');
  for (const std::string& name : {tooLong, std::string("a.txt"), std::string("out.txt"),
                                  std::string("dangling.txt"), std::string("away")}) {
    EXPECT_FALSE(lv::app::fileExists(dir, name)) << name;
    EXPECT_FALSE(dir.readText(name).has_value()) << name;
    EXPECT_FALSE(dir.imageSize(name).has_value()) << name;
  }
  // The refusal already shows in resolve(), not just in the calls that read.
  EXPECT_FALSE(dir.resolve("out.txt").has_value());
  EXPECT_TRUE(lv::app::fileExists(dir, "1-de_DE.txt"));
}

TEST(ResourceFolder, AFolderThatIsItselfALinkStillWorks) {
  // As a packaged install may be: the folder reached through a link, files linked within it.
  FolderCopy copy;
  // Files reached this way really lie under "resources", not under "linked". The folder's own path
  // must therefore be resolved before the two are compared, or every file would seem to be
  // outside.
  fs::create_symlink(copy.folder(), copy.root() / "linked");
  fs::create_symlink("1-de_DE.txt", copy.folder() / "heute.txt");
  lv::ResourceDir dir((copy.root() / "linked").string());
  EXPECT_EQ(dir.readText("heute.txt"), "Tag 1\n\nDer Text von Tag 1.\n");
  EXPECT_TRUE(lv::app::fileExists(dir, "3-de_DE.txt"));
  EXPECT_TRUE(dir.imageSize("stepperimage2.png").has_value());
  // The fixture has no day 2, which shows that the linked folder does not simply report every name
  // as present.
  EXPECT_FALSE(lv::app::fileExists(dir, "2-de_DE.txt"));
}

}  // namespace

namespace {

// Unlike SpoiltCase it carries no expected text, as every case must end in the same notice.
struct CourseDayCase {
  const char* name;
  std::function<void(const FolderCopy&)> spoil;  // applied to day 7, the course day
  bool unprivileged;
};

std::ostream& operator<<(std::ostream& o, const CourseDayCase& c) { return o << c.name; }

const fs::path kDay7 = "7-de_DE.txt";

// Most of these leave something under the name, so a test for mere existence would not be enough.
// FarTooLong grows the file to 2 * 1024 * 1024 = 2097152 bytes, the added ones being zero.
const CourseDayCase courseDayCases[] = {
    {"Missing", [](const FolderCopy& f) { fs::remove(f.folder() / kDay7); }, false},
    {"Directory",
     [](const FolderCopy& f) {
       fs::remove(f.folder() / kDay7);
       fs::create_directory(f.folder() / kDay7);
     },
     false},
    {"SymlinkLoop",
     [](const FolderCopy& f) {
       fs::remove(f.folder() / kDay7);
       fs::create_symlink(kDay7, f.folder() / kDay7);
     },
     false},
    // A pipe would block the open for ever.
    {"Fifo",
     [](const FolderCopy& f) {
       fs::remove(f.folder() / kDay7);
       // A fatal assertion is allowed here because the lambda returns void; it leaves the lambda,
       // not the test.
       ASSERT_EQ(::mkfifo((f.folder() / kDay7).c_str(), 0644), 0);
     },
     false},
    {"FarTooLong",
     [](const FolderCopy& f) { fs::resize_file(f.folder() / kDay7, 2 * 1024 * 1024); }, false},
    {"Unreadable",
     [](const FolderCopy& f) { fs::permissions(f.folder() / kDay7, fs::perms::none); }, true},
};

class UnreadableCourseDay : public ::testing::TestWithParam<CourseDayCase> {};

TEST_P(UnreadableCourseDay, ShowsANoticeAndKeepsTheCourse) {
  const CourseDayCase& c = GetParam();
  FolderCopy copy;
  c.spoil(copy);
  lvtest::TempStore db;
  // tag and maxArchiv differ, 7 against 12, so a mix-up of the two would show in the checks at the
  // end.
  db.seed({{"tag", 7.0}, {"maxArchiv", 12.0}, {"tagImMonat", 5.0}, {"gesamtMinuten", 5.0}});
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(db.dir().c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(db.path().c_str(), 65534, 65534), 0);
  }
  auto options = lvtest::defaultOptions();
  options.resources = copy.folder().string();
  options.store = db.path();
  lvtest::Output out;
  {
    std::optional<lvtest::WithoutPrivileges> user;
    if (c.unprivileged) {
      user.emplace();
      if (!user->active()) GTEST_SKIP() << "cannot act as an ordinary user";
    }
    out = lvtest::runScript(
        "start\nstore\ntap Ich will meditieren!\nwait 150\nscreen\nshow\nstate\nstore\n", options);
  }
  ASSERT_EQ(out.status, 0) << out.lines.back();
  EXPECT_EQ(out.last("\"screen\""), "{\"screen\":\"meditation\"}");
  EXPECT_FALSE(out.with("Die Lektion dieses Tages kann gerade nicht gelesen werden.").empty());
  EXPECT_EQ(field(out.last("\"state\""), "mediTag"), "7");
  auto stores = out.with("\"store\"");
  ASSERT_EQ(stores.size(), 2u);
  EXPECT_EQ(stores[0], stores[1]);
  // Equal store lines could still both be wrong, so the seeded values are checked by themselves as
  // well.
  EXPECT_EQ(field(stores[1], "tag"), "7");
  EXPECT_EQ(field(stores[1], "maxArchiv"), "12");
}

INSTANTIATE_TEST_SUITE_P(ResourceFolder, UnreadableCourseDay, ::testing::ValuesIn(courseDayCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ResourceFolder, ASiblingFolderWhoseNameBeginsTheSameIsOutside) {
  // "res-x" begins with "res" but is no part of it.
  FolderCopy copy;
  fs::create_directories(copy.root() / "res-x");
  fs::rename(copy.folder(), copy.root() / "res");
  writeFile(copy.root() / "res-x" / "geheim.txt", kSecret);
  // The link resolves to ".../res-x/geheim.txt". Compared as plain text that path starts with
  // ".../res", so the check has to respect whole path components.
  fs::create_symlink("../res-x/geheim.txt", copy.root() / "res" / "geheim.txt");
  lv::ResourceDir dir((copy.root() / "res").string());
  EXPECT_FALSE(dir.resolve("geheim.txt").has_value());
  EXPECT_FALSE(dir.readText("geheim.txt").has_value());
  // The renamed folder still serves its own files, so the refusals above are due to the link
  // alone.
  EXPECT_TRUE(dir.readText("1-de_DE.txt").has_value());
  fs::rename(copy.root() / "res", copy.folder());
}

}  // namespace
