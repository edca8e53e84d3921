#include "platform/web/web_run.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <climits>
#include <iostream>
#include <memory>
#include <optional>

#include "engine/engine.h"
#include "platform/sdl/sdl_canvas.h"
#include "platform/sdl/sdl_fonts.h"
#include "platform/sdl/sdl_system.h"
#include "platform/web/browser.h"
#include "platform/web/browser_info.h"
#include "platform/web/web_audio.h"
#include "platform/web/web_services.h"

namespace lv::web {

namespace {

constexpr Millis kFrameMs = 16;
// Sound ends are reported by the audio callback, which does not wake the page's wait.
constexpr Millis kAudioPollMs = 50;

// Where the page build puts its files in the in-memory file system.
constexpr const char* kResourceFolder = "/resources";
constexpr const char* kSoundUrlBase = "sounds/";
constexpr const char* kFontRegular = "/fonts/DejaVuSans.ttf";
constexpr const char* kFontBold = "/fonts/DejaVuSans-Bold.ttf";

std::string preferenceFolder() {
  std::string path = "/preferences/";
  if (char* pref = SDL_GetPrefPath("Lumivara", "Lumivara")) {
    path = pref;
    SDL_free(pref);
  }
  return path;
}

// The keys that act as the hardware back key, as on the desktop.
bool isBackKey(const SDL_Keysym& k) {
  return k.scancode == SDL_SCANCODE_ESCAPE || k.scancode == SDL_SCANCODE_BACKSPACE ||
         k.scancode == SDL_SCANCODE_AC_BACK;
}

class WebRun {
 public:
  WebRun(const sdl::AppFactory& startApp, SDL_Window* window, SDL_Renderer* renderer,
         const std::string& storePath)
      : startApp_(startApp),
        window_(window),
        renderer_(renderer),
        resources_(kResourceFolder, kSoundUrlBase),
        sqlite_(storePath, [this] { return clock_.localTime(); }),
        store_(sqlite_),
        fonts_(sdl::FontFiles{kFontRegular, kFontBold}),
        metrics_(fonts_),
        canvas_(renderer, resources_, fonts_),
        audio_(resources_),
        system_(systemInfoFromBrowser(userAgent(), touchScreen(), browserLanguage())),
        services_{clock_, metrics_, resources_, store_, audio_.mixer(), system_},
        engine_(services_) {}

  int run();

 private:
  void handle(const SDL_Event& e);
  Point toLogical(float windowX, float windowY) const;
  void touch(TouchPhase phase, float windowX, float windowY) {
    engine_.touch(phase, toLogical(windowX, windowY));
  }
  void back();
  void leave();
  float pixelRatio() const;

  const sdl::AppFactory& startApp_;
  SDL_Window* window_;
  SDL_Renderer* renderer_;
  sdl::SdlClock clock_;
  WebResources resources_;
  SqliteStore sqlite_;
  WebStore store_;
  sdl::SdlFonts fonts_;
  sdl::SdlTextMetrics metrics_;
  sdl::SdlCanvas canvas_;
  WebAudioOutput audio_;
  WebSystem system_;
  Services services_;
  Engine engine_;
  std::shared_ptr<void> app_;

  bool running_ = true;
  bool windowDirty_ = true;
  bool mouseDown_ = false;
  std::optional<SDL_FingerID> finger_;
  Millis lastFrame_ = -kFrameMs;
  std::string shownScreen_;
  bool cssSized_ = false;
  bool left_ = false;
};

float WebRun::pixelRatio() const {
  int ww = 1, wh = 1, pw = 1, ph = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &pw, &ph);
  return ww > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1.f;
}

Point WebRun::toLogical(float windowX, float windowY) const {
  int pw = 1, ph = 1;
  SDL_GetRendererOutputSize(renderer_, &pw, &ph);
  float ratio = pixelRatio();
  return sdl::fitContent(pw, ph).toLogical(windowX * ratio, windowY * ratio);
}

void WebRun::back() {
  KeyEvent k;
  k.key = Key::Back;
  k.pressed = true;
  engine_.key(k);
  k.pressed = false;
  engine_.key(k);
}

void WebRun::leave() {
  // At the start screen the back key quits: the page is left as the back button would. With
  // nothing before it (an installed app) the page stays; the app then goes on, and the next
  // back gesture is the browser's own, which closes it.
  leavePage();
  left_ = true;
}

void WebRun::handle(const SDL_Event& e) {
  bool pressed = e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN || e.type == SDL_KEYDOWN;
  if (left_ && pressed) {
    // Used again after quitting: the back gesture is the app's again.
    rearmBack();
    left_ = false;
  }
  switch (e.type) {
    case SDL_QUIT:
      running_ = false;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
          e.window.event == SDL_WINDOWEVENT_RESTORED)
        windowDirty_ = true;
      // A hold must not go on in a page that no longer gets the release.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
          e.window.event == SDL_WINDOWEVENT_HIDDEN) {
        mouseDown_ = false;
        finger_.reset();
        engine_.cancelTouch();
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      windowDirty_ = true;
      break;
    // A finger also arrives as a synthetic mouse; only the finger events count for it.
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      mouseDown_ = true;
      touch(TouchPhase::Down, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
      touch(TouchPhase::Move, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_)
        break;
      mouseDown_ = false;
      touch(TouchPhase::Up, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      break;
    case SDL_MOUSEWHEEL:
      // A desktop browser's wheel or touchpad, three lines a notch as on the desktop.
      if (e.wheel.which == SDL_TOUCH_MOUSEID || e.wheel.preciseY == 0) break;
      engine_.wheel(
          toLogical(static_cast<float>(e.wheel.mouseX), static_cast<float>(e.wheel.mouseY)),
          -e.wheel.preciseY * 3);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.type == SDL_FINGERDOWN && !finger_) finger_ = e.tfinger.fingerId;
      if (!finger_ || *finger_ != e.tfinger.fingerId) break;
      int ww = 1, wh = 1;
      SDL_GetWindowSize(window_, &ww, &wh);
      TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Down
                         : e.type == SDL_FINGERUP ? TouchPhase::Up
                                                  : TouchPhase::Move;
      touch(phase, e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh));
      if (e.type == SDL_FINGERUP) finger_.reset();
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) break;
      KeyEvent k;
      k.pressed = e.type == SDL_KEYDOWN;
      if (isBackKey(e.key.keysym))
        k.key = Key::Back;
      else
        k.name = SDL_GetKeyName(e.key.keysym.sym);
      engine_.key(k);
      break;
    }
    default:
      if (e.type == sdl::SdlAudio::eventType()) {
        if (auto done = audio_.mixer().takeCompletion(e)) engine_.dispatch(done);
      }
      break;
  }
}

