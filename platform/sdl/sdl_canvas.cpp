/*
 * Draws the engine's rectangles, images and text on an SDL_Renderer, mapping logical points to
 * output pixels through the letterbox in box_. beginFrame measures the output and sets box_ and
 * the clip, so it comes before any drawing; endFrame comes after it, reads the content's edges
 * back and paints the bands around it. Textured drawing ends in copy, which applies tint, opacity
 * and rotation. Text and rounded shapes are rasterised in white at output size and cached, taking
 * their colour only when drawn; a change of scale empties those two caches, while images are kept
 * per pixel density.
 */
#include "platform/sdl/sdl_canvas.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "platform/common/resource_dir.h"

namespace lv::sdl {

namespace {

Uint8 channel(float v) { return static_cast<Uint8>(std::lround(clamp01(v) * 255)); }

// Boxes that do not meet give a size of zero, never a negative one: x ranges 0..10 and 20..30 give
// x0 = 20, x1 = 10 and so a width of 0.
Box intersect(const Box& a, const Box& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// How far a pixel centre lies beyond the straight part of one side, towards a corner.
float overhang(float centre, float size, float radius) {
  // With radius 4, the first pixel's centre at 0.5 overhangs by 3.5; a centre between the two
  // corner zones overhangs by 0.
  if (centre < radius) return radius - centre;
  if (centre > size - radius) return centre - (size - radius);
  return 0;
}

// Coverage of a pixel by a rounded rectangle, 0..1, with a one-pixel soft edge at the corners.
float roundedCoverage(int px, int py, int w, int h, int r) {
  float fr = static_cast<float>(r);
  float ox = overhang(static_cast<float>(px) + 0.5f, static_cast<float>(w), fr);
  float oy = overhang(static_cast<float>(py) + 0.5f, static_cast<float>(h), fr);
  // Only a pixel that overhangs on both axes lies in a corner square; the others are fully
  // covered. With radius 4, pixel (1, 0) has overhangs 2.5 and 3.5, a distance of about 4.30, and
  // so a coverage of 4 - 4.30 + 0.5 = 0.20.
  if (ox == 0 || oy == 0) return 1;
  return clamp01(fr - std::sqrt(ox * ox + oy * oy) + 0.5f);
}

}  // namespace

// Sorting the keys puts equal ones side by side, so the longest run is the largest group; a second
// pass averages the original bytes of that group alone. Alpha is ignored and the result is opaque;
// no pixels at all give black.
Color prevailingColour(const std::vector<unsigned char>& rgba) {
  // Pixels alike to the eye share a key of their channels' upper four bits.
  const std::size_t n = rgba.size() / 4;
  if (n == 0) return {0, 0, 0, 1};
  // Packs three four-bit values into twelve bits: R 0x12, G 0x34, B 0x56 become 0x135.
  auto key = [&](std::size_t i) {
    return (rgba[4 * i] >> 4) << 8 | (rgba[4 * i + 1] >> 4) << 4 | rgba[4 * i + 2] >> 4;
  };
  std::vector<int> keys(n);
  for (std::size_t i = 0; i < n; ++i) keys[i] = key(i);
  std::sort(keys.begin(), keys.end());
  int best = keys[0];
  std::size_t bestRun = 0;
  for (std::size_t i = 0; i < n;) {
    std::size_t j = i;
    while (j < n && keys[j] == keys[i]) ++j;
    // Strictly greater, so among groups of equal size the smallest key wins and the result does
    // not depend on the pixels' order.
    if (j - i > bestRun) {
      bestRun = j - i;
      best = keys[i];
    }
    i = j;
  }
  unsigned long sum[3] = {0, 0, 0};
  for (std::size_t i = 0; i < n; ++i)
    if (key(i) == best)
      for (std::size_t c = 0; c < 3; ++c) sum[c] += rgba[4 * i + c];
  // bestRun is at least 1 here, as n is not 0. Dividing by the count and by 255 at once turns byte
  // sums into means in 0..1.
  const float d = 255.f * static_cast<float>(bestRun);
  return {static_cast<float>(sum[0]) / d, static_cast<float>(sum[1]) / d,
          static_cast<float>(sum[2]) / d, 1};
}

// The tighter axis sets the scale. An 800 x 960 output allows 2.5 across and 2 down, so the scale
// is 2, the content 640 x 960 and x = (800 - 640) / 2 = 80.
Letterbox fitContent(int outputWidth, int outputHeight, float logicalWidth, float logicalHeight) {
  Letterbox b;
  // An output without area keeps the default scale of 1, so toLogical never divides by zero, and a
  // content size of 0, on which endFrame returns early.
  if (outputWidth <= 0 || outputHeight <= 0) return b;
  b.scale = std::min(static_cast<float>(outputWidth) / logicalWidth,
                     static_cast<float>(outputHeight) / logicalHeight);
  b.w = static_cast<int>(std::lround(logicalWidth * b.scale));
  b.h = static_cast<int>(std::lround(logicalHeight * b.scale));
  // An odd remainder leaves its extra pixel to the right or below, which is why endFrame computes
  // those bands from the far edge rather than reusing x and y.
  b.x = (outputWidth - b.w) / 2;
  b.y = (outputHeight - b.h) / 2;
  return b;
}

void SdlCanvas::TextureDeleter::operator()(SDL_Texture* t) const {
  if (t) SDL_DestroyTexture(t);
}

SdlCanvas::CachedTexture* SdlCanvas::TextureCache::find(const std::string& key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  // splice relinks the node without copying it, so the iterator stored in the entry stays valid.
  ages_.splice(ages_.begin(), ages_, it->second.age);
  return &it->second;
}

// Expects a key that is not cached yet, as the callers make sure with find: a second put of the
// same key would leave its old node in ages_. The returned reference holds until the entry is
// evicted or the cache cleared.
SdlCanvas::CachedTexture& SdlCanvas::TextureCache::put(const std::string& key, TexturePtr texture,
                                                       int w, int h) {
  while (entries_.size() >= limit_ && !ages_.empty()) {
    // The key passed here lives in the list's last node, so the map entry has to go before the
    // node does.
    entries_.erase(ages_.back());
    ages_.pop_back();
  }
  ages_.push_front(key);
  CachedTexture& e = entries_[key];
  e.texture = std::move(texture);
  e.w = w;
  e.h = h;
  e.age = ages_.begin();
  return e;
}

void SdlCanvas::TextureCache::clear() {
  entries_.clear();
  ages_.clear();
}

SdlCanvas::SdlCanvas(SDL_Renderer* renderer, const ResourceFolder& resources, SdlFonts& fonts)
    : renderer_(renderer), resources_(resources), fonts_(fonts) {
  // One white pixel, stretched and tinted by copy, stands in for a rectangle that has to be
  // turned, since SDL's plain rectangle fill takes no angle.
  white_.reset(
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1));
  if (white_) {
    Uint32 pixel = 0xFFFFFFFF;
    SDL_UpdateTexture(white_.get(), nullptr, &pixel, 4);
    SDL_SetTextureBlendMode(white_.get(), SDL_BLENDMODE_BLEND);
  }
}

SdlCanvas::~SdlCanvas() = default;

void SdlCanvas::beginFrame() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  Letterbox next = fitContent(w, h);
  // Text and corners are rasterised for one scale; at another they would be blurred.
  if (next.scale != box_.scale) {
    // Images stay: their cache key includes the density wanted at the scale, so a new scale picks
    // its own entry.
    texts_.clear();
    rounded_.clear();
  }
  box_ = next;
  // A clip left pushed by the last frame must not narrow this one.
  clips_.clear();
  SDL_RenderSetClipRect(renderer_, nullptr);
  // The bands are painted when the content is drawn (endFrame), in the colours of its edges.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  applyClip();
}

