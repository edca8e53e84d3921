#include "platform/web/web_services.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include "platform/common/store_page.h"
#include "platform/sdl/sdl_system.h"
#include "platform/web/browser.h"
#include "platform/web/browser_info.h"

namespace lv::web {

WebSystem::~WebSystem() {
  for (const View& v : views_) removeFrame(v.id);
  setScreenWakeLock(false);
  if (sessionRunning_) pageSessionRunning(false);
}

void WebSystem::setIdleTimerEnabled(bool enabled) { setScreenWakeLock(!enabled); }

void WebSystem::setTexts(const PlatformTexts& texts) {
  pageTexts(texts);
  if (texts_) texts_(texts);
}

void WebSystem::sessionRunning(bool running) {
  if (running == sessionRunning_) return;
  sessionRunning_ = running;
  if (session_) session_(running);
  pageSessionRunning(running);
}

void WebSystem::keepAvailable(const std::vector<std::string>& files) {
  for (const std::string& file : files)
    if (resources_.exists(file)) keepOffline(resources_.url(file));
}

int WebSystem::showWebView(const std::string& url, const Box& where, const WebViewNotes& notes) {
  int id = nextView_++;
  views_.push_back({id, where});
  // Any other address leaves the place empty, as a view that cannot load would. A page that
  // cannot be reached says so, with its address, instead of the browser's broken page.
  showFrame(id, allowedInView(url) ? url : "about:blank", notes.needsConnection);
  placedRatio_ = 0;  // placed on the next frame
  return id;
}

void WebSystem::removeWebView(int id) {
  if (std::erase_if(views_, [id](const View& v) { return v.id == id; })) removeFrame(id);
}

// This app's Android package name, for the rating request, which names none.
#ifndef LUMIVARA_APP_ID
#error "LUMIVARA_APP_ID must name the app"
#endif

bool WebSystem::openStorePage(const std::map<std::string, std::string>& request) {
  // The store of the platform the browser runs on, in a tab of its own; Google Play's page
  // where the browser's platform has no store. False when the tab was not let open.
  const std::string url = storePageAddress(info_.platformName, request, LUMIVARA_APP_ID);
  return allowedInView(url) && openTab(url);
}

bool WebSystem::takeQuitRequest() {
  bool q = quit_;
  quit_ = false;
  return q;
}

void WebSystem::placeViews(const sdl::Letterbox& box, float pixelsPerCssPixel) {
  bool same = placedRatio_ == pixelsPerCssPixel && placedFor_.x == box.x && placedFor_.y == box.y &&
              placedFor_.w == box.w && placedFor_.h == box.h;
  if (same || pixelsPerCssPixel <= 0) return;
  placedFor_ = box;
  placedRatio_ = pixelsPerCssPixel;
  // Each edge on a whole canvas pixel, as the content's own edges are, and never past the
  // drawn area: a view that the app lets reach the screen's edge ends exactly where the
  // content does, with no pixel of canvas beside it and none of it over the letterbox.
  auto edge = [&](int origin, int extent, float logical) {
    const float at = static_cast<float>(origin) + std::round(logical * box.scale);
    return std::clamp(at, static_cast<float>(origin), static_cast<float>(origin + extent));
  };
  for (const View& v : views_) {
    const float left = edge(box.x, box.w, v.box.x), right = edge(box.x, box.w, v.box.x + v.box.w);
    const float top = edge(box.y, box.h, v.box.y), bottom = edge(box.y, box.h, v.box.y + v.box.h);
    placeFrame(v.id, left / pixelsPerCssPixel, top / pixelsPerCssPixel,
               (right - left) / pixelsPerCssPixel, (bottom - top) / pixelsPerCssPixel);
  }
}

void PreferenceCopy::afterSave(bool ok) {
  // The file is kept in memory by the page; IndexedDB keeps it past the tab's end. A save that
  // wrote nothing (a start on the same day) leaves it as copied, unless that copy failed.
  if (!ok || (store_.commits() == copied_ && !preferencesCopyFailed())) return;
  copied_ = store_.commits();
  persistPreferences();
}

bool WebBox::save() {
  bool ok = box_.save();
  copy_.afterSave(ok);
  return ok;
}

bool WebStore::save() {
  bool ok = store_.save();
  copy_.afterSave(ok);
  return ok;
}

std::string WebSystem::saveDocument(const std::string& name, const std::string& mimeType,
                                    const std::string& content) {
  download(name, mimeType, content);
  return name;
}

void WebSystem::openDocument(std::size_t maxBytes, std::function<void(PickedDocument)> done) {
  done(pickFile(maxBytes));
}

WebStore::WebStore(SqliteStore& store, bool keptRead) : store_(store), copy_(store) {
  if (!keptRead)
    store_.awaitContents("the settings kept in the browser could not be read",
                         keptPreferencesArrived);
}

bool WebStore::copyOutcomeChanged() {
  const bool failed = preferencesCopyFailed();
  return std::exchange(copyFailed_, failed) != failed;
}

StoreTrouble WebStore::trouble() const {
  StoreTrouble t = store_.trouble();
  // A copy to IndexedDB that failed is a save that did not last.
  if (preferencesCopyFailed()) t.saveFailed = true;
  return t;
}

KeyValueBox& WebStore::box(const std::string& name) {
  auto& b = boxes_[name];
  if (!b) b = std::make_unique<WebBox>(store_.box(name), copy_);
  return *b;
}

bool WebResources::arrived(const std::string& name) const {
  if (dir_.exists(name)) return true;
  waitForResource(name);
  return dir_.exists(name);
}

std::optional<Size> WebResources::imageSize(const std::string& name) const {
  if (arrived(name)) return dir_.imageSize(name);
  // Until the rest arrives, the first screen's pictures are here only in the rendering for the
  // device's density, NAME@2x.EXT or NAME@3x.EXT: the file as named has its size in pixels
  // divided by that density.
  for (int density = 3; density >= 2; --density) {
    std::string sharper = densityRendering(name, density);
    if (sharper == name || !dir_.exists(sharper)) continue;
    auto size = dir_.imageSize(sharper);
    if (!size) return std::nullopt;
    auto d = static_cast<float>(density);
    return Size{size->w / d, size->h / d};
  }
  return std::nullopt;
}

std::optional<std::string> WebResources::resolve(const std::string& name) const {
  arrived(name);
  auto path = dir_.resolve(name);
  if (!path) return path;
  std::error_code ec;
  // A stand-in of length zero: the sound is fetched now, once, and cached by the page.
  if (std::filesystem::is_regular_file(*path, ec) && std::filesystem::file_size(*path, ec) == 0)
    fetchInto(urlBase_ + name, *path);
  return path;
}

}  // namespace lv::web
