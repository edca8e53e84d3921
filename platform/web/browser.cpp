#include "platform/web/browser.h"

#include <emscripten.h>

#include <cstdlib>

namespace {

// clang-format off
EM_JS(char*, lv_user_agent, (), { return stringToNewUTF8(navigator.userAgent || ""); });
EM_JS(int, lv_touch_screen, (), { return (navigator.maxTouchPoints || 0) > 1 ? 1 : 0; });
EM_JS(char*, lv_browser_language, (), {
  var list = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || ""];
  return stringToNewUTF8(list[0] || "");
});
EM_JS(int, lv_viewport_width, (), { return Math.max(1, Math.round(window.innerWidth)); });
EM_JS(int, lv_viewport_height, (), { return Math.max(1, Math.round(window.innerHeight)); });

EM_JS(void, lv_set_canvas_css_size, (int width, int height), {
  Module.canvas.style.width = width + "px";
  Module.canvas.style.height = height + "px";
});

EM_ASYNC_JS(void, lv_wait_for_page, (int timeoutMs), {
  await new Promise(function(resolve) {
    var timer = timeoutMs >= 0 ? setTimeout(resolve, timeoutMs) : null;
    Module.lvWake = function() { if (timer !== null) clearTimeout(timer); resolve(); };
  });
  Module.lvWake = null;
});
EM_JS(int, lv_take_back_request, (), {
  var asked = Module.lvBackRequests || 0;
  Module.lvBackRequests = 0;
  return asked;
});
EM_JS(void, lv_rearm_back, (), {
  Module.lvLeaving = false;
  history.pushState({lumivara: "app"}, "");
});
EM_JS(void, lv_leave_page, (), { Module.lvLeaving = true; history.back(); });

EM_JS(void, lv_set_wake_lock, (int held), {
  Module.lvWakeWanted = !!held;
  if (Module.lvApplyWakeLock) Module.lvApplyWakeLock();
});

EM_JS(void, lv_persist_preferences, (), { if (Module.lvPersist) Module.lvPersist(); });
EM_ASYNC_JS(void, lv_mount_preferences, (const char* pathText), {
  var path = UTF8ToString(pathText);
  try {
    FS.mkdirTree(path);
    FS.mount(IDBFS, {}, path);
    Module.lvPreferencePath = path;
    await new Promise(function(resolve) { FS.syncfs(true, function() { resolve(); }); });
  } catch (e) {
    console.warn("preferences stay in memory only:", e);
  }
});

EM_ASYNC_JS(int, lv_fetch_into, (const char* urlText, const char* pathText), {
  var url = UTF8ToString(urlText), path = UTF8ToString(pathText);
  try {
    var response = await fetch(url);
    if (!response.ok) return 0;
    FS.writeFile(path, new Uint8Array(await response.arrayBuffer()));
    return 1;
  } catch (e) {
    return 0;
  }
});

EM_JS(void, lv_show_frame, (int id, const char* urlText), {
  var frame = document.createElement("iframe");
  frame.id = "lumivara-view-" + id;
  frame.className = "lumivara-view";
  frame.setAttribute("sandbox", "allow-scripts allow-same-origin allow-popups");
  frame.src = UTF8ToString(urlText);
  document.body.appendChild(frame);
});
EM_JS(void, lv_place_frame, (int id, float x, float y, float w, float h), {
  var frame = document.getElementById("lumivara-view-" + id);
  if (!frame) return;
  var canvas = Module.canvas.getBoundingClientRect();
  frame.style.left = (canvas.left + x) + "px";
  frame.style.top = (canvas.top + y) + "px";
  frame.style.width = w + "px";
  frame.style.height = h + "px";
});
EM_JS(void, lv_remove_frame, (int id), {
  var frame = document.getElementById("lumivara-view-" + id);
  if (frame) frame.remove();
});
EM_JS(void, lv_open_tab, (const char* urlText), {
  window.open(UTF8ToString(urlText), "_blank", "noopener");
});

EM_JS(void, lv_set_audio_running, (int running), {
  Module.lvAudioWanted = !!running;
  var context = Module.SDL2 && Module.SDL2.audioContext;
  if (!context) return;
  if (running) { if (context.state !== "running") context.resume().catch(function() {}); }
  else if (context.state === "running") context.suspend();
});
EM_JS(void, lv_frame_shown, (), {
  Module.lvFrames = (Module.lvFrames || 0) + 1;
  if (Module.lvFrames === 1 && self.performance && performance.mark) performance.mark("lumivara-first-frame");
  if (Module.lvFrames === 1 && Module.lvAfterFirstFrame) Module.lvAfterFirstFrame();
});
EM_ASYNC_JS(void, lv_wait_for_resources, (), {
  if (!Module.lvRest) return;
  Module.lvLoadRest();
  await Module.lvRest;
});
EM_JS(int, lv_resource_coming, (const char* name), {
  return Module.lvComing && Module.lvComing(UTF8ToString(name)) ? 1 : 0;
});
EM_JS(void, lv_screen_shown, (const char* name), {
  document.body.dataset.screen = UTF8ToString(name);
});
// clang-format on

std::string take(char* text) {
  std::string s = text ? text : "";
  std::free(text);
  return s;
}

}  // namespace

namespace lv::web {

std::string userAgent() { return take(lv_user_agent()); }
bool touchScreen() { return lv_touch_screen() != 0; }
std::string browserLanguage() { return take(lv_browser_language()); }
void viewportSize(int& width, int& height) {
  width = lv_viewport_width();
  height = lv_viewport_height();
}
void setCanvasCssSize(int width, int height) { lv_set_canvas_css_size(width, height); }
void waitForPage(int timeoutMs) { lv_wait_for_page(timeoutMs); }
bool takeBackRequest() { return lv_take_back_request() != 0; }
void rearmBack() { lv_rearm_back(); }
void leavePage() { lv_leave_page(); }
void setScreenWakeLock(bool held) { lv_set_wake_lock(held ? 1 : 0); }
void persistPreferences() { lv_persist_preferences(); }
void mountPreferences(const std::string& path) { lv_mount_preferences(path.c_str()); }
bool fetchInto(const std::string& url, const std::string& path) {
  return lv_fetch_into(url.c_str(), path.c_str()) != 0;
}
void showFrame(int id, const std::string& url) { lv_show_frame(id, url.c_str()); }
void placeFrame(int id, float x, float y, float w, float h) { lv_place_frame(id, x, y, w, h); }
void removeFrame(int id) { lv_remove_frame(id); }
void openTab(const std::string& url) { lv_open_tab(url.c_str()); }
void frameShown() { lv_frame_shown(); }
void screenShown(const std::string& name) { lv_screen_shown(name.c_str()); }
void waitForResource(const std::string& name) {
  if (lv_resource_coming(name.c_str())) lv_wait_for_resources();
}
void setAudioRunning(bool running) { lv_set_audio_running(running ? 1 : 0); }

}  // namespace lv::web