void SdlCanvas::endFrame() {
  if (box_.w <= 0 || box_.h <= 0) return;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  // The bands lie outside the content, where the clip of the frame's drawing would hide them.
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  // A row that cannot be read back counts as black, for its band as well as for edges().
  auto rowColour = [&](int y) {
    edgePixels_.resize(4 * static_cast<std::size_t>(box_.w));
    SDL_Rect row{box_.x, y, box_.w, 1};
    if (SDL_RenderReadPixels(renderer_, &row, SDL_PIXELFORMAT_RGBA32, edgePixels_.data(),
                             box_.w * 4) != 0)
      return Color{0, 0, 0, 1};
    return prevailingColour(edgePixels_);
  };
  // Both rows are read before any band is filled, so the colours come from the content alone.
  edges_.top = rowColour(box_.y);
  edges_.bottom = rowColour(box_.y + box_.h - 1);
  auto fill = [&](const Color& c, SDL_Rect r) {
    if (r.w <= 0 || r.h <= 0) return;
    SDL_SetRenderDrawColor(renderer_, channel(c.r), channel(c.g), channel(c.b), 255);
    SDL_RenderFillRect(renderer_, &r);
  };
  // The top and bottom bands span the whole output width; the side bands cover only the content's
  // height, so together they fill the output without overlapping.
  fill(edges_.top, {0, 0, w, box_.y});
  fill(edges_.bottom, {0, box_.y + box_.h, w, h - (box_.y + box_.h)});
  sideBand(0, box_.x, box_.x);
  sideBand(box_.x + box_.w, w - (box_.x + box_.w), box_.x + box_.w - 1);
  // Puts back the clip that was lifted for the bands.
  applyClip();
}

