// The browser's mirror of the semantics tree: after each frame the page's elements are brought
// in line with the screen's semantics (only when they changed), the app's announcements go to
// the page's live region, and what a screen reader asked of an element comes back as the
// engine's action.
#pragma once
#include <string>

#include "engine/engine.h"
#include "platform/sdl/sdl_canvas.h"

namespace lv::web {

class SemanticsMirror {
 public:
  // After a frame: pixelsPerCssPixel converts the letterbox's output pixels to the page's.
  void update(Engine& engine, const sdl::Letterbox& box, float pixelsPerCssPixel);
  // Hands the app's announcements to the live region: after every turn of the loop, drawn or
  // not, so that a hidden page says each when it is made.
  void announce(Engine& engine);
  // Carries out the actions asked for since the last call; true when there were any.
  bool takeActions(Engine& engine);

 private:
  std::string shown_;
  std::string language_;
  sdl::Letterbox placedFor_;
  float placedRatio_ = 0;
  bool reducedMotion_ = false;
};

}  // namespace lv::web
