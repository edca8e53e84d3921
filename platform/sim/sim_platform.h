// The simulated platform: virtual clocks that move only when told, fixed text metrics, an
// audio device and system services that record every call. Deterministic, for tests and the
// scenario runner.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/services.h"

namespace lv::sim {

// Virtual engine clock (ms from 0) and a wall clock that follows it: an instant in UTC, as
// every clock keeps it, and the local time that a zone's offset makes of it.
class SimClock : public Clock {
 public:
  Millis now() const override { return now_; }
  LocalTime localTime() const override;
  std::int64_t wallSeconds() const override;
  int utcOffsetMinutes() const override { return utcOffset_; }
  // Another zone with the local time kept (the UTC instant moves), as a phone set to another
  // zone by hand says the same time; travelling: the UTC instant kept (the local time moves),
  // as a traveller's phone does.
  void setUtcOffsetMinutes(int minutes, bool travelling = false);
  void advanceTo(Millis t);
  // Sets the wall clock to a local time in the current zone; virtual time does not move.
  void setLocalTime(const LocalTime& t);

 private:
  Millis now_ = 0;
  std::int64_t base_ = 1772694000;  // UTC seconds at baseAt_: 2026-03-05 07:00:00 UTC
  Millis baseAt_ = 0;
  int utcOffset_ = 60;  // Central European winter time, the default clock's
};

// Every character is 0.5 x size wide; lines are 1.25 x size high; bold is the same.
class SimTextMetrics : public TextMetrics {
 public:
  float width(const std::string& utf8, float size, bool bold) const override;
  float lineHeight(float size, bool bold) const override;
};

struct AudioRecord {
  Millis t;
  std::string op;   // volume, load, play, stop, fadeout, release, ended, schedule, cancel, skip,
                    // ready, unready
  int channel = 0;  // 0: none
  std::string file;
  float volume = -1;    // for "volume"
  int fade = -1;        // ms, for play and fadeout
  bool failed = false;  // a load that gave no sound, a play of no sound
  Millis at = -1;       // the instant of a schedule, its cancel or its skip
};

// Records every call and ends each sound after the real length of its file. A release is
// recorded when the sound actually goes: at once, or when its last channel stops playing it
// and its last schedule has begun or been cancelled. A scheduled play is recorded when it is
// scheduled ("schedule", with its instant) and again as a play on its channel at that instant.
// The device's clock can be made to stand still (stall) while the engine clock runs on: what
// plays waits, and when the clock runs again a scheduled play whose instant has passed begins
// at once if it is at most lateToleranceMs late, and is skipped ("skip") if it is later.
class SimAudio : public AudioDevice {
 public:
  SimAudio(const Clock& clock, const ResourceFolder& resources, int channels = 16)
      : clock_(clock), resources_(resources), volumes_(channels + 1, 1.f), playing_(channels + 1) {}

  int channelCount() const override { return static_cast<int>(playing_.size()) - 1; }
  Handle load(const std::string& file, bool stream) override;
  int play(Handle sound, int channel, int fadeInMs, int loops,
           std::function<void(int)> onEnd) override;
  void setVolume(int channel, float volume) override;
  float volume(int channel) const override;
  void stop(int channel) override;
  void fadeOut(int channel, int ms, std::function<void(int)> onFaded = {}) override;
  void release(Handle sound) override;
  bool isPlaying(int channel) const override;
  Scheduled playAt(Handle sound, int channel, Millis at, std::function<void(int)> onEnd,
                   std::function<void(int)> onSkipped = {}) override;
  void cancelScheduled(Scheduled id) override;
  // Recorded as "ready" and "unready" when it changes.
  void keepOutputReady(bool ready) override;

  // The device's clock stands still for ms from now (a stalled or restarted device, a
  // suspended process); a stall during one lasts until the later of the two ends.
  void stall(Millis ms);

  // The earliest moment a sound ends (naturally or after a fade-out) or a scheduled one begins.
  std::optional<Millis> nextEnd() const;
  // Ends the sounds that are due at now, then begins the scheduled ones due; returns the
  // callbacks to deliver, in order.
  std::vector<std::function<void()>> endDue(Millis now);
  // The process ended: every sound and loaded file is gone, without records.
  void reset();

  const std::vector<AudioRecord>& records() const { return records_; }
  std::vector<AudioRecord> takeRecords();