// A band beside the content continues its edge column row by row: a screen's sky above and
// its paper below go on beside it, as do its header and its list.
void SdlCanvas::sideBand(int x, int w, int edgeX) {
  // Reads one column of the content into a texture one pixel wide, then stretches that across the
  // band. x and w place the band and edgeX is the column it continues, all in output pixels.
  if (w <= 0) return;
  // The texture is kept between frames and made anew only when the content's height changes or the
  // last attempt failed.
  if (!sideBand_ || sideBandHeight_ != box_.h) {
    sideBand_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                      SDL_TEXTUREACCESS_STREAMING, 1, box_.h));
    sideBandHeight_ = sideBand_ ? box_.h : 0;
    if (sideBand_) {
      SDL_SetTextureScaleMode(sideBand_.get(), SDL_ScaleModeNearest);
      SDL_SetTextureBlendMode(sideBand_.get(), SDL_BLENDMODE_NONE);
    }
  }
  if (!sideBand_) return;
  // The buffer is shared with endFrame's row reads, which are finished with it by now. One pixel
  // per row makes the pitch 4 bytes.
  edgePixels_.resize(4 * static_cast<std::size_t>(box_.h));
  SDL_Rect column{edgeX, box_.y, 1, box_.h};
  if (SDL_RenderReadPixels(renderer_, &column, SDL_PIXELFORMAT_RGBA32, edgePixels_.data(), 4) != 0)
    return;
  // The read-back alpha says nothing about the band, which is to be opaque.
  for (std::size_t i = 3; i < edgePixels_.size(); i += 4) edgePixels_[i] = 255;
  SDL_UpdateTexture(sideBand_.get(), nullptr, edgePixels_.data(), 4);
  SDL_Rect to{x, box_.y, w, box_.h};
  SDL_RenderCopy(renderer_, sideBand_.get(), nullptr, &to);
}

