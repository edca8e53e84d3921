/*
 * Draws a turned part of an image file on the CPU and hands SDL only an upright copy. The first
 * draw of a path decodes the file and keeps its premultiplied pixels. Each draw then finds the
 * output pixels to fill, lets pixman resample the source into a scratch buffer, converts that to
 * straight opacity with the tint applied, and copies it through one streaming texture. The scratch
 * buffer and the texture are shared by successive draws, so each is refilled before use. The
 * texture belongs to the renderer it was made with, so the turner has to go before that renderer
 * does.
 */
#include "platform/sdl/desktop_image_turner.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <pixman.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace lv::sdl {

namespace {

// An image's pixels with their colour multiplied by their opacity, as pixman works.
struct Premultiplied {
  // A width of 0 marks a file that could not be read; load relies on it.
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB
};

// Adding 127 before dividing by 255 rounds to the nearest value: 0x80FF0000 has a = 128, so red
// becomes (255 * 128 + 127) / 255 = 128 and the result is 0x80800000.
std::uint32_t premultiply(std::uint32_t argb) {
  const std::uint32_t a = argb >> 24;
  auto m = [a](std::uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (m((argb >> 16) & 255) << 16) | (m((argb >> 8) & 255) << 8) | m(argb & 255);
}

class PixmanTurner : public ImageTurner {
 public:
  PixmanTurner() {
    // 255 / a in 16.16, so that taking the opacity out again needs no division per pixel.
    for (std::uint32_t a = 1; a < 256; ++a) reciprocal_[a] = (255u << 16) / a;
  }
  ~PixmanTurner() override {
    if (texture_) SDL_DestroyTexture(texture_);
  }

  // True means there is nothing left to do, which includes a fully transparent tint and a
  // rectangle outside the limit; false means the image was not drawn. The pivot, centre, is
  // measured from dst's top left corner.
  bool draw(SDL_Renderer* renderer, const std::string& path, const SDL_Rect& source,
            const SDL_FRect& dst, double degrees, SDL_FPoint centre, SDL_Color tint) override {
    const Premultiplied* image = load(path);
    // pixman gets a raw pointer into the pixels, so a source rectangle reaching outside the image
    // must be refused here.
    if (!image || source.w <= 0 || source.h <= 0 || dst.w <= 0 || dst.h <= 0 || source.x < 0 ||
        source.y < 0 || source.x + source.w > image->w || source.y + source.h > image->h)
      return false;
    if (tint.a == 0) return true;
    const double angle = degrees * 3.14159265358979323846 / 180;
    const double c = std::cos(angle), s = std::sin(angle);
    const double px = dst.x + centre.x, py = dst.y + centre.y;

    // The output pixels the turned rectangle covers, within the output and the clip.
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (auto [u, v] : {std::array<double, 2>{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
      const double dx = dst.x + u * dst.w - px, dy = dst.y + v * dst.h - py;
      const double x = px + dx * c - dy * s, y = py + dx * s + dy * c;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    // Rounded outwards so that partly covered edge pixels are included: x from 10.3 to 20.1 gives
    // area.x = 10 and a width of 21 - 10 = 11.
    SDL_Rect area{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)), 0, 0};
    area.w = static_cast<int>(std::ceil(x1)) - area.x;
    area.h = static_cast<int>(std::ceil(y1)) - area.y;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    SDL_Rect limit{0, 0, ow, oh};
    if (SDL_RenderIsClipEnabled(renderer)) SDL_RenderGetClipRect(renderer, &limit);
    SDL_Rect drawn;
    if (!SDL_IntersectRect(&area, &limit, &drawn)) return true;
    if (!texture(renderer, drawn.w, drawn.h)) return false;

    // Output pixel -> source pixel: back about the pivot, into the rectangle, onto the source.
    pixman_f_transform back;
    // Each further step applies after the ones before it, so the order matters. At 0 degrees with
    // dst.x = 100, dst.w = 40, centre.x = 20 and source.w = 80, drawn.x is 100 and output pixel 10
    // goes to -10 from the pivot, then to 10 in the rectangle, then to 20 in the source.
    pixman_f_transform_init_translate(&back, drawn.x - px, drawn.y - py);
    pixman_f_transform_rotate(&back, nullptr, c, -s);
    pixman_f_transform_translate(&back, nullptr, centre.x, centre.y);
    pixman_f_transform_scale(&back, nullptr, source.w / static_cast<double>(dst.w),
                             source.h / static_cast<double>(dst.h));
    pixman_transform fixed;
    // pixman works in 16.16 fixed point; a matrix with an entry too large for that is refused.
    if (!pixman_transform_from_pixman_f_transform(&fixed, &back)) return false;

    // The source rectangle alone, so that a sheet's neighbouring frames never bleed in.
    auto* first = const_cast<std::uint32_t*>(image->pixels.data()) + source.y * image->w + source.x;
    // The stride is the whole image's, in bytes, so that each row of the part starts in the right
    // place. The pixels are not copied: the cached image must outlive this pixman image.
    pixman_image_t* from =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, source.w, source.h, first, image->w * 4);
    scratch_.assign(static_cast<std::size_t>(drawn.w) * static_cast<std::size_t>(drawn.h), 0);
    pixman_image_t* to =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, drawn.w, drawn.h, scratch_.data(), drawn.w * 4);
    bool ok = from && to;
    if (ok) {
      pixman_image_set_transform(from, &fixed);
      pixman_image_set_filter(from, PIXMAN_FILTER_BILINEAR, nullptr, 0);
      // SRC overwrites instead of blending; what lies outside the source comes out transparent,
      // and the blending with the screen is left to SDL.
      pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, drawn.w,
                               drawn.h);
    }
    if (from) pixman_image_unref(from);
    if (to) pixman_image_unref(to);
    if (!ok) return false;

    // Into the texture with the opacity taken out again, as SDL blends, and the tint applied.
    void* pixels = nullptr;
    int pitch = 0;
    SDL_Rect part{0, 0, drawn.w, drawn.h};
    // The texture may be larger than this draw, so only its top left part is locked. Locked memory
    // does not promise the old content, so every pixel of the part is written; rows are pitch
    // bytes apart, which may be more than the part's width.
    if (SDL_LockTexture(texture_, &part, &pixels, &pitch) != 0) return false;
    for (int y = 0; y < drawn.h; ++y) {
      const std::uint32_t* in = scratch_.data() + static_cast<std::size_t>(y) * drawn.w;
      auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
      for (int x = 0; x < drawn.w; ++x) out[x] = straight(in[x], tint);
    }
    SDL_UnlockTexture(texture_);
    const SDL_Rect onto = drawn;
    return SDL_RenderCopy(renderer, texture_, &part, &onto) == 0;
  }

