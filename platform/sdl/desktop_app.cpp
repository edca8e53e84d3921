#include "platform/sdl/desktop_app.h"
#include "platform/sdl/sdl_input.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include "engine/engine.h"
#include "platform/common/frame_loop.h"
#include "platform/common/resource_dir.h"
#include "platform/sdl/desktop_idle_report.h"
#include "platform/sdl/desktop_image_turner.h"
#include "platform/sdl/desktop_motion.h"
#include "platform/sdl/desktop_renderer.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_canvas.h"
#include "platform/sdl/sdl_fonts.h"
#include "platform/sdl/sdl_system.h"
#include "platform/sdl/single_instance.h"
#include "platform/sdl/window_state.h"
#include "platform/sqlite/sqlite_store.h"

namespace lv::sdl {

namespace {

std::string executablePath() {
  std::string path;
  if (char* base = SDL_GetBasePath()) {
    path = std::string(base) + "lumivara";
    SDL_free(base);
  }
  return path;
}

// The event a later start's request to show the window arrives as.
Uint32 raiseEventType() {
  static const Uint32 type = SDL_RegisterEvents(1);
  return type;
}

std::string storePath(const DesktopOptions& o) {
  if (!o.store.empty()) return o.store;
  std::string path = "settings.sqlite";
  if (char* pref = SDL_GetPrefPath("Lumivara", "Lumivara")) {
    path = std::string(pref) + path;
    SDL_free(pref);
  }
  return path;
}

std::vector<DisplayArea> connectedDisplays() {
  std::vector<DisplayArea> out;
  for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
    SDL_Rect b, u;
    if (SDL_GetDisplayBounds(i, &b) != 0) continue;
    if (SDL_GetDisplayUsableBounds(i, &u) != 0) u = b;
    out.push_back({{b.x, b.y, b.w, b.h}, {u.x, u.y, u.w, u.h}});
  }
  return out;
}

bool isFullScreen(SDL_Window* w) { return (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) != 0; }

bool displayAvailable() {
#if defined(__linux__)
  // X11 and Wayland need their server; a driver chosen by hand (offscreen, KMSDRM) does not.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  bool windowSystem =
      !driver || !*driver || std::string(driver) == "x11" || std::string(driver) == "wayland";
  if (!windowSystem) return true;
  auto set = [](const char* v) {
    const char* s = std::getenv(v);
    return s && *s;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
#else
  return true;
#endif
}

// The option, else LUMIVARA_RENDERER, else the automatic choice.
RendererMode rendererMode(const DesktopOptions& o) {
  if (auto mode = rendererModeNamed(o.renderer)) return *mode;
  const char* env = std::getenv("LUMIVARA_RENDERER");
  if (!env || !*env) return RendererMode::Automatic;
  if (auto mode = rendererModeNamed(env)) return *mode;
  std::cerr << "lumivara: LUMIVARA_RENDERER is gl, software or auto, not \"" << env
            << "\"; choosing by itself\n";
  return RendererMode::Automatic;
}

int noDisplay() {
  std::cerr << "lumivara: no display found; run it under a desktop session or with "
               "xvfb-run ./build/lumivara\n";
  return 1;
}

bool saveContent(SDL_Renderer* renderer, const Letterbox& box, const std::string& file) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, box.w, box.h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  SDL_Rect r{box.x, box.y, box.w, box.h};
  bool ok = SDL_RenderReadPixels(renderer, &r, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0 &&
            IMG_SavePNG(s, file.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

// Everything one run owns, torn down in reverse order before SDL quits; to the frame loop, the
// window and SDL's event queue.
class DesktopRun : LoopPlatform {
 public:
  DesktopRun(const DesktopOptions& o, const AppFactory& startApp, SDL_Window* window,
             SDL_Renderer* renderer, const WindowState& placed)
      : options_(o),
        startApp_(startApp),
        window_(window),
        renderer_(renderer),
        resources_(ResourceDir::locate(o.resources, executablePath(),
                                       ResourceDir::sourceTreeFolder(),
                                       ResourceDir::buildFolder())),
        store_(storePath(o), [this] { return clock_.localTime(); }),
        metrics_(fonts_),
        canvas_(renderer, resources_, fonts_),
        audio_(resources_, [this] { return clock_.now(); }),
        system_(SystemInfo{o.platform, o.osVersion, o.locale, o.locale}),
        services_{clock_, metrics_, resources_, store_, audio_, system_},
        engine_(services_),
        input_(engine_, window_, [this](float x, float y) { return toLogical(x, y); }),
        loop_(engine_),
        idleReport_(o.idleReportMs, o.idleFromMs),
        normal_(placed) {
    loop_.setRedrawEveryFrame(o.redrawEveryFrame);
    engine_.scenes().setReducedMotion(o.reducedMotion || desktopAsksForReducedMotion());
    std::error_code ec;
    if (!std::filesystem::is_directory(resources_.folder(), ec))
      std::cerr << "lumivara: no resource folder at " << resources_.folder()
                << "; name one with --resources DIR\n";
  }

  int run();
  // SDL's software renderer turns images slowly: they are turned by pixman for it.
  void useRenderer(const ChosenRenderer& chosen) {
    idleReport_.setRenderer(chosen.software ? "software" : "gl");
    if (chosen.software) canvas_.setImageTurner(softwareImageTurner());
  }
  // The window as it should open next time.
  WindowState windowState() const;

 private:
  bool afterUpdate() override;
  bool hidden() override { return hidden_; }
  bool drawFrame() override;
  void addWakeTimes(WakeTime& wake) override;
  void wait(std::optional<Millis> until) override;

  void handle(const SDL_Event& e);
  Point toLogical(float windowX, float windowY) const;
  void setIcon();
  void noteWindowPlace();
  void toggleFullScreen();

  const DesktopOptions& options_;
  const AppFactory& startApp_;
  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SdlClock clock_;
  ResourceDir resources_;
  SqliteStore store_;
  SdlFonts fonts_;
  SdlTextMetrics metrics_;
  SdlCanvas canvas_;
  SdlAudio audio_;
  SdlSystem system_;
  Services services_;
  Engine engine_;
  SdlInput input_;
  std::shared_ptr<void> app_;
  FrameLoop loop_;
  IdleReport idleReport_;

  bool running_ = true;
  bool hidden_ = false;
  int exitCode_ = 0;
  bool endedByFrame_ = false;  // the run was for one frame (a screenshot, a timing): no report
  WindowState normal_;  // the last size and place seen while neither maximized nor full screen
};

Point DesktopRun::toLogical(float windowX, float windowY) const {
  // Window coordinates are points; on a high-density display the output has more pixels.
  int ww = 1, wh = 1, pw = 1, ph = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &pw, &ph);
  float sx = ww > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1.f;
  float sy = wh > 0 ? static_cast<float>(ph) / static_cast<float>(wh) : 1.f;
  return fitContent(pw, ph).toLogical(windowX * sx, windowY * sy);
}

void DesktopRun::handle(const SDL_Event& e) {
  if (input_.handle(e)) return;
  switch (e.type) {
    case SDL_QUIT:
      // The window closed, the window manager's quit, SIGTERM or SIGINT: the current screen
      // leaves as it would on a switch, and what it would save is saved.
      if (running_) engine_.quit();
      running_ = false;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        noteWindowPlace();
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
          e.window.event == SDL_WINDOWEVENT_RESTORED)
        loop_.markWindowDirty();
      if (e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED)
        hidden_ = false;
      if (e.window.event == SDL_WINDOWEVENT_HIDDEN || e.window.event == SDL_WINDOWEVENT_MINIMIZED)
        hidden_ = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      loop_.markWindowDirty();
      break;
    case SDL_KEYDOWN:
      if (e.key.repeat || e.key.keysym.scancode != SDL_SCANCODE_F11) break;
      toggleFullScreen();
      break;
    default:
      // The audio's wake-up event carries nothing: the loop drains the sound ends each pass.
      if (e.type == raiseEventType()) {
        // Another start of the app asked for this window instead of opening its own.
        SDL_ShowWindow(window_);
        if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window_);
        SDL_RaiseWindow(window_);
        loop_.markWindowDirty();
      }
      break;
  }
}

void DesktopRun::noteWindowPlace() {
  Uint32 flags = SDL_GetWindowFlags(window_);
  if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
  // Remembered is the frame's corner, where the window is asked to open; the position SDL
  // reports is the inner area's, which would move the window down by its title bar each run.
  int x = 0, y = 0, w = 0, h = 0, top = 0, left = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  SDL_GetWindowSize(window_, &w, &h);
  if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) != 0) top = left = 0;
  normal_.rect = {x - left, y - top, w, h};
}