void SdlCanvas::applyClip() {
  SDL_Rect r{box_.x, box_.y, box_.w, box_.h};
  if (!clips_.empty()) {
    const Box& c = clips_.back();
    // Rounded outwards so that a partly covered pixel stays visible: at scale 1.5 with box_.x = 0,
    // a clip from 1 to 2 points spans 1.5 to 3 pixels and becomes 1 to 3.
    int x0 = static_cast<int>(std::floor(static_cast<float>(box_.x) + c.x * box_.scale));
    int y0 = static_cast<int>(std::floor(static_cast<float>(box_.y) + c.y * box_.scale));
    int x1 = static_cast<int>(std::ceil(static_cast<float>(box_.x) + (c.x + c.w) * box_.scale));
    int y1 = static_cast<int>(std::ceil(static_cast<float>(box_.y) + (c.y + c.h) * box_.scale));
    SDL_Rect inner{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    SDL_Rect both;
    if (!SDL_IntersectRect(&r, &inner, &both)) both = {box_.x, box_.y, 0, 0};
    r = both;
  }
  // An empty rectangle would switch clipping off; a one-pixel clip outside the content
  // keeps everything hidden instead.
  if (r.w <= 0 || r.h <= 0) r = {-2, -2, 1, 1};
  SDL_RenderSetClipRect(renderer_, &r);
}

void SdlCanvas::pushClip(const Box& box) {
  // Each stored clip is already cut by those below it, so applyClip needs only the last one and
  // popClip only has to drop it.
  clips_.push_back(clips_.empty() ? box : intersect(clips_.back(), box));
  applyClip();
}

void SdlCanvas::popClip() {
  // A pop without a push leaves the content's own clip in force.
  if (!clips_.empty()) clips_.pop_back();
  applyClip();
}

// Position and size are in output pixels, but style.pivot is in logical points and is converted
// here. src points to an SDL_Rect in the texture's pixels, or is null for the whole texture.
void SdlCanvas::copy(SDL_Texture* t, const void* src, float x, float y, float w, float h,
                     Color tint, const DrawStyle& style, const std::string* path) {
  const SDL_Color mod{channel(tint.r), channel(tint.g), channel(tint.b),
                      channel(tint.a * style.alpha)};
  SDL_FRect dst{x, y, w, h};
  const auto* srcRect = static_cast<const SDL_Rect*>(src);
  if (style.rotation != 0) {
    // SDL wants the centre relative to the target's corner: with box_.x = 80, scale 2, pivot.x =
    // 100 and x = 240 it is 80 + 200 - 240 = 40.
    SDL_FPoint centre{static_cast<float>(box_.x) + style.pivot.x * box_.scale - x,
                      static_cast<float>(box_.y) + style.pivot.y * box_.scale - y};
    // The turner works from an image file, so text, rounded shapes and the white pixel, which come
    // without a path, go to the renderer. So does an image the turner declines.
    if (turner_ && path && srcRect &&
        turner_->draw(renderer_, *path, *srcRect, dst, style.rotation, centre, mod))
      return;
    SDL_SetTextureColorMod(t, mod.r, mod.g, mod.b);
    SDL_SetTextureAlphaMod(t, mod.a);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_RenderCopyExF(renderer_, t, srcRect, &dst, style.rotation, &centre, SDL_FLIP_NONE);
    return;
  }
  // Modulation and blend mode stay on a texture, and cached textures are shared between draws, so
  // both are set anew for each copy.
  SDL_SetTextureColorMod(t, mod.r, mod.g, mod.b);
  SDL_SetTextureAlphaMod(t, mod.a);
  // A texture without an alpha channel drawn at full opacity covers what lies under it: it is
  // copied, not blended (SDL's software renderer would blend it pixel by pixel, ten times
  // slower than a copy).
  Uint32 format = 0;
  SDL_QueryTexture(t, &format, nullptr, nullptr, nullptr);
  SDL_SetTextureBlendMode(t, !SDL_ISPIXELFORMAT_ALPHA(format) && mod.a == 255
                                 ? SDL_BLENDMODE_NONE
                                 : SDL_BLENDMODE_BLEND);
  SDL_RenderCopyF(renderer_, t, srcRect, &dst);
}

void SdlCanvas::fillRect(const Box& box, Color color, float cornerRadius, const DrawStyle& style) {
  float x = static_cast<float>(box_.x) + box.x * box_.scale;
  float y = static_cast<float>(box_.y) + box.y * box_.scale;
  float w = box.w * box_.scale, h = box.h * box_.scale;
  // Nothing to draw; the check also keeps the rounded path, which raises sizes to at least 1
  // pixel, from showing an empty box.
  if (w <= 0 || h <= 0) return;
  int radius = static_cast<int>(std::lround(cornerRadius * box_.scale));
  if (radius > 0) {
    // Rounded textures are cached by whole-pixel size and drawn at exactly that size, so the
    // corners are not resampled when the shape is not turned.
    int tw = std::max(1, static_cast<int>(std::lround(w)));
    int th = std::max(1, static_cast<int>(std::lround(h)));
    // Without a texture the box is still drawn, with square corners.
    if (CachedTexture* t = roundedTexture(tw, th, radius)) {
      copy(t->texture.get(), nullptr, x, y, static_cast<float>(tw), static_cast<float>(th), color,
           style);
      return;
    }
  }
  if (style.rotation != 0 && white_) {
    copy(white_.get(), nullptr, x, y, w, h, color, style);
    return;
  }
  // Set on each fill because endFrame leaves the renderer's blend mode at none, which would make
  // translucent fills opaque.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, channel(color.r), channel(color.g), channel(color.b),
                         channel(color.a * style.alpha));
  SDL_FRect r{x, y, w, h};
  SDL_RenderFillRectF(renderer_, &r);
}