 private:
  // The pointer stays valid while other images are added, as an unordered_map does not move its
  // elements. Entries are never dropped, so a file changed on disk keeps its first look.
  const Premultiplied* load(const std::string& path) {
    auto it = images_.find(path);
    if (it != images_.end()) return it->second.w > 0 ? &it->second : nullptr;
    // The entry is made before loading: on failure it stays with width 0, and later draws return
    // at once without trying the file again.
    Premultiplied& image = images_[path];
    SDL_Surface* loaded = IMG_Load(path.c_str());
    SDL_Surface* argb =
        loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (loaded) SDL_FreeSurface(loaded);
    if (!argb) return nullptr;
    image.w = argb->w;
    image.h = argb->h;
    image.pixels.resize(static_cast<std::size_t>(image.w) * static_cast<std::size_t>(image.h));
    for (int y = 0; y < image.h; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(
          static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch);
      for (int x = 0; x < image.w; ++x)
        image.pixels[static_cast<std::size_t>(y * image.w + x)] = premultiply(row[x]);
    }
    SDL_FreeSurface(argb);
    return &image;
  }

  // One streaming texture at least w x h, reused for every turned image.
  bool texture(SDL_Renderer* renderer, int w, int h) {
    // Each side only grows, so alternating shapes do not recreate it every time: 100 x 50 followed
    // by 80 x 120 leads to 100 x 120, which fits both.
    if (texture_ && (textureW_ < w || textureH_ < h)) {
      SDL_DestroyTexture(texture_);
      texture_ = nullptr;
    }
    if (!texture_) {
      textureW_ = std::max(w, textureW_);
      textureH_ = std::max(h, textureH_);
      texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   textureW_, textureH_);
      if (texture_) SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    }
    return texture_ != nullptr;
  }

  // Undoes premultiply, then tints: for 0x80800000 the reciprocal is 16711680 / 128 = 130560, red
  // is 128 * 130560 >> 16 = 255, and a white opaque tint gives 0x80FF0000.
  std::uint32_t straight(std::uint32_t p, SDL_Color tint) const {
    const std::uint32_t a = p >> 24;
    if (a == 0) return 0;
    const std::uint32_t r = reciprocal_[a];
    auto channel = [r](std::uint32_t c, std::uint8_t t) {
      // The product fits 32 bits even for c = 255 and a = 1 (4,261,478,400); the limit of 255
      // catches a colour larger than its opacity.
      const std::uint32_t plain = std::min<std::uint32_t>((c * r + 0x8000) >> 16, 255);
      return (plain * t + 127) / 255;
    };
    return (((a * tint.a + 127) / 255) << 24) | (channel((p >> 16) & 255, tint.r) << 16) |
           (channel((p >> 8) & 255, tint.g) << 8) | channel(p & 255, tint.b);
  }

  std::unordered_map<std::string, Premultiplied> images_;  // empty: cannot be read
  std::vector<std::uint32_t> scratch_;
  // Entry 0 stays 0 and is not read: straight returns before it for a transparent pixel.
  std::array<std::uint32_t, 256> reciprocal_{};
  SDL_Texture* texture_ = nullptr;
  int textureW_ = 0, textureH_ = 0;
};

}  // namespace

std::unique_ptr<ImageTurner> softwareImageTurner() { return std::make_unique<PixmanTurner>(); }

}  // namespace lv::sdl
