// Headless SDL for the desktop platform's tests: the offscreen video driver (or, where it is
// missing, a software renderer on a plain surface) and the dummy audio driver.
#pragma once
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/calendar.h"
#include "engine/services.h"
#include "platform/sdl/desktop_renderer.h"

namespace lvtest {

// Initialises SDL once per test program, before any test touches it.
class HeadlessSdl : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    video_ = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    if (!video_) {
      ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
  }
  void TearDown() override { SDL_Quit(); }
  static bool video() { return video_; }

 private:
  static inline bool video_ = false;
};

// A renderer of a given output size, on an offscreen window when there is one, made as the
// desktop app makes its own (SDL's software renderer unless GL is asked for).
class RenderTarget {
 public:
  RenderTarget(int w, int h, lv::sdl::RendererMode mode = lv::sdl::RendererMode::Software) {
    if (HeadlessSdl::video()) {
      window_ = SDL_CreateWindow("render test", 0, 0, w, h, 0);
      if (window_) {
        const lv::sdl::ChosenRenderer chosen = lv::sdl::createRenderer(window_, mode);
        renderer_ = chosen.renderer;
        gl_ = renderer_ && !chosen.software;
      }
    }
    if (!renderer_) {
      surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
      renderer_ = SDL_CreateSoftwareRenderer(surface_);
    }
  }
  ~RenderTarget() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (surface_) SDL_FreeSurface(surface_);
  }
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  SDL_Renderer* renderer() const { return renderer_; }
  // Whether GL draws, not SDL's software renderer.
  bool gl() const { return gl_; }
  int width() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
  }
  int height() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
  }

 private:
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool gl_ = false;
};

struct Rgba {
  std::uint8_t r, g, b, a;
  bool operator==(const Rgba&) const = default;
};

// The rendered frame, read back from the renderer.
class Pixels {
 public:
  explicit Pixels(const RenderTarget& t) : w_(t.width()), h_(t.height()), px_(w_ * h_) {
    SDL_RenderReadPixels(t.renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, px_.data(), w_ * 4);
  }
  int width() const { return w_; }
  int height() const { return h_; }
  Rgba at(int x, int y) const { return px_[static_cast<std::size_t>(y * w_ + x)]; }

 private:
  int w_, h_;
  std::vector<Rgba> px_;
};

// An engine clock and wall clock that move only when the test says so.
class ManualClock : public lv::Clock {
 public:
  lv::Millis now() const override { return now_; }
  // At UTC, so that the local time is the instant's calendar time.
  lv::LocalTime localTime() const override { return lv::civilTime(wallSeconds()); }
  std::int64_t wallSeconds() const override { return 1772697600 + now_ / 1000; }
  void advance(lv::Millis ms) { now_ += ms; }

 private:
  lv::Millis now_ = 0;
};

}  // namespace lvtest
