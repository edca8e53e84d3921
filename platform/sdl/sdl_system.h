// The desktop's clocks and system services: system information from SDL and the environment,
// the screen saver as the idle timer, web pages and store pages in the system browser.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/services.h"

namespace lv::sdl {

class SdlClock : public Clock {
 public:
  Millis now() const override;
  LocalTime localTime() const override;
  std::int64_t wallSeconds() const override;
  int utcOffsetMinutes() const override;

 protected:
  // The system's time in seconds since 1970 UTC; a test may put other moments in.
  virtual std::int64_t systemSeconds() const;
};

// "Mac OS X" -> "macOS"; other names of SDL_GetPlatform are already the app's.
std::string platformName(const std::string& sdlPlatform);
// "de_DE.UTF-8" -> "de_DE", "de_DE@euro" -> "de_DE"; "C", "POSIX" and "" -> "".
std::string localeFromEnvironmentText(const std::string& text);
// The first preferred locale of SDL as "ll_CC" (or "ll"), else LC_ALL / LC_MESSAGES / LANG.
std::string preferredLocale();
// The operating system's release (uname), or "0".
std::string osVersion();
// Hands an address to the desktop's browser; false when none takes it.
bool openInSystemBrowser(const std::string& url);

struct WebPanel {
  int id;
  std::string url;
  Box box;
  std::string note;  // that the page opened in the browser, or did not, in the app's language
};

class SdlSystem : public SystemServices {
 public:
  // Fields left empty are detected; set ones override the detection.
  explicit SdlSystem(SystemInfo overrides = {});

  SystemInfo systemInfo() const override { return info_; }
  void hideStatusBar() override {}
  void setIdleTimerEnabled(bool enabled) override;
  // The desktop shows none of these texts: its mixer never stops between plays, a sound that
  // cannot be loaded is said on standard error, and one process holds the settings file.
  void setTexts(const PlatformTexts& texts) override { texts_ = texts; }
  void sessionRunning(bool /*running*/) override {}
  // Every resource is on the disk already.
  void keepAvailable(const std::vector<std::string>& /*files*/) override {}
  const PlatformTexts& texts() const { return texts_; }
  int showWebView(const std::string& url, const Box& where, const WebViewNotes& notes) override;
  void removeWebView(int id) override;
  // The store's page in the system browser: Google Play's on Linux and Windows, which have no
  // store of their own.
  bool openStorePage(const std::map<std::string, std::string>& request) override;
  void requestQuit() override { quit_ = true; }
  // The desktop keeps exports in the documents folder and imports the backup found there
  // (else the CSV), under the names the export gives them.
  std::string saveDocument(const std::string& name, const std::string& mimeType,
                           const std::string& content) override;
  void openDocument(std::size_t maxBytes, std::function<void(PickedDocument)> done) override;

  bool quitRequested() const { return quit_; }
  // SDL has no web view: each one shows as a panel with its address, over the scene.
  const std::vector<WebPanel>& webPanels() const { return panels_; }
  void drawWebPanels(Canvas& canvas, const TextMetrics& metrics) const;
  // Whether a panel came or went since the last call.
  bool takePanelsChanged();
  // Where pages go, and whether it took them; tests put one in that only answers.
  using Browser = std::function<bool(const std::string& url)>;
  void setBrowser(Browser browser) { browser_ = std::move(browser); }
  // Every address handed to the browser, taken or not.
  const std::vector<std::string>& openedUrls() const { return opened_; }

 private:
  bool open(const std::string& url);
  SystemInfo info_;
  Browser browser_;
  bool quit_ = false;
  bool panelsChanged_ = false;
  int nextPanel_ = 1;
  std::vector<WebPanel> panels_;
  std::vector<std::string> opened_;
  PlatformTexts texts_;
};

}  // namespace lv::sdl
