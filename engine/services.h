// The engine's view of its platform: every facility an app may use, as abstract interfaces.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/database.h"
#include "engine/types.h"

namespace lv {

// Measures text so that word wrapping can live in the engine.
class TextMetrics {
 public:
  virtual ~TextMetrics() = default;
  virtual float width(const std::string& utf8, float size, bool bold) const = 0;
  virtual float lineHeight(float size, bool bold) const = 0;
};

// The read-only resource folder. Names are plain file names without a directory part.
class ResourceFolder {
 public:
  virtual ~ResourceFolder() = default;
  // Full path of a name inside the folder, or nothing for a name that could escape it.
  virtual std::optional<std::string> resolve(const std::string& name) const = 0;
  // True when the name resolves and the file opens for reading.
  virtual bool exists(const std::string& name) const = 0;
  virtual std::optional<std::string> readText(const std::string& name) const = 0;
  // Pixel size of an image file, which is also its size in points.
  virtual std::optional<Size> imageSize(const std::string& name) const = 0;
};

// One named persistent box of key -> value. Writes stay in memory until save().
class KeyValueBox {
 public:
  virtual ~KeyValueBox() = default;
  virtual std::optional<StoreValue> get(const std::string& key) const = 0;
  virtual void set(const std::string& key, const StoreValue& value) = 0;
  // Adds to a number as the store holds it at the save, not as this process last saw it, so
  // that no other writer's addition is lost; the sum is held within minimum..maximum.
  virtual void add(const std::string& key, double delta, double minimum, double maximum) = 0;
  // Persists every write atomically; false when the location cannot be written.
  [[nodiscard]] virtual bool save() = 0;
  virtual std::map<std::string, StoreValue> all() const = 0;
};

// What went wrong with the store in this run, for the user to be told once.
struct StoreTrouble {
  std::string keptAside;  // where a damaged file was moved, if one was
  bool unread = false;    // the file is there but could not be read yet
  bool saveFailed = false;
  bool any() const { return !keptAside.empty() || unread || saveFailed; }
};

class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;
  // The box of that name; the same object for every call with one name.
  virtual KeyValueBox& box(const std::string& name) = 0;
  // Persists every box's writes and the attached tables' changes in one transaction; false
  // when the location cannot be written.
  [[nodiscard]] virtual bool save() = 0;
  // Drops every write and table change made since the last save that reached the file (or
  // since the file was read): memory holds what the file held then. For a change that must
  // reach the file whole or not at all, after its save failed.
  virtual void revert() = 0;
  // Tables of the app's own in the same file (see StoreTables); a store without a database
  // file never opens them. Detached before they go.
  virtual void attach(StoreTables& /*tables*/) {}
  virtual void detach(StoreTables& /*tables*/) {}
  // True while a file that exists could not be read (another process holds it locked):
  // nothing is saved over it until it has been read.
  virtual bool unread() const { return false; }
  // Tries to read such a file again; on success every box holds what the file holds with this
  // run's writes on top, and true is returned.
  virtual bool retryRead() { return true; }
  virtual StoreTrouble trouble() const { return {}; }
  // Told, on the main thread between events, when trouble() has changed after the save that
  // caused it returned: a store kept elsewhere (the browser's IndexedDB) learns only then how
  // its copy went.
  virtual void onTroubleChanged(std::function<void()> /*listener*/) {}
};

// Numbered audio channels. Completion callbacks are always delivered on the main thread.
class AudioDevice {
 public:
  using Handle = int;  // 0 means no sound
  static constexpr int anyChannel = -1;
  static constexpr int allChannels = -1;
  virtual ~AudioDevice() = default;
  virtual int channelCount() const = 0;
  // Loads a short sound (decoded) or a music stream (decoded while it plays). Returns 0 when
  // the file is missing or cannot be decoded.
  virtual Handle load(const std::string& file, bool stream) = 0;
  // Plays a loaded sound on a channel (or the first free one); loops: 0 once, -1 forever.
  // Returns the channel used, or -1 when nothing could play (sound 0 plays nothing).
  // onEnd comes only when the sound has played to its end, not when stopped or faded out.
  virtual int play(Handle sound, int channel, int fadeInMs, int loops,
                   std::function<void(int channel)> onEnd) = 0;
  virtual void setVolume(int channel, float volume) = 0;
  virtual float volume(int channel) const = 0;
  virtual void stop(int channel) = 0;
  // Fades a channel out over ms; onFaded comes once the fade has ended (not when the channel
  // was silent already, nor when the fade is cut short by a stop or a new sound).
  virtual void fadeOut(int channel, int ms, std::function<void(int channel)> onFaded = {}) = 0;
  // Release is deferred: a sound still playing, or scheduled and not yet begun or cancelled, is
  // released when its channel stops playing it, however that happens (its end, stop, a new
  // sound cutting it, a fade, a cancelled schedule).
  virtual void release(Handle sound) = 0;
  virtual bool isPlaying(int channel) const = 0;

