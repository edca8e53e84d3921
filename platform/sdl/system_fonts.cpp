// The desktop's system fonts through fontconfig (the browser build bundles its own).
#include <fontconfig/fontconfig.h>

#include <fstream>

#include "platform/sdl/sdl_fonts.h"

namespace lv::sdl {

namespace {

bool readable(const std::string& path) { return !path.empty() && std::ifstream(path).good(); }

std::string match(FcConfig* config, int weight) {
  std::string file;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcPatternAddInteger(pattern, FC_WEIGHT, weight);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // FcFontMatch expects both substitutions first: the configuration's rules, then defaults for
  // what the pattern leaves open. It then picks the nearest font, so a request for bold can still
  // return a lighter face.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* found = FcFontMatch(config, pattern, &result)) {
    FcChar8* path = nullptr;
    // The path belongs to the found pattern, so it is copied into file before that pattern is
    // destroyed.
    if (FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch && path)
      file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(found);
  }
  FcPatternDestroy(pattern);
  return file;
}

}  // namespace

FontFiles findSystemFonts() {
  FontFiles files;
  if (FcConfig* config = FcInitLoadConfigAndFonts()) {
    files.regular = match(config, FC_WEIGHT_REGULAR);
    files.bold = match(config, FC_WEIGHT_BOLD);
    FcConfigDestroy(config);
  }
  const char* dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const char* dejavuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  // Regular is settled first because bold falls back to it. With no readable match and no readable
  // DejaVu file, both names end up empty.
  if (!readable(files.regular)) files.regular = readable(dejavu) ? dejavu : "";
  if (!readable(files.bold)) files.bold = readable(dejavuBold) ? dejavuBold : files.regular;
  return files;
}

}  // namespace lv::sdl
