/*
 * Splits UTF-8 text into display lines. wrapText cuts at each newline and hands the pieces to
 * wrapParagraph, which fills lines greedily, measuring with the caller's TextMetrics, and appends
 * them to one shared list. Breaks inside a word fall between code points, because charLen steps
 * over continuation bytes.
 */
#include "engine/textlayout.h"

namespace lv {

std::size_t utf8Length(const std::string& s) {
  std::size_t n = 0;
  // Continuation bytes have the form 10xxxxxx, so counting the others counts code points: a
  // two-byte "ä" adds 1.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

namespace {

// Byte length of the UTF-8 sequence starting at s[i].
std::size_t charLen(const std::string& s, std::size_t i) {
  std::size_t n = 1;
  while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

void wrapParagraph(const std::string& para, float maxWidth, float size, bool bold,
                   const TextMetrics& m, std::vector<std::string>& out) {
  if (maxWidth <= 0) {
    out.push_back(para);
    return;
  }
  std::string line;
  std::size_t i = 0;
  while (i < para.size()) {
    // Next word with the blanks before it.
    std::size_t start = i;
    while (i < para.size() && para[i] == ' ') ++i;
    std::size_t wordStart = i;
    while (i < para.size() && para[i] != ' ') ++i;
    std::string blanks = para.substr(start, wordStart - start);
    std::string word = para.substr(wordStart, i - wordStart);
    if (word.empty()) {  // trailing blanks
      line += blanks;
      break;
    }
    std::string candidate = line + blanks + word;
    if (m.width(candidate, size, bold) <= maxWidth) {
      line = std::move(candidate);
      continue;
    }
    // The blanks before the word are dropped at the break, since the next line starts from the
    // word alone.
    if (!line.empty()) {
      out.push_back(line);
      line.clear();
    }
    // The word alone: break it between characters if it is still too wide.
    while (m.width(word, size, bold) > maxWidth) {
      std::size_t cut = 0;
      while (cut < word.size()) {
        std::size_t next = cut + charLen(word, cut);
        // The cut > 0 test accepts the first character whatever its width, so each pass takes
        // something and the loop ends.
        if (cut > 0 && m.width(word.substr(0, next), size, bold) > maxWidth) break;
        cut = next;
      }
      if (cut >= word.size()) break;
      out.push_back(word.substr(0, cut));
      word = word.substr(cut);
    }
    line = word;
  }
  out.push_back(line);
}

}  // namespace

std::vector<std::string> wrapText(const std::string& utf8, float maxWidth, float size, bool bold,
                                  const TextMetrics& metrics) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (true) {
    std::size_t nl = utf8.find('\n', pos);
    // An empty paragraph still yields one empty line, so "a\n\nb" gives three lines.
    wrapParagraph(utf8.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos),
                  maxWidth, size, bold, metrics, lines);
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  return lines;
}

}  // namespace lv
