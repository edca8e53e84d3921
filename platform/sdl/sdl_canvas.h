// The engine's canvas on an SDL_Renderer: the 320 x 480 logical content scaled uniformly,
// letterboxed and centred in the renderer's output, text rasterised at the real pixel size.
#pragma once
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/canvas.h"
#include "engine/services.h"
#include "platform/sdl/sdl_fonts.h"

struct SDL_Color;
struct SDL_FPoint;
struct SDL_FRect;
struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace lv::sdl {

// Where the logical content lies in an output of some pixel size.
struct Letterbox {
  float scale = 1;   // output pixels per logical point
  int x = 0, y = 0;  // top-left corner of the content in output pixels
  int w = 0, h = 0;  // size of the content in output pixels

  // The logical point under an output pixel position (may lie outside the content).
  Point toLogical(float px, float py) const {
    return {(px - static_cast<float>(x)) / scale, (py - static_cast<float>(y)) / scale};
  }
};

Letterbox fitContent(int outputWidth, int outputHeight, float logicalWidth = 320,
                     float logicalHeight = 480);

// Another way to draw an image file's pixels turned about a point, where the renderer's own is
// costly (SDL's software renderer turns through several intermediate surfaces).
class ImageTurner {
 public:
  virtual ~ImageTurner() = default;
  // Draws the source rectangle of the image at `path` (in its pixels) into `dst` (output
  // pixels), turned by `degrees` clockwise about `centre` (relative to dst's corner), its
  // colour and opacity multiplied by tint's. False when it cannot: the renderer's way then.
  virtual bool draw(SDL_Renderer* renderer, const std::string& path, const SDL_Rect& source,
                    const SDL_FRect& dst, double degrees, SDL_FPoint centre, SDL_Color tint) = 0;
};

// The colour most of a run of pixels (R, G, B, A bytes) show: the mean of the largest group of
// pixels alike to the eye. A header's colour wins over its "<" and a few letters of its title.
Color prevailingColour(const std::vector<unsigned char>& rgba);

class SdlCanvas : public Canvas {
 public:
  SdlCanvas(SDL_Renderer* renderer, const ResourceFolder& resources, SdlFonts& fonts);
  ~SdlCanvas() override;
  SdlCanvas(const SdlCanvas&) = delete;
  SdlCanvas& operator=(const SdlCanvas&) = delete;

  // Measures the output, clears it and clips drawing to the content.
  void beginFrame();
  // Paints the bands beside the content in the colours its edges were drawn in, read back from
  // the frame: above it the colour that prevails in its top row, below it that of its bottom
  // row, beside it each row's own edge pixel. Call when everything of the frame is drawn.
  void endFrame();
  const Letterbox& letterbox() const { return box_; }
  // The colours of the last frame's top and bottom edges, as endFrame measured them.
  struct EdgeColours {
    Color top{0, 0, 0, 1}, bottom{0, 0, 0, 1};
  };
  const EdgeColours& edges() const { return edges_; }
  // Pixels decoded ahead of the app (by the browser page) for the image file at a resolved
  // path: a surface the canvas then owns and frees, or null to decode the file itself.
  using DecodedImages = std::function<SDL_Surface*(const std::string& path)>;
  void setDecodedImages(DecodedImages source) { decoded_ = std::move(source); }
  // Turned images are drawn by this instead of the renderer.
  void setImageTurner(std::unique_ptr<ImageTurner> turner) { turner_ = std::move(turner); }

  void fillRect(const Box& box, Color color, float cornerRadius, const DrawStyle& style) override;
  void drawImage(const std::string& file, const Box& box, std::optional<Box> source,
                 const DrawStyle& style) override;
  void drawText(const std::string& utf8, Point origin, float size, bool bold, Color color,
                const DrawStyle& style) override;
  void pushClip(const Box& box) override;
  void popClip() override;

 private:
  struct TextureDeleter {
    void operator()(SDL_Texture* t) const;
  };
  using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;
  struct Image {
    TexturePtr texture;  // null: the file is missing or unreadable
    int w = 0, h = 0;
    int density = 1;   // texture pixels per point: 2 or 3 for NAME@2x.EXT, NAME@3x.EXT
    std::string path;  // the file the texture holds
  };
  struct CachedTexture {
    TexturePtr texture;
    int w = 0, h = 0;
    std::list<std::string>::iterator age;
  };
  // A bounded cache of textures, dropping the least recently used.
  class TextureCache {
   public:
    explicit TextureCache(std::size_t limit) : limit_(limit) {}
    CachedTexture* find(const std::string& key);
    CachedTexture& put(const std::string& key, TexturePtr texture, int w, int h);
    void clear();
    std::size_t size() const { return entries_.size(); }

   private:
    std::size_t limit_;
    std::unordered_map<std::string, CachedTexture> entries_;
    std::list<std::string> ages_;  // most recent first
  };

  const Image& image(const std::string& file);
  SDL_Texture* loadTexture(const std::string& path);
  CachedTexture* textTexture(const std::string& utf8, float pixelSize, bool bold);
  CachedTexture* roundedTexture(int w, int h, int radius);
  // `path`: the file the texture holds, if it is one.
  void copy(SDL_Texture* t, const void* src, float x, float y, float w, float h, Color tint,
            const DrawStyle& style, const std::string* path = nullptr);
  void applyClip();

  SDL_Renderer* renderer_;
  const ResourceFolder& resources_;
  SdlFonts& fonts_;
  DecodedImages decoded_;
  std::unique_ptr<ImageTurner> turner_;
  void sideBand(int x, int w, int edgeX);

  Letterbox box_;
  EdgeColours edges_;
  TexturePtr sideBand_;  // 1 pixel wide, the content's height: one edge column's colours
  int sideBandHeight_ = 0;
  std::vector<unsigned char> edgePixels_;  // R, G, B, A bytes of one edge as read back
  std::unordered_map<std::string, Image> images_;
  TextureCache texts_{256};
  TextureCache rounded_{64};
  TexturePtr white_;
  std::vector<Box> clips_;  // logical, each already inside the one before
};

}  // namespace lv::sdl
