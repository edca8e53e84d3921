// The desktop's documents folder, where exports go when no portal asks the user.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>

#include "platform/common/documents.h"

namespace {

namespace fs = std::filesystem;

class Environment {
 public:
  Environment(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~Environment() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

struct Folder {
  fs::path dir = fs::temp_directory_path() / ("lumivara-docs-" + std::to_string(::getpid()));
  Folder() { fs::create_directories(dir / "config"); }
  ~Folder() { fs::remove_all(dir); }
};

TEST(Documents, TheFolderIsXdgsDocumentsDirElseDocumentsInTheHome) {
  Folder f;
  Environment home("HOME", (f.dir / "home").string());
  Environment config("XDG_CONFIG_HOME", (f.dir / "config").string());
  EXPECT_EQ(lv::documentsFolder(), (f.dir / "home" / "Documents").string());
  std::ofstream(f.dir / "config" / "user-dirs.dirs")
      << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
  EXPECT_EQ(lv::documentsFolder(), (f.dir / "home" / "Dokumente").string());
  // Set to the home itself, it names no folder of its own.
  std::ofstream(f.dir / "config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/\"\n";
  EXPECT_EQ(lv::documentsFolder(), (f.dir / "home" / "Documents").string());
}

TEST(Documents, AFileIsWrittenWholeUnderItsNameOnly) {
  Folder f;
  const fs::path docs = f.dir / "docs";
  const std::string path = lv::writeDocument(docs.string(), "lumivara-journal.csv", "a,b\r\n");
  EXPECT_EQ(path, (docs / "lumivara-journal.csv").string());
  EXPECT_EQ(lv::readDocument(docs.string(), "lumivara-journal.csv", 100), "a,b\r\n");
  // Again: replaced, and no partial file left beside it.
  lv::writeDocument(docs.string(), "lumivara-journal.csv", "c\r\n");
  EXPECT_EQ(lv::readDocument(docs.string(), "lumivara-journal.csv", 100), "c\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(docs), fs::directory_iterator()), 1);
  // A name with a folder in it is no name of ours.
  EXPECT_EQ(lv::writeDocument(docs.string(), "../escape.csv", "x"), "");
  EXPECT_FALSE(fs::exists(f.dir / "escape.csv"));
  // Too large to import: more than the limit is read, so the caller can tell.
  EXPECT_EQ(lv::readDocument(docs.string(), "lumivara-journal.csv", 1)->size(), 2u);
  EXPECT_FALSE(lv::readDocument(docs.string(), "missing.csv", 100));
}

// What lies under a document's name but is no regular file gives nothing, and at once: a pipe
// would otherwise hold the window until some other program wrote into it.
TEST(Documents, APipeOrAFolderUnderTheNameIsNoDocument) {
  Folder f;
  const fs::path docs = f.dir / "docs";
  fs::create_directories(docs / "lumivara-journal.csv");
  const fs::path pipe = docs / "lumivara-backup.json";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  auto read = std::async(std::launch::async, [&] {
    return std::make_pair(lv::readDocument(docs.string(), "lumivara-backup.json", 100),
                          lv::readDocument(docs.string(), "lumivara-journal.csv", 100));
  });
  if (read.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    // Waiting for a writer: be one, so that the test ends.
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    FAIL() << "the read waited at the pipe";
  }
  const auto [backup, journal] = read.get();
  EXPECT_FALSE(backup);
  EXPECT_FALSE(journal);
}

}  // namespace
