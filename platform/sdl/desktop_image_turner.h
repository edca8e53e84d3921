// Turned images for SDL's software renderer, which turns a texture through several
// intermediate surfaces at about a millisecond for a session's ring: pixman's bilinear affine
// transform straight into one streaming texture costs a fraction of that.
#pragma once
#include <memory>

#include "platform/sdl/sdl_canvas.h"

namespace lv::sdl {

std::unique_ptr<ImageTurner> softwareImageTurner();

}  // namespace lv::sdl
