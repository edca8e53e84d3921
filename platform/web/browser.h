// What the web platform asks of the page it runs in: the few calls into the browser's own
// interfaces (history, wake lock, IndexedDB, fetch, elements over the canvas).
#pragma once
#include <optional>
#include <string>

#include "engine/services.h"

namespace lv::web {

// The browser's user-agent text and whether the device has a touch screen, as the page sees them.
std::string userAgent();
bool touchScreen();
// The first of the browser's preferred languages, "de-DE" as the page reports it.
std::string browserLanguage();
// The page's viewport in CSS pixels.
void viewportSize(int& width, int& height);
// The canvas's size on the page in CSS pixels (its pixels are set apart from it, by SDL).
void setCanvasCssSize(int width, int height);

// Blocks (yielding to the page) until an input event, a wake-up or the timeout (ms; < 0: none).
void waitForPage(int timeoutMs);
// Whether the back gesture or button was used since the last call.
bool takeBackRequest();
// Whether the lock screen's stop button was used since the last call.
bool takeStopRequest();
// From now on the page calls lv_page_leaving (web_run.cpp) while it is being left: with 1 when
// the browser keeps it to show it again (its back-forward cache), else 0.
void onPageLeaving();
// Puts the app's history entry back: after a back request the app did not quit on, or when
// the app is used again after quitting did not leave the page.
void rearmBack();
// Leaves the page as the browser's back button would.
void leavePage();

// The screen wake lock: held while the app keeps the screen awake.
void setScreenWakeLock(bool held);

// Copies the preference folder's files into IndexedDB (in the background), in the tab that
// holds the app only, and only over the kept copy this tab read or last wrote.
void persistPreferences();
// True when the latest copy to IndexedDB failed (known when its transaction ended; it is
// tried again at the next save).
bool preferencesCopyFailed();
// True once when another tab has asked for the app: this one then leaves in order and, after
// handedOver(), lets the other have it.
bool takeMoveRequest();
void handedOver();
// Reads the preference folder kept in IndexedDB into path, waiting as long as IndexedDB takes
// (the loading screen says so after 3 s). False when it could not be read, after a few tries:
// the app then starts without it, and keptPreferencesArrived() tells when a later read has
// brought it.
bool readKeptPreferences(const std::string& path);
bool keptPreferencesArrived();

// Fetches a file of the page's origin into the in-memory file system; false on failure.
bool fetchInto(const std::string& url, const std::string& path);

// An element over the canvas: created, moved (CSS pixels), removed. When the address cannot be
// reached (no connection), the element shows unreachableNote and the address instead.
void showFrame(int id, const std::string& url, const std::string& unreachableNote);
void placeFrame(int id, float x, float y, float w, float h);
void removeFrame(int id);
// Opens an address in a new tab; false when the browser did not let it open (a pop-up
// blocker).
bool openTab(const std::string& url);
// Hands a file to the browser as a download.
void download(const std::string& name, const std::string& type, const std::string& content);
// A file the user picks, waiting while the picker is open: its text, or that the picker was
// cancelled, the file could not be read or is larger than maxBytes (then it is not read).
PickedDocument pickFile(std::size_t maxBytes);

// Tells the page a frame is shown: the first one ends the loading screen and is marked in the
// page's timeline.
void frameShown();

// The name of the screen shown, for the page (the tests read it).
void screenShown(const std::string& name);

// The page's own notices in the app's words: a later tab's, that the app is open in another
// tab, and its button; the loading screen's when a later start's files do not come, and its
// line while the kept settings take long to read.
void pageTexts(const PlatformTexts& texts);

// A session or introduction runs, or has ended: the page looks for a new build only between.
void pageSessionRunning(bool running);

// Fetches a file through the service worker, which keeps it for offline use.
void keepOffline(const std::string& url);

// The colours ("#rrggbb") of the shown screen's top and bottom edges as drawn, for the page
// around the canvas.
void edgeColoursShown(const std::string& top, const std::string& bottom);

// Whether the page is hidden (another tab in front, the phone locked): it then draws nothing.
bool pageHidden();

// Waits until the resources the page loads after the first frame are in the file system if
// `name` is among them (returns at once when it is not, or on a page that loads none).
void waitForResource(const std::string& name);

// SQLite's code, which the page loads apart from the app's (web/wasm-split.py): whether it is
// here, a request to fetch it now (the page wakes the app when it is here), and a wait until
// it is here.
bool sqliteReady();
void loadSqlite();
void waitForSqlite();

}  // namespace lv::web
