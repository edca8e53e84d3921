/*
 * Gives the C++ app its access to the browser: thin functions in lv::web call JavaScript bodies
 * embedded through Emscripten. State shared with the page sits on the Module object, where the
 * page leaves requests and optional hooks that this code collects or calls. The EM_JS bodies run
 * to their end at once, while the EM_ASYNC_JS ones suspend the C++ caller until a promise settles,
 * so page events can run in between. Text for C++ comes back as a heap copy that take() turns into
 * a std::string and frees.
 */
#include "platform/web/browser.h"

#include <emscripten.h>

#include <cstdlib>

namespace {

// clang-format off
EM_JS(char*, lv_user_agent, (), { return stringToNewUTF8(navigator.userAgent || ""); });
// One touch point is not enough: a maxTouchPoints of 1 gives 0, and 2 or more gives 1.
EM_JS(int, lv_touch_screen, (), { return (navigator.maxTouchPoints || 0) > 1 ? 1 : 0; });
// The first entry of navigator.languages wins; an empty or absent list falls back to
// navigator.language, and without that the answer is an empty string.
EM_JS(char*, lv_browser_language, (), {
  var list = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || ""];
  return stringToNewUTF8(list[0] || "");
});
// Never below 1, so a collapsed window cannot hand a zero size to code that divides by it or
// allocates from it: an innerWidth of 0 becomes 1, and 799.6 becomes 800.
EM_JS(int, lv_viewport_width, (), { return Math.max(1, Math.round(window.innerWidth)); });
EM_JS(int, lv_viewport_height, (), { return Math.max(1, Math.round(window.innerHeight)); });

// Changes only the size at which the canvas is displayed; the resolution of its drawing buffer,
// set by its width and height attributes, stays as it is.
EM_JS(void, lv_set_canvas_css_size, (int width, int height), {
  Module.canvas.style.width = width + "px";
  Module.canvas.style.height = height + "px";
});

// Suspends the app until the time is up or the page calls Module.lvWake, whichever comes first.
// The hook works only during the wait and is null afterwards, so a caller must test it first. What
// a wake was about has to be left elsewhere on Module, as the request counters are.
EM_ASYNC_JS(void, lv_wait_for_page, (int timeoutMs), {
  await new Promise(function(resolve) {
    // A negative timeout sets no timer, so only lvWake ends the wait. Zero still sets one, which
    // lets the browser handle pending events before the app goes on.
    var timer = timeoutMs >= 0 ? setTimeout(resolve, timeoutMs) : null;
    Module.lvWake = function() { if (timer !== null) clearTimeout(timer); resolve(); };
  });
  Module.lvWake = null;
});
// Reads and clears the count in one synchronous step, so no request can slip in between and be
// lost. Three requests since the last call return 3, and the next call returns 0;
// takeBackRequest() reduces that to a single true.
EM_JS(int, lv_take_back_request, (), {
  var asked = Module.lvBackRequests || 0;
  Module.lvBackRequests = 0;
  return asked;
});
EM_JS(int, lv_take_stop_request, (), {
  var asked = Module.lvStopRequests || 0;
  Module.lvStopRequests = 0;
  return asked;
});
// The page calls back into the app while it is being left, before the app's loop would run
// again (it never does when the page goes).
EM_JS(void, lv_on_page_leaving, (), {
  Module.lvPageLeaving = function(persisted) { _lv_page_leaving(persisted ? 1 : 0); };
});
// Pushes an extra history entry for the same page, so that the next back navigation uses up that
// entry instead of leaving the page. It also withdraws the mark set by lv_leave_page.
EM_JS(void, lv_rearm_back, (), {
  Module.lvLeaving = false;
  history.pushState({lumivara: "app"}, "");
});
// The flag is set before history.back() because the navigation happens later, and whatever handles
// it can then tell the app's own departure from a back press by the user.
EM_JS(void, lv_leave_page, (), { Module.lvLeaving = true; history.back(); });

// The wish is recorded even when no lvApplyWakeLock hook is there yet, so it can still be applied
// later.
EM_JS(void, lv_set_wake_lock, (int held), {
  Module.lvWakeWanted = !!held;
  if (Module.lvApplyWakeLock) Module.lvApplyWakeLock();
});

