#include "platform/web/page_images.h"

#include <SDL2/SDL.h>
#include <emscripten.h>

namespace {

// Module.lvPageImages[path] is {pixels: {width, height, data}} once decoded (RGBA bytes, row
// by row), {done: Promise} while the browser decodes; a failed decode removes its entry.
// clang-format off
EM_JS(int, lv_page_image, (const char* pathText, int* width, int* height), {
  var one = Module.lvPageImages && Module.lvPageImages[UTF8ToString(pathText)];
  if (!one) return 0;
  if (!one.pixels) return 2;
  HEAP32[width >> 2] = one.pixels.width;
  HEAP32[height >> 2] = one.pixels.height;
  return 1;
});
// A decode still running is waited for (a moment at most): it is well under the app's own.
EM_ASYNC_JS(void, lv_page_image_wait, (const char* pathText), {
  var one = Module.lvPageImages && Module.lvPageImages[UTF8ToString(pathText)];
  if (one && one.done) await Promise.race([one.done, new Promise(function (r) { setTimeout(r, 1000); })]);
});
// Copies them into the app's memory (width * 4 bytes a row) and lets go of the page's copy.
EM_JS(void, lv_page_image_take, (const char* pathText, unsigned char* pixels), {
  var path = UTF8ToString(pathText);
  HEAPU8.set(Module.lvPageImages[path].pixels.data, pixels);
  delete Module.lvPageImages[path];
  if (Module.lvTestHooks) Module.lvPageDecoded = (Module.lvPageDecoded || 0) + 1;
});
EM_JS(void, lv_page_image_drop, (const char* pathText), {
  if (Module.lvPageImages) delete Module.lvPageImages[UTF8ToString(pathText)];
});
EM_JS(void, lv_page_images_release, (), {
  Module.lvPageImages = null;
  if (Module.lvDecoderEnd) Module.lvDecoderEnd();
});
// clang-format on

}  // namespace

namespace lv::web {

SDL_Surface* takePageImage(const std::string& path) {
  int w = 0, h = 0;
  int state = lv_page_image(path.c_str(), &w, &h);
  if (state == 2) {
    lv_page_image_wait(path.c_str());
    state = lv_page_image(path.c_str(), &w, &h);
  }
  if (state != 1) return nullptr;
  // RGBA in memory order, which the GLES renderer uploads without converting it. The pixels
  // are written over whole, so they are not cleared first; the surface frees them.
  auto* pixels = static_cast<unsigned char*>(SDL_malloc(static_cast<size_t>(w) * h * 4));
  SDL_Surface* s =
      pixels ? SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_ABGR8888)
             : nullptr;
  if (!s) {
    SDL_free(pixels);
    lv_page_image_drop(path.c_str());
    return nullptr;
  }
  s->flags &= ~SDL_PREALLOC;
  lv_page_image_take(path.c_str(), pixels);
  return s;
}

void releasePageImages() { lv_page_images_release(); }

}  // namespace lv::web