SdlCanvas::CachedTexture* SdlCanvas::roundedTexture(int w, int h, int radius) {
  // Limited before the key is built, so all radii too large for a shape share one texture: 40 x 10
  // with radius 8 becomes radius 5, under the key "40x10r5".
  radius = std::min(radius, std::min(w, h) / 2);
  std::string key = std::to_string(w) + "x" + std::to_string(h) + "r" + std::to_string(radius);
  if (CachedTexture* hit = rounded_.find(key)) return hit;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  for (int py = 0; py < h; ++py) {
    // Rows are found by the pitch, which may be larger than four bytes times the width.
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + py * s->pitch);
    for (int px = 0; px < w; ++px) {
      Uint32 a = channel(roundedCoverage(px, py, w, h, radius));
      // White everywhere, with the coverage in alpha alone, so one texture serves every colour
      // through modulation.
      row[px] = (a << 24) | 0x00FFFFFF;
    }
  }
  TexturePtr t(SDL_CreateTextureFromSurface(renderer_, s));
  SDL_FreeSurface(s);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t.get(), SDL_ScaleModeLinear);
  return &rounded_.put(key, std::move(t), w, h);
}

// Returns a texture the caller owns, or null when neither the decoded pixels nor the file give
// one.
SDL_Texture* SdlCanvas::loadTexture(const std::string& path) {
  if (decoded_) {
    // Pixels in one of the renderer's own formats go up as they are, without a conversion.
    if (SDL_Surface* s = decoded_(path)) {
      SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
      // The surface belongs to the canvas and is freed whether or not the upload worked; after a
      // failed upload the file itself is tried.
      SDL_FreeSurface(s);
      if (t) return t;
    }
  }
  return IMG_LoadTexture(renderer_, path.c_str());
}