// Returns without reporting an outcome; a failure shows only through lvPersistFailed, which
// preferencesCopyFailed() reads.
EM_JS(void, lv_persist_preferences, (), { if (Module.lvPersist) Module.lvPersist(); });
EM_JS(int, lv_preferences_copy_failed, (), { return Module.lvPersistFailed ? 1 : 0; });
// A flag rather than a count: several requests between two calls are answered as one.
EM_JS(int, lv_take_move_request, (), {
  var asked = !!Module.lvMoveRequested;
  Module.lvMoveRequested = false;
  return asked ? 1 : 0;
});
EM_JS(void, lv_handed_over, (), { if (Module.lvHandedOver) Module.lvHandedOver(); });
// The page reads the kept copy (web/keptcopy.js) as long as IndexedDB takes to answer.
EM_ASYNC_JS(int, lv_read_kept, (const char* pathText), {
  var path = UTF8ToString(pathText);
  try {
    // The call stands inside the try so that a missing lvReadKept, which throws, ends in the same
    // 0 as a rejected read.
    return (await Module.lvReadKept(path)) ? 1 : 0;
  } catch (e) {
    console.warn("preferences stay in memory only:", e);
    return 0;
  }
});
// Answers at once without suspending, so it can be asked repeatedly while the contents are
// awaited; without the hook the answer is 0.
EM_JS(int, lv_read_kept_again, (), { return Module.lvReadKeptAgain && Module.lvReadKeptAgain() ? 1 : 0; });

EM_ASYNC_JS(int, lv_fetch_into, (const char* urlText, const char* pathText), {
  var url = UTF8ToString(urlText), path = UTF8ToString(pathText);
  try {
    var response = await fetch(url);
    // fetch() rejects only when no response arrives. A 404 resolves normally, and without this
    // test its error page would be written as the file.
    if (!response.ok) return 0;
    // The whole body is awaited before the file is opened, so a transfer that breaks off leaves
    // whatever was at the path untouched.
    FS.writeFile(path, new Uint8Array(await response.arrayBuffer()));
    return 1;
  } catch (e) {
    return 0;
  }
});

// slice() copies the bytes out of the WebAssembly heap, so the blob stays valid after the caller
// frees its string. The size is passed separately, so zero bytes in the content do not cut it
// short. The object URL outlives the click by ten seconds because the click only starts the
// download, which still has to read from it.
EM_JS(void, lv_download, (const char* nameText, const char* typeText, const char* data, int size), {
  var blob = new Blob([HEAPU8.slice(data, data + size)], {type: UTF8ToString(typeText)});
  var link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = UTF8ToString(nameText);
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(function() { URL.revokeObjectURL(link.href); }, 10000);
});
// The app waits while the picker is open. What came of it is the first character of the text
// returned: "0" and the file's text, "1" the picker closed without a file (the input's
// "cancel" event), "2" a file that could not be read, "3" one larger than maxBytes (not read).
EM_ASYNC_JS(char*, lv_pick_file, (int maxBytes), {
  var picked = await new Promise(function(resolve) {
    var input = document.createElement("input");
    input.type = "file";
    input.accept = ".json,.csv,application/json,text/csv";
    input.addEventListener("change", function() { resolve(input.files && input.files[0]); },
                           {once: true});
    // Without this, closing the picker would leave the promise pending and the app suspended for
    // good.
    input.addEventListener("cancel", function() { resolve(null); }, {once: true});
    input.click();
  });
  if (!picked) return stringToNewUTF8("1");
  if (picked.size > maxBytes) return stringToNewUTF8("3");
  try {
    return stringToNewUTF8("0" + await picked.text());
  } catch (e) {
    return stringToNewUTF8("2");
  }
});

