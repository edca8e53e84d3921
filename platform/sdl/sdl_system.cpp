/*
 * Answers the engine's requests for time, system information, browser pages and documents with
 * SDL, libc and desktop calls. The clock's calendar methods share one source of seconds, while its
 * tick count stands apart. The constructor settles the system information once, and systemInfo()
 * then hands out that result. Web views and store pages both go through open(), which logs the
 * address and calls the replaceable browser function. Web views also leave a panel behind, drawn
 * until it is removed, and a flag tells the caller that the set of panels changed.
 */
#include "platform/sdl/sdl_system.h"

#include "engine/textlayout.h"

#include <SDL2/SDL.h>
#include <sys/utsname.h>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <gio/gio.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/common/documents.h"
#include "platform/common/local_time.h"
#include "platform/common/store_page.h"
#include "platform/sdl/portal.h"

namespace lv::sdl {

// Milliseconds since SDL started, so setting the system's clock does not move it; the 64-bit count
// does not wrap after 49 days as the 32-bit one does.
Millis SdlClock::now() const { return static_cast<Millis>(SDL_GetTicks64()); }

// localTime(), wallSeconds() and utcOffsetMinutes() all read this, so one override moves the three
// together; now() does not follow it.
std::int64_t SdlClock::systemSeconds() const {
  return static_cast<std::int64_t>(std::time(nullptr));
}

LocalTime SdlClock::localTime() const {
  return systemLocalTime(static_cast<std::time_t>(systemSeconds()));
}

// UTC, not local time: elapsed time must not count a change of daylight saving time.
std::int64_t SdlClock::wallSeconds() const { return systemSeconds(); }

int SdlClock::utcOffsetMinutes() const {
  return systemUtcOffsetMinutes(static_cast<std::time_t>(systemSeconds()));
}

std::string platformName(const std::string& sdlPlatform) {
  if (sdlPlatform == "Mac OS X") return "macOS";
  return sdlPlatform;
}

std::string localeFromEnvironmentText(const std::string& text) {
  // Without any of these marks find_first_of gives npos and the whole text stays. The cut comes
  // before the test below, so "C.UTF-8" becomes "C" and then "".
  std::string s = text.substr(0, text.find_first_of(".@:"));
  if (s == "C" || s == "POSIX") return "";
  return s;
}

std::string preferredLocale() {
  if (SDL_Locale* list = SDL_GetPreferredLocales()) {
    std::string found;
    // The list ends at an entry whose language is null. The strings are copied into found because
    // the list is freed right after the loop.
    for (SDL_Locale* l = list; l->language && found.empty(); ++l) {
      std::string lang = l->language;
      if (lang.empty() || lang == "C" || lang == "POSIX") continue;
      found = l->country && *l->country ? lang + "_" + l->country : lang;
    }
    SDL_free(list);
    if (!found.empty()) return found;
  }
  // A variable that names no real locale does not end the search: LC_ALL=C with LANG=de_DE.UTF-8
  // gives "de_DE".
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    std::string s = localeFromEnvironmentText(v);
    if (!s.empty()) return s;
  }
  return "";
}

std::string osVersion() {
  utsname u{};
  if (uname(&u) == 0 && u.release[0]) return u.release;
  return "0";
}

bool openInSystemBrowser(const std::string& url) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  // Through GIO, which finds the desktop's handler of web links and says when there is none;
  // SDL's xdg-open reports success even where xdg-open itself is missing.
  GError* error = nullptr;
  const bool ok = g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error);
  if (!ok)
    std::fprintf(stderr, "lumivara: cannot open %s in a browser: %s\n", url.c_str(),
                 error ? error->message : "no application opens it");
  if (error) g_error_free(error);
  return ok;
#else
  if (SDL_OpenURL(url.c_str()) == 0) return true;
  std::fprintf(stderr, "lumivara: cannot open %s in a browser: %s\n", url.c_str(), SDL_GetError());
  return false;
#endif
}

SdlSystem::SdlSystem(SystemInfo overrides)
    : info_(std::move(overrides)), browser_(openInSystemBrowser) {
  if (info_.platformName.empty()) info_.platformName = platformName(SDL_GetPlatform());
  if (info_.osVersion.empty()) info_.osVersion = osVersion();
  std::string locale = preferredLocale();
  if (locale.empty()) locale = "en_US";
  if (info_.localeLanguage.empty()) info_.localeLanguage = locale;
  // Must follow the line above: with neither language set both take the detected locale, and an
  // override of "de_DE" for localeLanguage alone sets the interface language too.
  if (info_.uiLanguage.empty()) info_.uiLanguage = info_.localeLanguage;
}

void SdlSystem::setIdleTimerEnabled(bool enabled) {
  if (enabled)
    SDL_EnableScreenSaver();
  else
    SDL_DisableScreenSaver();
}

bool SdlSystem::open(const std::string& url) {
  // Logged before the attempt, so a refused address is listed as well. An empty one is logged but
  // never reaches browser_.
  opened_.push_back(url);
  return !url.empty() && browser_(url);
}

