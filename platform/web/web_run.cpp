#include "platform/web/web_run.h"

#include <SDL2/SDL.h>
#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

#include "engine/engine.h"
#include "platform/common/frame_loop.h"
#include "platform/sdl/sdl_canvas.h"
#include "platform/sdl/sdl_fonts.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_system.h"
#include "platform/web/browser.h"
#include "platform/web/browser_info.h"
#include "platform/web/deferred_store.h"
#include "platform/web/page_images.h"
#include "platform/web/web_audio.h"
#include "platform/web/web_semantics.h"
#include "platform/web/web_services.h"

extern "C" void lv_set_density_limit(double limit);  // platform/web/density.js

namespace lv::web {

namespace {

// Where the page build puts its files in the in-memory file system.
constexpr const char* kResourceFolder = "/resources";
constexpr const char* kSoundUrlBase = "sounds/";
constexpr const char* kFontRegular = "/fonts/DejaVuSans.ttf";
constexpr const char* kFontBold = "/fonts/DejaVuSans-Bold.ttf";

// "#rrggbb", as the page's style takes a colour.
std::string cssColour(const Color& c) {
  char text[8];
  auto byte = [](float v) { return static_cast<int>(std::lround(clamp01(v) * 255)); };
  std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
  return text;
}

std::string preferenceFolder() {
  std::string path = "/preferences/";
  if (char* pref = SDL_GetPrefPath("Lumivara", "Lumivara")) {
    path = pref;
    SDL_free(pref);
  }
  return path;
}

// Everything the page's app owns; to the frame loop, the canvas and the page's events.
class WebRun : LoopPlatform {
 public:
  WebRun(const sdl::AppFactory& startApp, SDL_Window* window, SDL_Renderer* renderer,
         const std::string& storePath, bool keptRead)
      : startApp_(startApp),
        window_(window),
        renderer_(renderer),
        resources_(kResourceFolder, kSoundUrlBase),
        storePath_(storePath),
        keptRead_(keptRead),
        // A settings file to read needs SQLite's code before the first frame, as does a kept
        // copy that could not be read (the store then awaits it); otherwise the store opens
        // once that code has come after it.
        store_([this]() -> KeyValueStore& { return settingsFile(); }, sqliteReady,
               std::filesystem::exists(storePath) || !keptRead),
        fonts_(sdl::FontFiles{kFontRegular, kFontBold}),
        metrics_(fonts_),
        canvas_(renderer, resources_, fonts_),
        audio_(resources_, clock_),
        system_(systemInfoFromBrowser(userAgent(), touchScreen(), browserLanguage()), resources_),
        services_{clock_, metrics_, resources_, store_, audio_, system_},
        engine_(services_),
        input_(engine_, window_, [this](float x, float y) { return toLogical(x, y); }),
        loop_(engine_) {
    canvas_.setDecodedImages(takePageImage);
    // While a session or introduction runs the page counts as playing, and says a missing
    // sound in the app's words.
    system_.onSession([this](bool running) { audio_.keepRunning(running); });
    system_.onTexts(
        [this](const PlatformTexts& t) { audio_.setUnavailableText(t.soundUnavailable); });
  }

  int run();
  bool movedAway() const { return movedAway_; }
  // The page is being left (closed, reloaded, navigated away from); persisted: the browser
  // keeps it to show it again. Called by the page while it goes, between the loop's events.
  void pageLeaving(bool persisted);

 private:
  bool afterUpdate() override;
  bool hidden() override { return hidden_; }
  bool drawFrame() override;
  void wait(std::optional<Millis> until) override;

  // The settings file, written through to IndexedDB.
  struct SettingsFile {
    SettingsFile(const std::string& path, std::function<LocalTime()> localTime, bool keptRead)
        // Never synced by SQLite: the page copies it to IndexedDB after each save, without
        // making the app wait.
        : sqlite(path, std::move(localTime), 2000, false), store(sqlite, keptRead) {}
    SqliteStore sqlite;
    WebStore store;
  };
  KeyValueStore& settingsFile();
  void handle(const SDL_Event& e);
  Point toLogical(float windowX, float windowY) const;
  void back();
  void key(Key k);
  void leave();
  float pixelRatio() const;
  void fitDensity();

