// Reading files with C's stdio: a file stream would bring the whole of the C++ library's locale
// machinery into the browser's download for a few plain reads.
#pragma once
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

// The file at `path` opened for reading its bytes as they are; null when it cannot be opened.
inline File openForReading(const std::string& path) { return File(std::fopen(path.c_str(), "rb")); }

// The first `maxBytes` bytes of the file at `path` (all of a shorter one), or nothing when it
// cannot be opened. A read error ends the text where it happened.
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

// All of the file at `path`, or nothing when it cannot be opened.
inline std::optional<std::string> readFile(const std::string& path) {
  return readFileStart(path, std::string::npos);
}

}  // namespace lv
