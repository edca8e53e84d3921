#include "platform/sdl/desktop_renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace lv::sdl {

namespace {

// Whether the machine has a device a GL driver could draw with: a DRM render node or NVIDIA's
// control device. Without one, any GL there is rasterises on the CPU, and merely loading it
// (llvmpipe brings LLVM) would cost more memory than the whole app needs.
bool gpuDevicePresent() {
#if defined(__linux__)
  namespace fs = std::filesystem;
  std::error_code ec;
  for (fs::directory_iterator it("/dev/dri", ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().rfind("renderD", 0) == 0) return true;
  return fs::exists("/dev/nvidiactl", ec);
#else
  return true;
#endif
}

SDL_Renderer* softwareRenderer(SDL_Window* window) {
  // The window's own pixels (shared memory on X11), not a GL texture standing in for them,
  // which would load the GL driver after all.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// The GL_RENDERER string of a GL renderer's context (current once the renderer is made);
// empty for a renderer that is no GL one.
std::string glRendererName(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name ||
      std::string(info.name).rfind("opengl", 0) != 0)
    return "";
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const GLubyte* name = getString ? getString(GL_RENDERER) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

}  // namespace

std::optional<RendererMode> rendererModeNamed(const std::string& name) {
  if (name == "auto") return RendererMode::Automatic;
  if (name == "gl") return RendererMode::Gl;
  if (name == "software") return RendererMode::Software;
  return std::nullopt;
}

bool softwareGlRenderer(const std::string& glRendererName) {
  std::string name = glRendererName;
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Mesa's classic swrast calls itself "Software Rasterizer".
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader"})
    if (name.find(soft) != std::string::npos) return true;
  return false;
}

ChosenRenderer createRenderer(SDL_Window* window, RendererMode mode) {
  if (mode == RendererMode::Software || (mode == RendererMode::Automatic && !gpuDevicePresent()))
    return {softwareRenderer(window), true};
  if (SDL_Renderer* gl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED)) {
    if (mode == RendererMode::Gl || !softwareGlRenderer(glRendererName(gl))) return {gl, false};
    SDL_DestroyRenderer(gl);
  }
  return {softwareRenderer(window), true};
}

}  // namespace lv::sdl