  const sdl::AppFactory& startApp_;
  SDL_Window* window_;
  SDL_Renderer* renderer_;
  sdl::SdlClock clock_;
  WebResources resources_;
  std::string storePath_;
  bool keptRead_;
  std::unique_ptr<SettingsFile> file_;
  DeferredStore store_;
  sdl::SdlFonts fonts_;
  sdl::SdlTextMetrics metrics_;
  sdl::SdlCanvas canvas_;
  WebAudio audio_;
  WebSystem system_;
  Services services_;
  Engine engine_;
  sdl::SdlInput input_;
  SemanticsMirror mirror_;
  std::shared_ptr<void> app_;
  FrameLoop loop_;

  bool running_ = true;
  std::string shownScreen_;
  std::string shownEdges_;  // the edge colours told to the page, top and bottom
  bool cssSized_ = false;
  bool left_ = false;
  bool movedAway_ = false;
  bool hidden_ = false;
  bool firstFrame_ = true;
  float densityLimit_ = 0;  // the screen's, as the canvas has it
  bool waiting_ = false;    // the loop waits for the page: no event is being handled
};

KeyValueStore& WebRun::settingsFile() {
  if (!file_)
    file_ = std::make_unique<SettingsFile>(
        storePath_, [this] { return clock_.localTime(); }, keptRead_);
  return file_->store;
}

// The run whose page calls lv_page_leaving.
WebRun* pageRun = nullptr;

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

void WebRun::back() { key(Key::Back); }

void WebRun::key(Key which) {
  KeyEvent k;
  k.key = which;
  k.pressed = true;
  engine_.key(k);
  k.pressed = false;
  engine_.key(k);
}

void WebRun::pageLeaving(bool persisted) {
  // Only between events: while the app waits for a file or a picker it is in the middle of
  // one, and its record's last save stands for it.
  if (!waiting_ || !running_) return;
  if (persisted) {
    // Kept to be shown again, or dropped later without a word: what runs is kept so far.
    engine_.suspend();
    return;
  }
  // Closed, reloaded or left: the current screen leaves and saves, as on a quit (a session
  // credits what has elapsed, as its cancel button would). The page then copies the settings
  // to IndexedDB; the loop does not run again.
  engine_.quit();
  running_ = false;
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
  if (input_.handle(e)) return;
  switch (e.type) {
    case SDL_QUIT:
      running_ = false;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
          e.window.event == SDL_WINDOWEVENT_RESTORED)
        loop_.markWindowDirty();
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      loop_.markWindowDirty();
      break;
    default:
      break;
  }
}

bool WebRun::afterUpdate() {
  // What a screen reader asked of the page's elements, as the taps it stands for.
  if (mirror_.takeActions(engine_)) engine_.update();
  if (takeBackRequest()) {
    back();
    engine_.update();
    if (!system_.takeQuitRequest())
      rearmBack();
    else
      leave();
  }
  if (system_.takeQuitRequest()) leave();
  // The lock screen's stop button: a session ends as by its cancel button.
  if (takeStopRequest()) {
    key(Key::Stop);
    engine_.update();
  }
  if (takeMoveRequest()) {
    // The app moves to another tab: the current screen leaves and saves, as on a quit.
    engine_.quit();
    movedAway_ = true;
    running_ = false;
  }
  if (!running_) return false;
  // The ends of sounds, as the page's audio graph reported them (they wake the wait).
  for (auto& done : audio_.takeCompletions()) engine_.dispatch(done);
  // Said when made, also while the page is hidden and draws nothing.
  mirror_.announce(engine_);
  // SQLite's code has come (the page wakes the loop): the settings file takes this run's writes.
  store_.poll();
  // A copy to IndexedDB has ended otherwise than the one before: said on the screen shown.
  if (file_ && file_->store.copyOutcomeChanged())
    engine_.dispatch([this] { file_->store.tellTroubleChanged(); });

  // The canvas follows the viewport (resizing, rotation); SDL scales it to the pixel ratio.
  int vw = 1, vh = 1, ww = 1, wh = 1;
  viewportSize(vw, vh);
  SDL_GetWindowSize(window_, &ww, &wh);
  if (vw != ww || vh != wh || !cssSized_) {
    SDL_SetWindowSize(window_, vw, vh);
    setCanvasCssSize(vw, vh);
    cssSized_ = true;
    loop_.markWindowDirty();
  }
  fitDensity();

  // A hidden page draws nothing (the loop sees to that); when it shows again the next frame is
  // drawn at once, at the moment it shows (the rings turn with the clock, not by the frames
  // drawn).
  const bool wasHidden = hidden_;
  hidden_ = pageHidden();
  // A hidden page may be frozen or killed without another word: a running session keeps
  // what it has run so far.
  if (hidden_ && !wasHidden) engine_.suspend();
  if (hidden_ && engine_.scenes().currentName() != shownScreen_) {
    // Told to the page also while nothing is drawn.
    shownScreen_ = engine_.scenes().currentName();
    screenShown(shownScreen_);
  }
  return true;
}

// The canvas has as many pixels as the screen shown is worth: the device's density, or less
// where the screen asks for less (a running session). SDL sizes it by the ratio the app's code
// reads (platform/web/density.js), taken again at each window size set.
void WebRun::fitDensity() {
  const Scene* scene = engine_.scenes().current();
  const float limit = scene ? scene->densityLimit() : 0;
  if (limit == densityLimit_) return;
  densityLimit_ = limit;
  lv_set_density_limit(limit);
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_SetWindowSize(window_, ww, wh);
  // The renderer's viewport (which SDL also maps touches by) follows the canvas.
  SDL_RenderSetViewport(renderer_, nullptr);
  loop_.markWindowDirty();
}

bool WebRun::drawFrame() {
  canvas_.beginFrame();
  engine_.draw(canvas_);
  canvas_.endFrame();
  SDL_RenderPresent(renderer_);
  frameShown();
  // The store's code, once the first frame is shown (with the background packages).
  if (firstFrame_ && !store_.open()) loadSqlite();
  const std::string top = cssColour(canvas_.edges().top),
                    bottom = cssColour(canvas_.edges().bottom);
  if (top + bottom != shownEdges_) {
    shownEdges_ = top + bottom;
    edgeColoursShown(top, bottom);
  }
  // What the first frame did not take of the page's decoded pictures is not needed.
  if (std::exchange(firstFrame_, false)) releasePageImages();
  if (engine_.scenes().currentName() != shownScreen_) {
    shownScreen_ = engine_.scenes().currentName();
    screenShown(shownScreen_);
  }
  system_.placeViews(canvas_.letterbox(), pixelRatio());
  mirror_.update(engine_, canvas_.letterbox(), pixelRatio());
  return true;
}

void WebRun::wait(std::optional<Millis> until) {
  SDL_Event e;
  if (!SDL_PollEvent(&e)) {
    // The page runs its own events meanwhile; SDL's listeners queue what concerns the app.
    waiting_ = true;
    waitForPage(waitMillis(until, clock_.now()));
    waiting_ = false;
    if (!SDL_PollEvent(&e)) return;
  }
  handle(e);
  while (running_ && SDL_PollEvent(&e)) handle(e);
}

int WebRun::run() {
  app_ = startApp_(engine_);
  pageRun = this;
  onPageLeaving();
  loop_.run(*this);
  pageRun = nullptr;
  return 0;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void lv_page_leaving(int persisted) {
  if (pageRun) pageRun->pageLeaving(persisted != 0);
}

int runWeb(const sdl::AppFactory& startApp) {
  SDL_SetHint(SDL_HINT_APP_NAME, "Lumivara");
  // Keys are read on the canvas only: what is typed into a web view is not the app's.
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
  // The app yields to the page only while it waits (lv_wait_for_page), between events: SDL
  // would yield inside every present as well, and a page closed then would find the app in the
  // middle of a frame, unable to leave and save (its loop's wait yields after each frame anyway).
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "lumivara: %s\n", SDL_GetError());
    return 1;
  }
  std::string prefs = preferenceFolder();
  // The page reads its kept copy of the folder first, as long as IndexedDB takes.
  const bool keptRead = readKeptPreferences(prefs);
  const std::string storePath = prefs + "settings.sqlite";
  // Settings to read, or a kept copy still to come: SQLite's code is fetched now, while the
  // window is made, and waited for.
  const bool storeAtOnce = std::filesystem::exists(storePath) || !keptRead;
  if (storeAtOnce) loadSqlite();

  int vw = 320, vh = 480;
  viewportSize(vw, vh);
  SDL_Window* window =
      SDL_CreateWindow("Lumivara", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, vw, vh,
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  int code = 1;
  bool moved = false;
  if (!window || !renderer) {
    std::fprintf(stderr, "lumivara: cannot draw in the page: %s\n", SDL_GetError());
  } else {
    if (storeAtOnce) waitForSqlite();
    auto run = std::make_unique<WebRun>(startApp, window, renderer, storePath, keptRead);
    code = run->run();
    moved = run->movedAway();
  }
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  SDL_Quit();
  // The store is closed and its last save on its way to IndexedDB.
  if (moved) handedOver();
  return code;
}

}  // namespace lv::web