// The id becomes part of the element's id, by which lv_place_frame and lv_remove_frame find the
// frame again. Only https addresses go on to the reachability request; for others the function
// ends once the frame is in the page.
EM_JS(void, lv_show_frame, (int id, const char* urlText, const char* noteText), {
  var url = UTF8ToString(urlText), note = UTF8ToString(noteText);
  var frame = document.createElement("iframe");
  frame.id = "lumivara-view-" + id;
  frame.className = "lumivara-view";
  frame.setAttribute("sandbox", "allow-scripts allow-same-origin allow-popups");
  frame.src = url;
  document.body.appendChild(frame);
  if (url.indexOf("https://") !== 0) return;
  // A frame tells the page nothing about a failed load; a request of the page's own does. An
  // opaque answer is enough: the address can be reached.
  fetch(url, {mode: "no-cors", method: "HEAD", cache: "no-store", credentials: "omit"}).catch(function () {
    // The request may fail long after it was sent, when lv_remove_frame has already taken the
    // frame away.
    if (!frame.isConnected) return;
    // Double-quoted strings only: this text passes through the C preprocessor.
    var esc = function (t) {
      // The ampersand must be replaced first: "<" becomes "&lt;", and a later pass over ampersands
      // would turn that into "&amp;lt;".
      return t.split("&").join("&amp;").split("<").join("&lt;").split(">").join("&gt;");
    };
    frame.dataset.unreachable = "1";
    // srcdoc takes precedence over src, so the note and the address replace the failed page within
    // the same frame.
    frame.srcdoc = "<!doctype html><meta charset='utf-8'><meta name='viewport' content='width=device-width'>" +
      "<body style='margin:0;height:100vh;display:flex;flex-direction:column;justify-content:center;" +
      "align-items:center;gap:12px;padding:0 24px;box-sizing:border-box;background:#f5f2ed;" +
      "color:#33333f;font:16px/1.4 sans-serif;text-align:center'>" +
      "<p style='margin:0;font-weight:bold'>" + esc(note) + "</p>" +
      "<p style='margin:0;font-size:13px;word-break:break-all'>" + esc(url) + "</p></body>";
  });
});
// x and y count from the canvas's top left corner, while the frame is positioned by the canvas's
// place in the viewport: with the canvas 40 px from the left, an x of 10 gives 50px. An id without
// a frame is ignored.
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
EM_JS(int, lv_open_tab, (const char* urlText), {
  // Without "noopener", which makes open() answer null even when the tab opened; the new tab
  // loses its way back to this page before its own page can run.
  var tab = window.open(UTF8ToString(urlText), "_blank");
  if (!tab) return 0;
  try { tab.opener = null; } catch (e) {}
  return 1;
});

EM_JS(void, lv_page_texts, (const char* otherTab, const char* here, const char* cannotLoad, const char* retry,
                           const char* waiting), {
  if (Module.lvSetTexts) Module.lvSetTexts({openInOtherTab: UTF8ToString(otherTab), openHere: UTF8ToString(here),
                                            cannotLoad: UTF8ToString(cannotLoad), retry: UTF8ToString(retry),
                                            waitingForSettings: UTF8ToString(waiting)});
});
EM_JS(void, lv_page_session, (int running), { if (Module.lvSessionRunning) Module.lvSessionRunning(!!running); });
EM_JS(void, lv_keep_offline, (const char* url), { if (Module.lvKeepOffline) Module.lvKeepOffline(UTF8ToString(url)); });
EM_JS(int, lv_page_hidden, (), { return document.visibilityState === "hidden" ? 1 : 0; });
EM_JS(void, lv_frame_shown, (), { if (Module.lvFrameShown) Module.lvFrameShown(); });
// Returns at once when the page has no lvRest promise. Otherwise it asks for the loading to start
// before awaiting, since the wait ends only when the whole rest has arrived.
EM_ASYNC_JS(void, lv_wait_for_resources, (), {
  if (!Module.lvRest) return;
  Module.lvLoadRest();
  await Module.lvRest;
});
EM_JS(int, lv_resource_coming, (const char* name), {
  return Module.lvComing && Module.lvComing(UTF8ToString(name)) ? 1 : 0;
});
EM_JS(void, lv_screen_shown, (const char* name), {
  if (Module.lvScreenShown) Module.lvScreenShown(UTF8ToString(name));
});
EM_JS(void, lv_edge_colours, (const char* top, const char* bottom), {
  if (Module.lvEdgeColours) Module.lvEdgeColours(UTF8ToString(top), UTF8ToString(bottom));
});
// A page without the loader (a build whose SQLite is not apart) has SQLite's code at once.
EM_JS(int, lv_sqlite_ready, (), { return !Module.lvSqliteLoad || Module.lvSqliteReady ? 1 : 0; });
// Starts the load without waiting for it; lv_wait_for_sqlite is the one that suspends, and it
// skips the wait once lvSqliteReady is set.
EM_JS(void, lv_load_sqlite, (), { if (Module.lvSqliteLoad) Module.lvSqliteLoad(); });
EM_ASYNC_JS(void, lv_wait_for_sqlite, (), {
  if (Module.lvSqliteLoad && !Module.lvSqliteReady) await Module.lvSqliteLoad();
});
// clang-format on