  using Scheduled = int;  // 0 means nothing was scheduled
  // How late a scheduled play may still begin, in ms after its instant.
  static constexpr Millis lateToleranceMs = 2000;
  // Plays a loaded sound on a numbered channel at the engine-clock instant `at` (ms). The
  // instant stays on the engine clock: the device maps it to its own output clock, so that it
  // sounds on time even while the main thread is not woken (a throttled or hidden page, a busy
  // process), and maps it again whenever that clock may have slipped (a stalled or restarted
  // device, a resumed process). A play that can begin at most lateToleranceMs after its instant
  // begins at once; a later one is skipped, and onSkipped says so (on the main thread, as
  // every callback). At its instant it cuts the channel's sound, as play() does; onEnd as for
  // play(). Returns 0 when nothing can be scheduled (sound 0, no such channel).
  virtual Scheduled playAt(Handle sound, int channel, Millis at,
                           std::function<void(int channel)> onEnd,
                           std::function<void(int channel)> onSkipped = {}) = 0;
  // Cancels a scheduled play that has not begun: it never sounds, and no callback of it comes
  // (not even the news of a skip not yet delivered); nothing for one that has begun, or for 0.
  virtual void cancelScheduled(Scheduled id) = 0;
  // While a screen is shown whose tap may start a sound at once (the lesson's Start): a device
  // whose output takes a while to start (a browser's audio context) keeps it started, so that
  // the sound begins with the tap. Nothing for a device that is always ready.
  virtual void keepOutputReady(bool /*ready*/) {}
};

struct SystemInfo {
  std::string platformName;    // "Android", "iOS", "macOS", "Windows", "Linux"
  std::string osVersion;       // e.g. "14.2"
  std::string uiLanguage;      // the user-interface language preference, e.g. "de_DE"
  std::string localeLanguage;  // the locale's language preference
};

// Clocks: the monotonic engine clock and the local wall clock.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual Millis now() const = 0;
  virtual LocalTime localTime() const = 0;
  // The wall clock in whole seconds since 1970 UTC, so a change of time zone or daylight
  // saving time moves it not at all. It may jump when the user sets the clock; the engine
  // clock never does.
  virtual std::int64_t wallSeconds() const = 0;
  // The local time's offset from UTC now, in minutes (east positive).
  virtual int utcOffsetMinutes() const { return 0; }
};

// What a web view says where it cannot show the page: the desktop, which opens pages in the
// system browser (or could not), and a page that cannot load without a connection (its
// address follows).
struct WebViewNotes {
  std::string openedInBrowser;
  std::string needsConnection;
  std::string notOpened;
};

// What a platform shows of its own accord, in the app's language: the app decides the language
// and hands these over once, before its first screen.
struct PlatformTexts {
  std::string soundUnavailable;  // a sound of a session or introduction could not be loaded
  std::string openInOtherTab;    // the app is open elsewhere (the browser's other tab)
  std::string openHere;          // the button that moves it here
  // What the browser's loading screen says at a later start whose files do not come (the app
  // is not there to say it then): the line and its button.
  std::string cannotLoad;
  std::string retry;
  // The web's loading screen while the settings kept in the browser take long to be read (the
  // page says it before the app runs, in the words the app handed over last time).
  std::string waitingForSettings;
};

// What came of asking the user for a file to import.
struct PickedDocument {
  enum class Outcome {
    Read,        // text holds the file
    Cancelled,   // the user closed the picker without a file: nothing to say
    NotFound,    // there was no file to pick (no picker, and none in the usual place)
    Unreadable,  // picked, but it could not be read (a folder, a permission, a device)
    TooLarge,    // picked, but larger than asked for: not read
  };
  Outcome outcome = Outcome::Cancelled;
  std::string text;
};

// Requests that leave the app: display, idle timer, web view, store, quit.
class SystemServices {
 public:
  virtual ~SystemServices() = default;
  virtual SystemInfo systemInfo() const = 0;
  virtual void hideStatusBar() = 0;
  virtual void setIdleTimerEnabled(bool enabled) = 0;
  // The texts the platform shows itself (see PlatformTexts).
  virtual void setTexts(const PlatformTexts& texts) = 0;
  // A session or the spoken introduction runs (true) or has ended (false): a platform whose
  // sound could be stopped meanwhile keeps it going, and says a missing sound once per run.
  virtual void sessionRunning(bool running) = 0;
  // Resource files the app will want without a connection (tomorrow's introduction, the music
  // chosen); a platform whose resources are all at hand does nothing.
  virtual void keepAvailable(const std::vector<std::string>& files) = 0;
  // A web view at a rectangle in logical coordinates; returns its id. The notes are what it
  // says, in the app's language, where it cannot show the page itself.
  virtual int showWebView(const std::string& url, const Box& where, const WebViewNotes& notes) = 0;
  virtual void removeWebView(int id) = 0;
  // A store's page: this app's for rating, or another app's; fields describe the request per
  // store. False when nothing could be opened: the request names no page in this platform's
  // store, or the system would not open it.
  virtual bool openStorePage(const std::map<std::string, std::string>& request) = 0;
  virtual void requestQuit() = 0;
  // Writes a file the user keeps (an export): through the system's save dialog where there is
  // one, otherwise into the documents folder. Returns where it went, in words the screen can
  // show; empty when it could not be written.
  virtual std::string saveDocument(const std::string& /*name*/, const std::string& /*mimeType*/,
                                   const std::string& /*content*/) {
    return "";
  }
  // Lets the user pick a file to import, of at most maxBytes; done is told what came of it, on
  // the main thread, possibly later.
  virtual void openDocument(std::size_t /*maxBytes*/, std::function<void(PickedDocument)> done) {
    done({PickedDocument::Outcome::NotFound, ""});
  }
};

// Everything the app gets from its platform, gathered in one place by main.
struct Services {
  Clock& clock;
  TextMetrics& text;
  ResourceFolder& resources;
  KeyValueStore& store;
  AudioDevice& audio;
  SystemServices& system;
};

}  // namespace lv
