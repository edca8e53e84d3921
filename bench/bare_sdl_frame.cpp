// bare-sdl-frame: opens a 320 x 480 window as the desktop app does, presents one frame, exits.
#include <SDL2/SDL.h>

#include <cstdio>

// With no window, both renderer creations are skipped and renderer stays null, so a single check
// below catches either failure.
int main() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare-sdl-frame: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320,
                                        480, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  // A machine without accelerated rendering still gets its frame from the software renderer; the
  // error exit is reached when that fails too.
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
  // The renderer goes before the window it draws to, and SDL_Quit comes last.
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
