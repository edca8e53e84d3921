/*
 * Opens font faces on demand, one for each quarter-pixel size and weight, and closes the least
 * recently used beyond a fixed number. Drawing and text measuring can share one SdlFonts, so a
 * returned face should be used at once: a later font call may close it.
 */
#include "platform/sdl/sdl_fonts.h"

#include <SDL2/SDL_ttf.h>

#include <cmath>

#include "engine/textlayout.h"

namespace lv::sdl {

namespace {

// Open faces kept at once; a window being resized asks for many sizes in turn.
constexpr std::size_t kMaxOpenFaces = 24;

}  // namespace

SdlFonts::SdlFonts(FontFiles files) : files_(std::move(files)) {
  // SDL_ttf is shut down in the destructor only if it was started here.
  if (!TTF_WasInit()) {
    if (TTF_Init() != 0) return;
    ownsTtf_ = true;
  }
  ok_ = font(16, false) != nullptr;
}

SdlFonts::~SdlFonts() {
  // Faces must be closed before TTF_Quit.
  for (auto& [key, f] : open_) TTF_CloseFont(f);
  if (ownsTtf_) TTF_Quit();
}

// 13.1 becomes 52 quarters, so 13; the smallest size is 1.
float SdlFonts::quantise(float pixelSize) { return std::max(1.f, std::round(pixelSize * 4) / 4); }

TTF_Font* SdlFonts::font(float pixelSize, bool bold) {
  Key key{static_cast<int>(quantise(pixelSize) * 4), bold};
  if (auto it = open_.find(key); it != open_.end()) {
    recent_.remove(key);
    recent_.push_front(key);
    return it->second;
  }
  const std::string& file = bold ? files_.bold : files_.regular;
  if (file.empty()) return nullptr;
  // A point is a pixel at 72 dpi; 18 dpi with four times the size gives quarter pixels.
  TTF_Font* f = TTF_OpenFontDPI(file.c_str(), key.first, 18, 18);
  if (!f) return nullptr;
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  open_[key] = f;
  recent_.push_front(key);
  // The new face is at the front, so it is not the one closed.
  while (recent_.size() > kMaxOpenFaces) {
    TTF_CloseFont(open_[recent_.back()]);
    open_.erase(recent_.back());
    recent_.pop_back();
  }
  return f;
}

float SdlTextMetrics::width(const std::string& utf8, float size, bool bold) const {
  if (utf8.empty()) return 0;
  TTF_Font* f = fonts_.font(size, bold);
  int w = 0, h = 0;
  // Without a measurement, each character counts as half the size: ten at size 14 give 70.
  if (!f || TTF_SizeUTF8(f, utf8.c_str(), &w, &h) != 0)
    return 0.5f * size * static_cast<float>(utf8Length(utf8));
  return static_cast<float>(w);
}

float SdlTextMetrics::lineHeight(float size, bool bold) const {
  TTF_Font* f = fonts_.font(size, bold);
  if (!f) return 1.25f * size;
  return static_cast<float>(TTF_FontLineSkip(f));
}

}  // namespace lv::sdl