std::string take(char* text) {
  // Takes ownership of text, which must come from malloc as stringToNewUTF8's result does. Null
  // gives an empty string, and freeing null does nothing.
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
bool takeStopRequest() { return lv_take_stop_request() > 0; }
void onPageLeaving() { lv_on_page_leaving(); }
bool takeBackRequest() { return lv_take_back_request() != 0; }
void rearmBack() { lv_rearm_back(); }
void leavePage() { lv_leave_page(); }
void setScreenWakeLock(bool held) { lv_set_wake_lock(held ? 1 : 0); }
void persistPreferences() { lv_persist_preferences(); }
bool preferencesCopyFailed() { return lv_preferences_copy_failed() != 0; }
bool takeMoveRequest() { return lv_take_move_request() != 0; }
void handedOver() { lv_handed_over(); }
bool readKeptPreferences(const std::string& path) { return lv_read_kept(path.c_str()) != 0; }
bool keptPreferencesArrived() { return lv_read_kept_again() != 0; }
bool fetchInto(const std::string& url, const std::string& path) {
  return lv_fetch_into(url.c_str(), path.c_str()) != 0;
}
void showFrame(int id, const std::string& url, const std::string& unreachableNote) {
  lv_show_frame(id, url.c_str(), unreachableNote.c_str());
}
void placeFrame(int id, float x, float y, float w, float h) { lv_place_frame(id, x, y, w, h); }
void removeFrame(int id) { lv_remove_frame(id); }
bool openTab(const std::string& url) { return lv_open_tab(url.c_str()) != 0; }
void download(const std::string& name, const std::string& type, const std::string& content) {
  lv_download(name.c_str(), type.c_str(), content.data(), static_cast<int>(content.size()));
}
PickedDocument pickFile(std::size_t maxBytes) {
  const std::string got = take(lv_pick_file(static_cast<int>(maxBytes)));
  using Outcome = PickedDocument::Outcome;
  // An empty answer counts as unreadable, which also keeps got[0] from being consulted without a
  // character. "0{}" gives Read with "{}", while "0" alone is an empty file, read successfully.
  switch (got.empty() ? '2' : got[0]) {
    case '0':
      return {Outcome::Read, got.substr(1)};
    case '1':
      return {Outcome::Cancelled, ""};
    case '3':
      return {Outcome::TooLarge, ""};
    default:
      return {Outcome::Unreadable, ""};
  }
}
void frameShown() { lv_frame_shown(); }
void screenShown(const std::string& name) { lv_screen_shown(name.c_str()); }
void edgeColoursShown(const std::string& top, const std::string& bottom) {
  lv_edge_colours(top.c_str(), bottom.c_str());
}
bool pageHidden() { return lv_page_hidden() != 0; }
void pageTexts(const PlatformTexts& texts) {
  lv_page_texts(texts.openInOtherTab.c_str(), texts.openHere.c_str(), texts.cannotLoad.c_str(),
                texts.retry.c_str(), texts.waitingForSettings.c_str());
}
void pageSessionRunning(bool running) { lv_page_session(running ? 1 : 0); }
void keepOffline(const std::string& url) { lv_keep_offline(url.c_str()); }
// Suspends only if the page says the named resource is still on its way, but then waits for all
// the remaining resources, not just that one.
void waitForResource(const std::string& name) {
  if (lv_resource_coming(name.c_str())) lv_wait_for_resources();
}
bool sqliteReady() { return lv_sqlite_ready() != 0; }
void loadSqlite() { lv_load_sqlite(); }
void waitForSqlite() { lv_wait_for_sqlite(); }

}  // namespace lv::web
