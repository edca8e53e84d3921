// The services of the browser page around the desktop's SDL pieces: system services on the
// page (wake lock, elements over the canvas, new tabs), the store written through to
// IndexedDB after each save, and resources whose sounds are fetched when first needed.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/services.h"
#include "platform/common/resource_dir.h"
#include "platform/sdl/sdl_canvas.h"
#include "platform/sqlite/sqlite_store.h"

namespace lv::web {

class WebResources;

class WebSystem : public SystemServices {
 public:
  // The files the app wants kept are fetched from where `resources` says.
  WebSystem(SystemInfo info, const WebResources& resources)
      : info_(std::move(info)), resources_(resources) {}
  ~WebSystem() override;

  SystemInfo systemInfo() const override { return info_; }
  void hideStatusBar() override {}
  // The screen wake lock.
  void setIdleTimerEnabled(bool enabled) override;
  // The page's own notices (the other tab's) take theirs now; the session's line is the
  // audio device's (onTexts).
  void setTexts(const PlatformTexts& texts) override;
  void sessionRunning(bool running) override;
  // Fetched through the service worker, which keeps what it fetches.
  void keepAvailable(const std::vector<std::string>& files) override;
  int showWebView(const std::string& url, const Box& where, const WebViewNotes& notes) override;
  void removeWebView(int id) override;
  bool openStorePage(const std::map<std::string, std::string>& request) override;
  void requestQuit() override { quit_ = true; }
  // Exports are downloads; an import is a file picked from the phone.
  std::string saveDocument(const std::string& name, const std::string& mimeType,
                           const std::string& content) override;
  void openDocument(std::size_t maxBytes, std::function<void(PickedDocument)> done) override;

  bool takeQuitRequest();
  // Told when a session or introduction starts and ends, and when the app hands its texts over.
  void onSession(std::function<void(bool running)> listener) { session_ = std::move(listener); }
  void onTexts(std::function<void(const PlatformTexts&)> listener) { texts_ = std::move(listener); }
  // Puts the views over the canvas where its content lies (CSS pixels per logical point).
  void placeViews(const sdl::Letterbox& box, float pixelsPerCssPixel);

 private:
  struct View {
    int id;
    Box box;
  };
  SystemInfo info_;
  const WebResources& resources_;
  bool quit_ = false;
  bool sessionRunning_ = false;
  int nextView_ = 1;
  std::vector<View> views_;
  sdl::Letterbox placedFor_;
  float placedRatio_ = 0;
  std::function<void(bool)> session_;
  std::function<void(const PlatformTexts&)> texts_;
};

// The copy of the preference folder to IndexedDB after a save, made only when the file
// changed since the last one or that one failed.
class PreferenceCopy {
 public:
  explicit PreferenceCopy(const SqliteStore& store) : store_(store) {}
  void afterSave(bool ok);

 private:
  const SqliteStore& store_;
  std::uint64_t copied_ = 0;  // the store's commits at the last copy
};

class WebBox : public KeyValueBox {
 public:
  WebBox(KeyValueBox& box, PreferenceCopy& copy) : box_(box), copy_(copy) {}
  std::optional<StoreValue> get(const std::string& key) const override { return box_.get(key); }
  void set(const std::string& key, const StoreValue& value) override { box_.set(key, value); }
  void add(const std::string& key, double delta, double minimum, double maximum) override {
    box_.add(key, delta, minimum, maximum);
  }
  bool save() override;
  std::map<std::string, StoreValue> all() const override { return box_.all(); }

 private:
  KeyValueBox& box_;
  PreferenceCopy& copy_;
};

class WebStore : public KeyValueStore {
 public:
  // keptRead: the page has read the kept copy into the folder. When it could not, the store
  // saves nothing until a later read has brought it, and then takes its values with this
  // run's writes on top, as a file another process held.
  WebStore(SqliteStore& store, bool keptRead);
  KeyValueBox& box(const std::string& name) override;
  // Written through to IndexedDB after the save, as a box's save is.
  bool save() override;
  void revert() override { store_.revert(); }
  void attach(StoreTables& tables) override { store_.attach(tables); }
  void detach(StoreTables& tables) override { store_.detach(tables); }
  bool unread() const override { return store_.unread(); }
  bool retryRead() override { return store_.retryRead(); }
  StoreTrouble trouble() const override;
  void onTroubleChanged(std::function<void()> listener) override {
    troubleChanged_ = std::move(listener);
  }
  // Whether a copy to IndexedDB has ended with another outcome than the one before, since the
  // last call; then the listener wants to hear of it.
  bool copyOutcomeChanged();
  void tellTroubleChanged() {
    if (troubleChanged_) troubleChanged_();
  }

 private:
  SqliteStore& store_;
  PreferenceCopy copy_;
  bool copyFailed_ = false;
  std::function<void()> troubleChanged_;
  std::map<std::string, std::unique_ptr<WebBox>> boxes_;
};

class WebResources : public ResourceFolder {
 public:
  // Files in `folder` of length zero stand for sounds served at urlBase + name.
  WebResources(std::string folder, std::string urlBase)
      : dir_(std::move(folder)), urlBase_(std::move(urlBase)) {}
  std::optional<std::string> resolve(const std::string& name) const override;
  // Where the page fetches a sound of that name.
  std::string url(const std::string& name) const { return urlBase_ + name; }
  bool exists(const std::string& name) const override { return arrived(name); }
  std::optional<std::string> readText(const std::string& name) const override {
    arrived(name);
    return dir_.readText(name);
  }
  std::optional<Size> imageSize(const std::string& name) const override;

 private:
  // Whether the file is there, once the page's background load has brought what it brings.
  bool arrived(const std::string& name) const;

  ResourceDir dir_;
  std::string urlBase_;
};

}  // namespace lv::web
