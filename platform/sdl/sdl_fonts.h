// The SDL platform's fonts: regular and bold faces (on the desktop the system sans-serif found
// through fontconfig, in the browser bundled files) opened with SDL_ttf at any pixel size, and
// the text metrics the engine wraps with.
#pragma once
#include <list>
#include <map>
#include <string>
#include <utility>

#include "engine/services.h"

typedef struct _TTF_Font TTF_Font;

namespace lv::sdl {

// Font files of the system sans-serif; empty when none was found.
struct FontFiles {
  std::string regular;
  std::string bold;
};

// Asks fontconfig for the sans-serif faces, falling back to the usual DejaVu paths (desktop
// only: system_fonts.cpp).
FontFiles findSystemFonts();

class SdlFonts {
 public:
  // Initialises SDL_ttf when it is not yet; false from ok() when no font could be opened.
  explicit SdlFonts(FontFiles files = findSystemFonts());
  ~SdlFonts();
  SdlFonts(const SdlFonts&) = delete;
  SdlFonts& operator=(const SdlFonts&) = delete;

  bool ok() const { return ok_; }
  // The face at a pixel size (kept to quarter pixels); null when the file cannot be opened.
  TTF_Font* font(float pixelSize, bool bold);
  // The pixel size font() really uses for a requested size.
  static float quantise(float pixelSize);

 private:
  using Key = std::pair<int, bool>;  // quarter pixels, bold
  FontFiles files_;
  bool ok_ = false;
  bool ownsTtf_ = false;
  std::map<Key, TTF_Font*> open_;
  std::list<Key> recent_;  // most recent first, bounds open_
};

// Widths and line heights of the real font at the logical size, so the engine's wrapping does
// not depend on the window's size.
class SdlTextMetrics : public TextMetrics {
 public:
  explicit SdlTextMetrics(SdlFonts& fonts) : fonts_(fonts) {}
  float width(const std::string& utf8, float size, bool bold) const override;
  float lineHeight(float size, bool bold) const override;

 private:
  SdlFonts& fonts_;
};

}  // namespace lv::sdl
