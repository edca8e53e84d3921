// bare-sdl-frame: opens a 320 x 480 window as the desktop app does, presents one frame, prints
// the moment it did ({"firstPresentEpochUs":T}, microseconds since 1970) and exits.
//   software   draws with SDL's software renderer on the window's own pixels, as the app does
//              where GL would rasterise on the CPU (default: SDL's accelerated renderer)
//   --wait     after the frame, waits for a quit (SIGTERM, the window closed), then ends as a
//              plain SDL program does, tearing everything down
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  bool software = false, wait = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "software") == 0)
      software = true;
    else if (std::strcmp(argv[i], "--wait") == 0)
      wait = true;
  }
  if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare-sdl-frame: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320,
                                        480, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer =
      window && !software ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    std::fprintf(stderr, "bare-sdl-frame: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetRenderDrawColor(renderer, 40, 30, 60, 255);
  SDL_RenderClear(renderer);
  SDL_Rect r{20, 40, 280, 100};
  SDL_SetRenderDrawColor(renderer, 230, 220, 200, 255);
  SDL_RenderFillRect(renderer, &r);
  SDL_RenderPresent(renderer);
  const auto shown = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  std::printf("{\"firstPresentEpochUs\":%lld}\n", static_cast<long long>(shown.count()));
  std::fflush(stdout);
  for (SDL_Event e; wait && SDL_WaitEvent(&e);)
    if (e.type == SDL_QUIT) break;
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
