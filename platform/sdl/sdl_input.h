// SDL's mouse, finger, wheel and key events as the engine's touches, wheel and keys: one
// translation for the desktop window and the browser's canvas.
#pragma once
#include <SDL2/SDL.h>

#include <functional>
#include <optional>

#include "engine/engine.h"

namespace lv::sdl {

// Escape, Backspace and the Android back key act as the hardware back key.
bool isBackKey(const SDL_Keysym& k);

class SdlInput {
 public:
  // toLogical turns window coordinates (points) into the app's logical coordinates.
  SdlInput(Engine& engine, SDL_Window* window, std::function<Point(float, float)> toLogical)
      : engine_(engine), window_(window), toLogical_(std::move(toLogical)) {}

  // Handles an input event; false for any other event. Focus lost or the window hidden ends
  // the touch in progress, so that no held control goes on without its release.
  bool handle(const SDL_Event& e);

 private:
  void touch(TouchPhase phase, float windowX, float windowY) {
    engine_.touch(phase, toLogical_(windowX, windowY));
  }
  Engine& engine_;
  SDL_Window* window_;
  std::function<Point(float, float)> toLogical_;
  bool mouseDown_ = false;
  std::optional<SDL_FingerID> finger_;
};

}  // namespace lv::sdl
