// Reading files with C's stdio: a file stream would bring the whole of the C++ library's locale
// machinery into the browser's download for a few plain reads.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace lv {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The regular file at `path` opened for reading its bytes as they are; null when it cannot be
// opened or is anything else (a folder, a pipe, a device). It is opened without waiting and
// looked at before a byte is read, so that no read waits for a writer that never comes.
inline File openForReading(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  // A regular file's reads never wait; stdio reads it as usual without the flag.
  if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) ::close(fd);
  return File(f);
}

// The first `maxBytes` bytes of the regular file at `path` (all of a shorter one), or nothing
// when it cannot be opened or is no regular file. A read error ends the text where it happened.
inline std::optional<std::string> readFileStart(const std::string& path, std::size_t maxBytes) {
  File f = openForReading(path);
  if (!f) return std::nullopt;
  std::string bytes;
  while (bytes.size() < maxBytes) {
    // Straight into the text, in steps that double, so a small file costs little.
    const std::size_t at = bytes.size();
    const std::size_t want = std::min(maxBytes - at, std::max<std::size_t>(at, 4096));
    bytes.resize(at + want);
    const std::size_t got = std::fread(bytes.data() + at, 1, want, f.get());
    bytes.resize(at + got);
    if (got < want) break;
  }
  return bytes;
}

// All of the regular file at `path`, or nothing when it cannot be opened or is none.
inline std::optional<std::string> readFile(const std::string& path) {
  return readFileStart(path, std::string::npos);
}

}  // namespace lv