const SdlCanvas::Image& SdlCanvas::image(const std::string& file) {
  // The rendering that fits the output's pixels per point: NAME@3x.EXT from 2.5, NAME@2x.EXT
  // from 1.5, when it exists; the file as named otherwise. It is drawn into the same points.
  int wanted = box_.scale >= 2.5f ? 3 : box_.scale >= 1.5f ? 2 : 1;
  // The key holds the density wanted, not the one found: a file with no sharper rendering is
  // stored under "@3" too, and the search is not repeated.
  std::string key = file + "@" + std::to_string(wanted);
  if (auto it = images_.find(key); it != images_.end()) return it->second;
  Image img;
  // Tries the wanted density first and then each lower one, so a sharper file that is missing or
  // fails to load ends at the file as named.
  for (int density = wanted; density >= 1 && !img.texture; --density) {
    std::string name = densityRendering(file, density);
    if (density > 1 && !resources_.exists(name)) continue;
    if (auto path = resources_.resolve(name)) {
      img.texture.reset(loadTexture(*path));
      if (img.texture) {
        SDL_QueryTexture(img.texture.get(), nullptr, nullptr, &img.w, &img.h);
        SDL_SetTextureBlendMode(img.texture.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(img.texture.get(), SDL_ScaleModeLinear);
        img.density = density;
        img.path = *path;
      }
    }
  }
  // Stored even without a texture, so a missing file is not looked for on every frame. Entries are
  // not evicted, and a reference into the map survives later insertions.
  return images_[key] = std::move(img);
}

void SdlCanvas::drawImage(const std::string& file, const Box& box, std::optional<Box> source,
                          const DrawStyle& style) {
  const Image& img = image(file);
  if (!img.texture) {
    // An image that could not be loaded shows as a light grey box in its place.
    fillRect(box, Color{0.86f, 0.86f, 0.86f, 1}, 0, style);
    return;
  }
  SDL_Rect src{0, 0, img.w, img.h};
  if (source) {
    // The source rectangle is in the named file's pixels, a sharper rendering has more.
    auto d = static_cast<float>(img.density);
    // For example, x = 10 and w = 20 in the named file become 20 and 40 in its @2x rendering.
    src = {
        static_cast<int>(std::lround(source->x * d)), static_cast<int>(std::lround(source->y * d)),
        static_cast<int>(std::lround(source->w * d)), static_cast<int>(std::lround(source->h * d))};
  }
  copy(img.texture.get(), &src, static_cast<float>(box_.x) + box.x * box_.scale,
       static_cast<float>(box_.y) + box.y * box_.scale, box.w * box_.scale, box.h * box_.scale,
       Color{1, 1, 1, 1}, style, &img.path);
}

SdlCanvas::CachedTexture* SdlCanvas::textTexture(const std::string& utf8, float pixelSize,
                                                 bool bold) {
  float q = SdlFonts::quantise(pixelSize);
  // The size is stored in quarter pixels, so 18.5 gives 74. The letter after it marks the weight
  // and also keeps the number apart from text that starts with a digit.
  std::string key = std::to_string(static_cast<int>(q * 4)) + (bold ? "b" : "r") + utf8;
  if (CachedTexture* hit = texts_.find(key)) return hit;
  TTF_Font* font = fonts_.font(q, bold);
  if (!font) return nullptr;
  // Rendered white once; the colour comes from the texture's colour modulation.
  SDL_Surface* s = TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
  if (!s) return nullptr;
  TexturePtr t(SDL_CreateTextureFromSurface(renderer_, s));
  // The size has to be taken before the surface is freed.
  int w = s->w, h = s->h;
  SDL_FreeSurface(s);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t.get(), SDL_ScaleModeLinear);
  return &texts_.put(key, std::move(t), w, h);
}

void SdlCanvas::drawText(const std::string& utf8, Point origin, float size, bool bold, Color color,
                         const DrawStyle& style) {
  if (utf8.empty() || size <= 0) return;
  CachedTexture* t = textTexture(utf8, size * box_.scale, bold);
  if (!t) return;
  // Whole pixels keep the glyphs as crisp as they were rasterised.
  float x = std::round(static_cast<float>(box_.x) + origin.x * box_.scale);
  float y = std::round(static_cast<float>(box_.y) + origin.y * box_.scale);
  // Drawn at the texture's own size, not at one computed from the point size, so unturned text is
  // not resampled.
  copy(t->texture.get(), nullptr, x, y, static_cast<float>(t->w), static_cast<float>(t->h), color,
       style);
}

}  // namespace lv::sdl
