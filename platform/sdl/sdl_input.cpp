#include "platform/sdl/sdl_input.h"

namespace lv::sdl {

namespace {
// A wheel notch scrolls about three lines of text, as desktop apps do.
constexpr float kLinesPerNotch = 3;
}  // namespace

bool isBackKey(const SDL_Keysym& k) {
  return k.scancode == SDL_SCANCODE_ESCAPE || k.scancode == SDL_SCANCODE_BACKSPACE ||
         k.scancode == SDL_SCANCODE_AC_BACK;
}

bool SdlInput::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
          e.window.event == SDL_WINDOWEVENT_HIDDEN || e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
        mouseDown_ = false;
        finger_.reset();
        engine_.cancelTouch();
      }
      return false;  // the window's owner has its own use for window events
    // A finger also arrives as a synthetic mouse; only the finger events count for it.
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
      mouseDown_ = true;
      touch(TouchPhase::Down, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      return true;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return true;
      touch(TouchPhase::Move, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      return true;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_)
        return true;
      mouseDown_ = false;
      touch(TouchPhase::Up, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      return true;
    case SDL_MOUSEWHEEL:
      // preciseY carries a touchpad's fractions. It is away from the user when positive, so
      // the text goes back up; the system's natural-scrolling flip is kept as the user set it.
      if (e.wheel.which == SDL_TOUCH_MOUSEID || e.wheel.preciseY == 0) return true;
      engine_.wheel(
          toLogical_(static_cast<float>(e.wheel.mouseX), static_cast<float>(e.wheel.mouseY)),
          -e.wheel.preciseY * kLinesPerNotch);
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // One finger at a time, as the engine tracks one touch.
      if (e.type == SDL_FINGERDOWN && !finger_) finger_ = e.tfinger.fingerId;
      if (!finger_ || *finger_ != e.tfinger.fingerId) return true;
      int ww = 1, wh = 1;
      SDL_GetWindowSize(window_, &ww, &wh);
      TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Down
                         : e.type == SDL_FINGERUP ? TouchPhase::Up
                                                  : TouchPhase::Move;
      touch(phase, e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh));
      if (e.type == SDL_FINGERUP) finger_.reset();
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      KeyEvent k;
      k.pressed = e.type == SDL_KEYDOWN;
      if (isBackKey(e.key.keysym))
        k.key = Key::Back;
      else
        k.name = SDL_GetKeyName(e.key.keysym.sym);
      k.shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
      // Held keys repeat only where a repeat means more of the same: moving the focus, a
      // value or the text; a held Return or back key acts once.
      if (e.key.repeat && (k.key == Key::Back || k.name == "Return" || k.name == "Space" ||
                           k.name == "Keypad Enter"))
        return true;
      engine_.key(k);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace lv::sdl
