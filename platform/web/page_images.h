// The start screen's pictures as the page decoded them with the browser's own decoder while
// the app's code was on its way: the app takes their pixels instead of decoding the files a
// second time.
#pragma once
#include <string>

struct SDL_Surface;

namespace lv::web {

// The pixels the page decoded from the file at `path` (a resource's path in the file system),
// as a new surface in the renderer's RGBA byte order; the page lets go of its copy. Null when
// the page has none for it: not one of the files it decodes, a decode that failed, a browser
// without the means, or pixels already taken or released.
SDL_Surface* takePageImage(const std::string& path);

// Lets go of every decoded picture not taken yet, and of the page's decoder (once the first
// frame is drawn, what it did not use is not needed).
void releasePageImages();

}  // namespace lv::web