int SdlSystem::showWebView(const std::string& url, const Box& where, const WebViewNotes& notes) {
  // Ids count up from 1 and are not used again, so a late removeWebView() cannot hit a newer
  // panel.
  int id = nextPanel_++;
  // The panel says what happened: the page is in the browser, or no browser took it.
  const bool opened = open(url);
  panels_.push_back({id, url, where, opened ? notes.openedInBrowser : notes.notOpened});
  panelsChanged_ = true;
  return id;
}

void SdlSystem::removeWebView(int id) {
  // An unknown id erases nothing and leaves the flag as it was.
  auto n = std::erase_if(panels_, [id](const WebPanel& p) { return p.id == id; });
  if (n) panelsChanged_ = true;
}

#ifndef LUMIVARA_APP_ID
#error "LUMIVARA_APP_ID must name the app"
#endif

bool SdlSystem::openStorePage(const std::map<std::string, std::string>& request) {
  const std::string url = storePageAddress(info_.platformName, request, LUMIVARA_APP_ID);
  return !url.empty() && open(url);
}

bool SdlSystem::takePanelsChanged() {
  // Reading clears the flag, so a second caller would miss the change.
  bool c = panelsChanged_;
  panelsChanged_ = false;
  return c;
}

void SdlSystem::drawWebPanels(Canvas& canvas, const TextMetrics& metrics) const {
  DrawStyle plain;
  for (const WebPanel& p : panels_) {
    canvas.pushClip(p.box);
    canvas.fillRect(p.box, Color{0.96f, 0.95f, 0.93f, 1}, 0, plain);
    canvas.fillRect({p.box.x, p.box.y, p.box.w, 1}, Color{0.6f, 0.58f, 0.55f, 1}, 0, plain);
    // What happened first, then where: the page is in the browser, not here.
    const Color ink{0.2f, 0.2f, 0.25f, 1};
    float y = p.box.y + 8;
    // The 8 units of margin on both sides make the 16: a box 320 wide wraps at 304. Lines past the
    // box's bottom are cut by the clip.
    for (const std::string& line : wrapText(p.note, p.box.w - 16, 14, true, metrics)) {
      canvas.drawText(line, {p.box.x + 8, y}, 14, true, ink, plain);
      y += metrics.lineHeight(14, true);
    }
    for (const std::string& line : wrapText(p.url, p.box.w - 16, 12, false, metrics)) {
      // The 4 is added when drawing and not to y, so it parts the address from the note once and
      // does not widen its lines.
      canvas.drawText(line, {p.box.x + 8, y + 4}, 12, false, ink, plain);
      y += metrics.lineHeight(12, false);
    }
    canvas.popClip();
  }
}

std::string SdlSystem::saveDocument(const std::string& name, const std::string&,
                                    const std::string& content) {
  // The portal's save dialog where there is one; closed without a choice, nothing is written.
  if (portalAvailable()) {
    // An empty result means nothing was saved, whether the dialog was closed or the path had no
    // slash. "/home/u/a.csv" splits into "/home/u" and "a.csv".
    auto path = portalSavePath(name, name);
    if (!path) return "";
    const auto slash = path->rfind('/');
    return slash == std::string::npos
               ? ""
               : writeDocument(path->substr(0, slash), path->substr(slash + 1), content);
  }
  return writeDocument(documentsFolder(), name, content);
}

// Each path calls done once, before this method returns, so the callback must not count on running
// later.
void SdlSystem::openDocument(std::size_t maxBytes, std::function<void(PickedDocument)> done) {
  using Outcome = PickedDocument::Outcome;
  // Read up to a byte more than asked for, so that a larger file shows as one.
  auto picked = [maxBytes](std::optional<std::string> text) -> PickedDocument {
    if (!text) return {Outcome::Unreadable, ""};
    // With maxBytes 100, a text of 100 bytes is accepted and one of 101 is too large.
    if (text->size() > maxBytes) return {Outcome::TooLarge, ""};
    return {Outcome::Read, std::move(*text)};
  };
  if (portalAvailable()) {
    auto path = portalOpenPath("Lumivara");
    // Closed without a choice.
    if (!path) return done({Outcome::Cancelled, ""});
    const auto slash = path->rfind('/');
    if (slash == std::string::npos) return done({Outcome::Unreadable, ""});
    return done(picked(readDocument(path->substr(0, slash), path->substr(slash + 1), maxBytes)));
  }
  // Without a picker: the backup in the documents folder, else the CSV, under the names the
  // export gives them.
  for (const char* name : {"lumivara-backup.json", "lumivara-journal.csv"}) {
    std::error_code ec;
    // The error code keeps exists() from throwing; a failed check counts as no file. The first
    // name found decides: an unreadable backup is reported as such and the CSV is not tried.
    if (!std::filesystem::exists(std::filesystem::path(documentsFolder()) / name, ec)) continue;
    return done(picked(readDocument(documentsFolder(), name, maxBytes)));
  }
  done({Outcome::NotFound, ""});
}

}  // namespace lv::sdl