void DesktopRun::toggleFullScreen() {
  // The desktop's own resolution: the content is letterboxed as in any window size.
  bool full = isFullScreen(window_);
  if (!full) {
    noteWindowPlace();
    normal_.maximized = (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0;
  }
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  loop_.markWindowDirty();
}

WindowState DesktopRun::windowState() const {
  WindowState s = normal_;
  if (!isFullScreen(window_))
    s.maximized = (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0;
  return s;
}

void DesktopRun::setIcon() {
  auto path = resources_.resolve("icon.png");
  if (!path) return;
  if (SDL_Surface* icon = IMG_Load(path->c_str())) {
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
  }
}

bool DesktopRun::afterUpdate() {
  if (system_.takePanelsChanged()) loop_.markWindowDirty();
  return running_ && !system_.quitRequested();
}

bool DesktopRun::drawFrame() {
  const Millis now = clock_.now();
  canvas_.beginFrame();
  engine_.draw(canvas_);
  system_.drawWebPanels(canvas_, metrics_);
  canvas_.endFrame();
  if (!options_.screenshot.empty() && !engine_.animating() && !engine_.needsRedraw()) {
    // Read back before presenting: afterwards the back buffer's content is undefined.
    bool ok = saveContent(renderer_, canvas_.letterbox(), options_.screenshot);
    if (!ok) std::cerr << "lumivara: cannot write " << options_.screenshot << "\n";
    exitCode_ = ok ? 0 : 1;
    endedByFrame_ = true;
    return false;
  }
  SDL_RenderPresent(renderer_);
  idleReport_.frameShown(now);
  if (options_.exitAfterFirstFrame) {
    // The wall clock, so that a benchmark can take it from the moment it started the process.
    const auto shown = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    std::cout << "{\"firstPresentEpochUs\":" << shown.count() << "}" << std::endl;
    endedByFrame_ = true;
    return false;
  }
  // Not needed for the first frame, so it does not delay it.
  if (idleReport_.frames() == 1) setIcon();
  return true;
}

void DesktopRun::addWakeTimes(WakeTime& wake) {
  // Without the audio's wake-up event the sound ends are looked for now and then.
  if (SdlAudio::eventType() == 0) wake.at(clock_.now() + SdlAudio::kPollWithoutWakeMs);
  idleReport_.addWakeTimes(wake, clock_.now());
}

void DesktopRun::wait(std::optional<Millis> until) {
  const int timeout = waitMillis(until, clock_.now());
  SDL_Event e;
  bool got = timeout < 0 ? SDL_WaitEvent(&e) != 0 : SDL_WaitEventTimeout(&e, timeout) != 0;
  if (got) {
    handle(e);
    while (running_ && SDL_PollEvent(&e)) handle(e);
  }
  for (auto& done : audio_.takeCompletions()) engine_.dispatch(done);
  if (idleReport_.over(clock_.now())) running_ = false;
}

int DesktopRun::run() {
  noteWindowPlace();
  app_ = startApp_(engine_);
  loop_.run(*this);
  if (idleReport_.wanted() && !endedByFrame_) idleReport_.print(std::cout);
  return exitCode_;
}

}  // namespace

int runDesktop(const DesktopOptions& options, const AppFactory& startApp) {
  if (!displayAvailable()) return noDisplay();
  // One app per settings file: two would each save over the other's choices.
  SingleInstance instance(storePath(options));
  if (!instance.first()) {
    std::cout << "lumivara: already running with " << storePath(options)
              << "; its window is brought to the front\n";
    return 0;
  }
  SDL_SetHint(SDL_HINT_APP_NAME, "Lumivara");
  // The window class names the desktop entry, so docks show its name and icon.
  setenv("SDL_VIDEO_X11_WMCLASS", LUMIVARA_APP_ID, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", LUMIVARA_APP_ID, 0);
  // The app decides when the screen may sleep (during a session it may not).
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return noDisplay();
  instance.listen([type = raiseEventType()] {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
  });

  int code = 1;
  const std::string windowFile = windowStatePath(storePath(options));
  const std::optional<WindowState> remembered = loadWindowState(windowFile);
  const WindowState placed = placeWindow(remembered, connectedDisplays());
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (placed.maximized) flags |= SDL_WINDOW_MAXIMIZED;
  SDL_Window* window = SDL_CreateWindow("Lumivara", placed.rect.x, placed.rect.y, placed.rect.w,
                                        placed.rect.h, flags);
  ChosenRenderer chosen;
  if (window) chosen = createRenderer(window, rendererMode(options));
  SDL_Renderer* renderer = chosen.renderer;
  if (!window || !renderer) {
    std::cerr << "lumivara: cannot open a window: " << SDL_GetError() << "\n";
  } else {
    SDL_SetWindowMinimumSize(window, kMinWindowWidth, kMinWindowHeight);
    // The app reads no typed text; without this an input method may pop up on key presses.
    SDL_StopTextInput();
    auto run = std::make_unique<DesktopRun>(options, startApp, window, renderer, placed);
    run->useRenderer(chosen);
    code = run->run();
    WindowState last = run->windowState();
    if (last != remembered) saveWindowState(windowFile, last);
    // All a quit must keep is kept: the screen has left and saved, and the window's place is
    // written. What remains is memory, threads and the connections to the display and the
    // sound server, which the system takes back with the process at once; taking them down
    // one by one would wait, for one, for SDL's audio thread to sleep out a whole device
    // buffer (about 90 ms).
    instance.stopListening();
    std::cout.flush();
    std::_Exit(code);
  }
  instance.stopListening();
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  IMG_Quit();
  SDL_Quit();
  return code;
}

}  // namespace lv::sdl