 private:
  struct Loaded {
    std::string file;
    std::optional<Millis> length;
    int users = 0;          // channels playing it and schedules not yet begun
    bool released = false;  // goes once nothing uses it
  };
  struct Playing {
    bool active = false;
    Handle sound = 0;
    std::string file;
    std::optional<Millis> endsAt;  // nothing: loops forever
    bool fading = false;
    std::function<void(int)> onEnd, onFaded;
  };
  struct Pending {
    Scheduled id;
    Handle sound;
    int channel;
    Millis at;
    std::function<void(int)> onEnd, onSkipped;
  };
  void record(AudioRecord r) { records_.push_back(std::move(r)); }
  // When the device's clock runs again: now, or the end of a stall.
  Millis resumeAt() const;
  // The play will not sound: recorded, its callback queued, its use of the sound ended.
  void skip(Pending& p, std::vector<std::function<void()>>& calls);
  // After a stall: what is too late, or would be cut at once by a later play on its channel.
  void skipLate(Millis now, std::vector<std::function<void()>>& calls);
  // The loaded sound, unless it is unknown or released already.
  const Loaded* usable(Handle sound) const;
  void start(int channel, Handle sound, int fadeInMs, int loops, std::function<void(int)> onEnd);
  // The channel no longer plays its sound (ended, stopped, cut, faded).
  void vacate(int channel);
  // One use of the sound has ended; a released sound goes with its last.
  void drop(Handle sound);
  const Clock& clock_;
  const ResourceFolder& resources_;
  bool ready_ = false;
  std::map<Handle, Loaded> loaded_;
  Handle nextHandle_ = 1;
  std::vector<float> volumes_;
  std::vector<Playing> playing_;
  std::vector<Pending> pending_;  // in the order they were scheduled
  Scheduled nextScheduled_ = 1;
  std::optional<Millis> stalledUntil_;
  // Skips told at the next endDue, by schedule (a cancel before then drops its news).
  std::vector<std::pair<Scheduled, std::function<void()>>> queued_;
  std::vector<AudioRecord> records_;
  std::size_t taken_ = 0;
};

struct PlatformRecord {
  std::string op;  // webview, removewebview, storepage, idle, session, keep, quit, statusbar
  std::map<std::string, std::string> fields = {};  // text fields
  std::optional<Box> box = std::nullopt;
  std::optional<bool> enabled = std::nullopt;
  std::optional<std::string> opens = std::nullopt;  // storepage: the address, "" for none
};

struct WebViewShown {
  int id;
  std::string url;
  Box box;
  WebViewNotes notes;
};

class SimSystem : public SystemServices {
 public:
  explicit SimSystem(SystemInfo info) : info_(std::move(info)) {}
  SystemInfo systemInfo() const override { return info_; }
  void hideStatusBar() override { statusBarHidden_ = true; }
  void setIdleTimerEnabled(bool enabled) override;
  void setTexts(const PlatformTexts& texts) override { texts_ = texts; }
  void sessionRunning(bool running) override;
  void keepAvailable(const std::vector<std::string>& files) override;
  // The texts the app handed over, as it last did.
  const PlatformTexts& texts() const { return texts_; }
  int showWebView(const std::string& url, const Box& where, const WebViewNotes& notes) override;
  void removeWebView(int id) override;
  // Opens the page the request names on the simulated platform, as a phone's store would.
  bool openStorePage(const std::map<std::string, std::string>& request) override;
  void requestQuit() override;
  // Exports are kept by name ("documents/NAME" is where they went); an import gets what
  // offerDocument set, once (a text longer than asked for is too large); without an offer
  // the picker is closed without a file.
  std::string saveDocument(const std::string& name, const std::string& mimeType,
                           const std::string& content) override;
  void openDocument(std::size_t maxBytes, std::function<void(PickedDocument)> done) override;
  void offerDocument(PickedDocument offer) { offered_ = std::move(offer); }
  const std::map<std::string, std::string>& documents() const { return documents_; }

  bool quitRequested() const { return quit_; }
  bool statusBarHidden() const { return statusBarHidden_; }
  bool idleTimerEnabled() const { return idleEnabled_; }
  const std::vector<WebViewShown>& webViews() const { return webViews_; }
  std::vector<PlatformRecord> takeRecords();
  // The process ended: its web views and requests are gone.
  void reset();

 private:
  SystemInfo info_;
  bool quit_ = false, statusBarHidden_ = false, idleEnabled_ = true;
  std::vector<WebViewShown> webViews_;
  int nextWebView_ = 1;
  std::vector<PlatformRecord> records_;
  PlatformTexts texts_;
  std::map<std::string, std::string> documents_;
  std::optional<PickedDocument> offered_;
};

}  // namespace lv::sim
