#include "platform/web/web_services.h"

#include <filesystem>

#include "platform/sdl/sdl_system.h"
#include "platform/web/browser.h"
#include "platform/web/browser_info.h"

namespace lv::web {

WebSystem::~WebSystem() {
  for (const View& v : views_) removeFrame(v.id);
  setScreenWakeLock(false);
}

void WebSystem::setIdleTimerEnabled(bool enabled) { setScreenWakeLock(!enabled); }

int WebSystem::showWebView(const std::string& url, const Box& where) {
  int id = nextView_++;
  views_.push_back({id, where});
  // Any other address leaves the place empty, as a view that cannot load would.
  showFrame(id, allowedInView(url) ? url : "about:blank");
  placedRatio_ = 0;  // placed on the next frame
  return id;
}

void WebSystem::removeWebView(int id) {
  if (std::erase_if(views_, [id](const View& v) { return v.id == id; })) removeFrame(id);
}

void WebSystem::openStorePage(const std::map<std::string, std::string>& request) {
  std::string url = sdl::storePageUrl(request);
  if (allowedInView(url)) openTab(url);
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
  for (const View& v : views_) {
    float s = box.scale / pixelsPerCssPixel;
    placeFrame(v.id, (static_cast<float>(box.x) + v.box.x * box.scale) / pixelsPerCssPixel,
               (static_cast<float>(box.y) + v.box.y * box.scale) / pixelsPerCssPixel, v.box.w * s,
               v.box.h * s);
  }
}

bool WebBox::save() {
  bool ok = box_.save();
  // The file is kept in memory by the page; IndexedDB keeps it past the tab's end.
  if (ok) persistPreferences();
  return ok;
}

KeyValueBox& WebStore::box(const std::string& name) {
  auto& b = boxes_[name];
  if (!b) b = std::make_unique<WebBox>(store_.box(name));
  return *b;
}

bool WebResources::arrived(const std::string& name) const {
  if (dir_.exists(name)) return true;
  waitForResource(name);
  return dir_.exists(name);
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
