// The web platform's pieces that no screen uses yet, run in a real page by the browser test:
// web views as elements over the canvas, the wake lock, store pages in a new tab, a sound
// fetched when first needed, and the audio device on the page's audio graph (a short sound, a
// streamed piece, and a play scheduled ahead that sounds while the main thread is busy).
// Each step is reported to the page (Module.lvCheck); the test reads the page's state there.
#include <SDL2/SDL.h>
#include <emscripten.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sdl/sdl_canvas.h"
#include "platform/sdl/sdl_system.h"
#include "platform/web/browser.h"
#include "platform/web/web_audio.h"
#include "platform/web/web_services.h"

namespace {

// clang-format off
EM_JS(void, report, (const char* step, const char* detail), {
  Module.lvCheck = Module.lvCheck || {};
  var frames = Array.prototype.map.call(document.querySelectorAll("iframe.lumivara-view"), function(f) {
    return {id: f.id, src: f.getAttribute("src"), left: f.style.left, top: f.style.top,
            width: f.style.width, height: f.style.height};
  });
  Module.lvCheck[UTF8ToString(step)] = {detail: UTF8ToString(detail), frames: frames, at: performance.now(),
                                        wakeWanted: !!Module.lvWakeWanted,
                                        audio: Module.lvAudio.ctx ? Module.lvAudio.ctx.state : "none"};
});
EM_JS(int, gestured, (), { return Module.lvAudio.gestured ? 1 : 0; });
EM_JS(int, proceed, (const char* step), { return Module.lvProceed === UTF8ToString(step) ? 1 : 0; });
// clang-format on

void step(const std::string& name, const std::string& detail = "") {
  report(name.c_str(), detail.c_str());
}

// Runs the main loop until `done` or the limit, handling the sounds' ends as the app does.
template <typename Done>
void run(lv::web::WebAudio& audio, Uint32 limitMs, Done done) {
  Uint32 end = SDL_GetTicks() + limitMs;
  for (;;) {
    for (auto& callback : audio.takeCompletions()) callback();
    if (done() || SDL_GetTicks() >= end) return;
    lv::web::waitForPage(20);
  }
}

}  // namespace

int main() {
  SDL_Init(SDL_INIT_EVENTS);
  lv::SystemInfo info{"Android", "14", "en_US", "en_US"};
  // A stand-in of length zero, as the page build makes for every sound.
  std::filesystem::create_directories("/resources");
  for (const char* name : {"gong5.mp3", "musik1.ogg", "gong99.mp3"})
    std::ofstream(std::string("/resources/") + name);
  lv::web::WebResources resources("/resources", "sounds/");
  lv::web::WebSystem system(info, resources);

  int shown = system.showWebView("https://example.org/page", lv::Box{10, 20, 100, 50},
                                 {"", "This page needs an internet connection.", ""});
  system.showWebView("http://example.org/plain", lv::Box{0, 0, 10, 10}, {});
  lv::sdl::Letterbox box;
  box.scale = 2;
  box.x = 40;
  box.w = 640;
  box.h = 960;
  system.placeViews(box, 2.f);
  step("views");
  system.removeWebView(shown);
  step("removed");
  system.setIdleTimerEnabled(false);
  step("awake");
  system.setIdleTimerEnabled(true);
  step("asleep");
  // An Android phone's browser: Google Play's page; an address of the request's own, never.
  // The test's window.open lets no tab open, and the app is told so.
  const bool opened = system.openStorePage({{"androidPackageName", "org.example.calm"}});
  const bool ownAddress = system.openStorePage({{"url", "javascript:alert(1)"}});
  step("store",
       std::string(opened ? "opened" : "not opened") + (ownAddress ? ", own address" : ""));

  auto path = resources.resolve("gong5.mp3");
  std::error_code ec;
  step("fetched", std::to_string(path ? std::filesystem::file_size(*path, ec) : 0));

  lv::sdl::SdlClock clock;
  lv::web::WebAudio audio(resources, clock);
  // The line the app hands over in its language.
  audio.setUnavailableText("The sound could not be loaded.");
  auto gong = audio.load("gong5.mp3", false);
  auto music = audio.load("musik1.ogg", true);
  step("loaded");
  // Browsers start audio with a gesture only: the test taps the page.
  while (!gestured()) lv::web::waitForPage(50);

  bool gongEnded = false;
  audio.play(gong, 1, 0, 0, [&](int) { gongEnded = true; });
  step("gong");
  run(audio, 20000, [&] { return gongEnded; });
  step("gong ended", gongEnded ? "yes" : "no");
  run(audio, 1000, [&] { return !audio.busy(); });
  step("silent");

  while (!proceed("music")) lv::web::waitForPage(50);
  audio.play(music, 2, 0, 0, {});
  step("music");
  while (!proceed("stop")) run(audio, 50, [] { return false; });
  audio.stop(2);
  run(audio, 1000, [&] { return !audio.busy(); });
  step("stopped");

  // As in a session (the output kept running): a gong scheduled 3 s ahead, then one more that
  // is cancelled; the test blocks the page's main thread across the first one's instant.
  while (!proceed("schedule")) lv::web::waitForPage(50);
  audio.keepRunning(true);
  run(audio, 300, [] { return false; });
  bool scheduledEnded = false;
  audio.playAt(gong, 1, clock.now() + 3000, [&](int) { scheduledEnded = true; });
  audio.cancelScheduled(audio.playAt(gong, 3, clock.now() + 4000, {}));
  step("scheduled", "3000");  // ms after the step's report
  run(audio, 30000, [&] { return scheduledEnded; });
  audio.release(gong);
  audio.keepRunning(false);
  run(audio, 1000, [&] { return !audio.busy(); });
  step("scheduled ended", scheduledEnded ? "yes" : "no");

  // In a session, sounds that cannot be fetched (gong99.mp3 is not served): said once.
  audio.keepRunning(true);
  bool none = audio.load("gong99.mp3", false) == 0 && audio.load("gong99.mp3", false) == 0;
  step("unavailable", none ? "none" : "loaded");
  audio.keepRunning(false);
  return 0;
}
