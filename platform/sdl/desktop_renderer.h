// Which of SDL's renderers draws the window: GL on a real GPU; SDL's own software renderer
// where GL would itself rasterise on the CPU (a machine without a GPU, a virtual display), as
// that draws the same frames in a fraction of the memory and CPU; or the one the user forces.
#pragma once
#include <optional>
#include <string>

struct SDL_Renderer;
struct SDL_Window;

namespace lv::sdl {

enum class RendererMode { Automatic, Gl, Software };

// "auto", "gl" or "software"; nothing for any other name.
std::optional<RendererMode> rendererModeNamed(const std::string& name);
// Whether a GL_RENDERER string names a rasteriser that runs on the CPU (Mesa's llvmpipe,
// softpipe and swrast, Google's SwiftShader).
bool softwareGlRenderer(const std::string& glRendererName);

struct ChosenRenderer {
  SDL_Renderer* renderer = nullptr;  // null when none could be made
  bool software = false;             // SDL's software renderer, not GL
};

// Makes the window's renderer. Automatic: SDL's software renderer on a machine without any GPU
// device (the GL driver is then never loaded), else GL unless its renderer's name says it
// rasterises in software; a GL renderer that cannot be made falls back to software.
ChosenRenderer createRenderer(SDL_Window* window, RendererMode mode);

}  // namespace lv::sdl