int WebRun::run() {
  app_ = startApp_(engine_);
  for (;;) {
    engine_.update();
    if (takeBackRequest()) {
      back();
      engine_.update();
      if (!system_.takeQuitRequest())
        rearmBack();
      else
        leave();
    }
    if (system_.takeQuitRequest()) leave();
    if (!running_) break;
    audio_.update(static_cast<std::uint64_t>(clock_.now()));

    // The canvas follows the viewport (resizing, rotation); SDL scales it to the pixel ratio.
    int vw = 1, vh = 1, ww = 1, wh = 1;
    viewportSize(vw, vh);
    SDL_GetWindowSize(window_, &ww, &wh);
    if (vw != ww || vh != wh || !cssSized_) {
      SDL_SetWindowSize(window_, vw, vh);
      setCanvasCssSize(vw, vh);
      cssSized_ = true;
      windowDirty_ = true;
    }

    Millis now = clock_.now();
    bool wanted = engine_.needsRedraw() || windowDirty_;
    if (wanted && now >= lastFrame_ + kFrameMs) {
      canvas_.beginFrame();
      engine_.draw(canvas_);
      SDL_RenderPresent(renderer_);
      frameShown();
      if (engine_.scenes().currentName() != shownScreen_) {
        shownScreen_ = engine_.scenes().currentName();
        screenShown(shownScreen_);
      }
      system_.placeViews(canvas_.letterbox(), pixelRatio());
      windowDirty_ = false;
      lastFrame_ = now;
    }

    int timeout = -1;
    auto until = [&](Millis at) {
      Millis wait = std::clamp<Millis>(at - clock_.now(), 0, INT_MAX);
      timeout = timeout < 0 ? static_cast<int>(wait) : std::min(timeout, static_cast<int>(wait));
    };
    // As on the desktop: a frame only when something visibly changes.
    if (engine_.needsRedraw() || windowDirty_) until(lastFrame_ + kFrameMs);
    if (auto frame = engine_.nextFrame()) until(std::max(*frame, lastFrame_ + kFrameMs));
    if (auto deadline = engine_.nextDeadline()) until(*deadline);
    if (audio_.playing()) until(clock_.now() + kAudioPollMs);

    SDL_Event e;
    if (!SDL_PollEvent(&e)) {
      // The page runs its own events meanwhile; SDL's listeners queue what concerns the app.
      waitForPage(timeout);
      if (!SDL_PollEvent(&e)) continue;
    }
    handle(e);
    while (running_ && SDL_PollEvent(&e)) handle(e);
  }
  return 0;
}

}  // namespace

int runWeb(const sdl::AppFactory& startApp) {
  SDL_SetHint(SDL_HINT_APP_NAME, "Lumivara");
  // Keys are read on the canvas only: what is typed into a web view is not the app's.
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::cerr << "lumivara: " << SDL_GetError() << "\n";
    return 1;
  }
  std::string prefs = preferenceFolder();
  mountPreferences(prefs);

  int vw = 320, vh = 480;
  viewportSize(vw, vh);
  SDL_Window* window =
      SDL_CreateWindow("Lumivara", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, vw, vh,
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  int code = 1;
  if (!window || !renderer) {
    std::cerr << "lumivara: cannot draw in the page: " << SDL_GetError() << "\n";
  } else {
    auto run = std::make_unique<WebRun>(startApp, window, renderer, prefs + "settings.sqlite");
    code = run->run();
  }
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  SDL_Quit();
  return code;
}

}  // namespace lv::web
