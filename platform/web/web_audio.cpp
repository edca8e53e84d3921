/*
 * Plays sounds through the page's Module.lvAudio object and keeps the bookkeeping on this side:
 * loaded sounds by handle, running or planned plays by token, and the last volume of each channel.
 * start() gives each play a token, and the page queues events that carry it. takeCompletions()
 * drains that queue, forgets the plays and returns the callbacks for its caller to run. It has to
 * be called regularly, because a released sound that was still in use is freed only when the event
 * of its last play is drained.
 */
#include "platform/web/web_audio.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>

namespace {

// clang-format off
EM_ASYNC_JS(int, lv_audio_load, (int id, const char* url, int stream), {
  return (await Module.lvAudio.load(id, UTF8ToString(url), !!stream)) ? 1 : 0;
});
EM_JS(void, lv_audio_free, (int id), { Module.lvAudio.free(id); });
// A play at once (scheduled 0), or scheduled for delayMs ahead of now: the page keeps its
// instant on its own clock, which runs with the engine clock, and plans it on the audio clock.
EM_JS(int, lv_audio_play, (int token, int id, int channel, int scheduled, double delayMs, int fadeInMs, int loops), {
  var a = Module.lvAudio;
  if (!a.ctx) return 0;
  var due = scheduled ? performance.now() + delayMs : -1;
  return a.play(token, id, channel, due, fadeInMs, loops) ? 1 : 0;
});
EM_JS(int, lv_audio_cancel, (int token), { return Module.lvAudio.ctx && Module.lvAudio.cancel(token) ? 1 : 0; });
EM_JS(void, lv_audio_stop, (int channel), { if (Module.lvAudio.ctx) Module.lvAudio.stop(channel); });
EM_JS(int, lv_audio_fade_out, (int channel, int ms), {
  return Module.lvAudio.ctx ? Module.lvAudio.fadeOut(channel, ms) : 0;
});
EM_JS(void, lv_audio_set_volume, (int channel, float volume), {
  if (Module.lvAudio.ctx) Module.lvAudio.setVolume(channel, volume);
});
EM_JS(int, lv_audio_playing, (int channel), { return Module.lvAudio.playing(channel) ? 1 : 0; });
EM_JS(int, lv_audio_taken, (int channel), { return Module.lvAudio.taken(channel) ? 1 : 0; });
// Each event as token * 4 + kind (0 end, 1 faded, 2 stopped, 3 skipped), -1 when there is none
// left.
EM_JS(int, lv_audio_next_event, (), {
  var e = Module.lvAudio.events.shift();
  if (!e) return -1;
  return e.token * 4 + (e.kind === "end" ? 0 : e.kind === "faded" ? 1 : e.kind === "skipped" ? 3 : 2);
});
EM_JS(void, lv_audio_keep, (int on), { Module.lvAudio.setKeep(!!on); });
EM_JS(void, lv_audio_ready, (int on), { Module.lvAudio.setReady(!!on); });
EM_JS(void, lv_audio_say, (const char* text), { Module.lvAudio.sayUnavailable(UTF8ToString(text)); });
// clang-format on

}  // namespace

namespace lv::web {

// Channels count from 1, so volumes_ has one entry more than there are channels and entry 0 stays
// unused.
WebAudio::WebAudio(const WebResources& resources, const Clock& clock, int channels)
    : resources_(resources), clock_(clock), channels_(channels), volumes_(channels + 1, 1.f) {}

// Channels are stopped before the sounds they may be playing are freed. Events still queued are
// not drained, so no callback runs from here.
WebAudio::~WebAudio() {
  for (int c = 1; c <= channels_; ++c) lv_audio_stop(c);
  for (auto& [handle, sound] : sounds_) lv_audio_free(handle);
  if (keep_) lv_audio_keep(0);
  if (ready_) lv_audio_ready(0);
}

// The caller is suspended until the page has loaded the sound or given up. A sound is recorded
// only after success; a failed load uses up its handle number, and 0 tells the caller there is no
// sound.
AudioDevice::Handle WebAudio::load(const std::string& file, bool stream) {
  if (file.empty() || !resources_.exists(file)) {
    std::fprintf(stderr, "lumivara: no sound %s\n", file.c_str());
    unavailable();
    return 0;
  }
  Handle h = nextHandle_++;
  if (!lv_audio_load(h, resources_.url(file).c_str(), stream ? 1 : 0)) {
    std::fprintf(stderr, "lumivara: the sound %s could not be loaded\n", file.c_str());
    unavailable();
    return 0;
  }
  sounds_[h] = Sound{};
  return h;
}

// Speaks only while keepRunning() is on and a text has been set; otherwise a failed load leaves
// just the line on stderr.
void WebAudio::unavailable() {
  if (keep_ && !unavailableText_.empty()) lv_audio_say(unavailableText_.c_str());
}

// Both play() and playAt() end here. An empty delayMs means at once, which is not the same as a
// delay of 0, since that still goes through the page's scheduling. A released sound takes no new
// plays, even while older ones keep it loaded.
int WebAudio::start(Handle sound, int channel, std::optional<double> delayMs, int fadeInMs,
                    int loops, std::function<void(int)> onEnd, std::function<void(int)> onSkipped) {
  auto s = sounds_.find(sound);
  if (s == sounds_.end() || s->second.released) return 0;
  int token = nextToken_++;
  if (!lv_audio_play(token, sound, channel, delayMs ? 1 : 0, delayMs.value_or(0),
                     std::max(fadeInMs, 0), loops))
    return 0;
  // Counted only once the page has accepted the play, because a refused one brings no event
  // through which unuse() could take the count back.
  ++s->second.users;
  plays_[token] = Play{channel, sound, std::move(onEnd), {}, std::move(onSkipped)};
  return token;
}

int WebAudio::play(Handle sound, int channel, int fadeInMs, int loops,
                   std::function<void(int)> onEnd) {
  if (channel == anyChannel) {
    // Takes the lowest free channel: with 1 and 2 taken, it is 3. The loop ends as soon as channel
    // holds a real number.
    for (int c = 1; c <= channels_ && channel == anyChannel; ++c)
      if (!lv_audio_taken(c)) channel = c;
    if (channel == anyChannel) return -1;
  }
  if (channel < 1 || channel > channels_) return -1;
  return start(sound, channel, std::nullopt, fadeInMs, loops, std::move(onEnd), {}) ? channel : -1;
}

// Returns the play's token, or 0 when nothing was planned, which cancelScheduled() ignores. With
// the engine clock at 4200 and an instant of 5000, the page is given 800 ms. Unlike play(), it
// does not look for a free channel.
AudioDevice::Scheduled WebAudio::playAt(Handle sound, int channel, Millis at,
                                        std::function<void(int)> onEnd,
                                        std::function<void(int)> onSkipped) {
  if (channel < 1 || channel > channels_) return 0;
  // The instant, as far ahead of now as on the engine clock: the page keeps it on its own clock
  // (the two run together) and plans it on the audio clock, again whenever that may have
  // slipped.
  return start(sound, channel, static_cast<double>(at - clock_.now()), 0, 0, std::move(onEnd),
               std::move(onSkipped));
}

// The entry stays in plays_ until its event is drained, because erasing it here would leave the
// sound's count of users too high for it ever to be freed. A token already drained is no longer
// found.
void WebAudio::cancelScheduled(Scheduled id) {
  if (!id) return;
  lv_audio_cancel(id);  // its "stopped" event releases what it held
  // A skip the page has reported but the app not yet heard of is news no longer.
  if (auto p = plays_.find(id); p != plays_.end()) p->second.onSkipped = nullptr;
}

void WebAudio::setVolume(int channel, float volume) {
  if (channel == allChannels) {
    for (int c = 1; c <= channels_; ++c) setVolume(c, volume);
    return;
  }
  if (channel < 1 || channel > channels_) return;
  // The clamped value is kept as well as sent, so after setting 1.7 volume() answers 1 without
  // asking the page.
  volumes_[channel] = std::clamp(volume, 0.f, 1.f);
  lv_audio_set_volume(channel, volumes_[channel]);
}

float WebAudio::volume(int channel) const {
  return channel >= 1 && channel <= channels_ ? volumes_[channel] : 0.f;
}

void WebAudio::stop(int channel) {
  if (channel == allChannels) {
    for (int c = 1; c <= channels_; ++c) lv_audio_stop(c);
    return;
  }
  if (channel >= 1 && channel <= channels_) lv_audio_stop(channel);
}

// The page answers with the token of the play it fades, and onFaded is attached to that play. If
// no play matches, the callback is dropped without being called. For all channels each one gets
// its own copy, so it may run several times, each with its own channel number.
void WebAudio::fadeOut(int channel, int ms, std::function<void(int)> onFaded) {
  if (channel == allChannels) {
    for (int c = 1; c <= channels_; ++c) fadeOut(c, ms, onFaded);
    return;
  }
  if (channel < 1 || channel > channels_) return;
  int token = lv_audio_fade_out(channel, ms);
  if (auto p = plays_.find(token); p != plays_.end()) p->second.onFaded = std::move(onFaded);
}

// Frees the sound now if no play uses it; otherwise only marks it, and unuse() frees it later. The
// handle must not be used for new plays afterwards.
void WebAudio::release(Handle sound) {
  auto s = sounds_.find(sound);
  if (s == sounds_.end()) return;
  s->second.released = true;
  if (s->second.users == 0) {
    lv_audio_free(sound);
    sounds_.erase(s);
  }
}

void WebAudio::unuse(Handle sound) {
  auto s = sounds_.find(sound);
  if (s == sounds_.end()) return;
  // With two plays of a released sound, the first drained event takes the count from 2 to 1 and
  // keeps it; the second reaches 0 and frees it.
  if (--s->second.users == 0 && s->second.released) {
    lv_audio_free(sound);
    sounds_.erase(s);
  }
}

bool WebAudio::isPlaying(int channel) const {
  return channel >= 1 && channel <= channels_ && lv_audio_playing(channel);
}

// Asks what play() asks when it looks for a free channel, so false means that each channel could
// be had.
bool WebAudio::busy() const {
  for (int c = 1; c <= channels_; ++c)
    if (lv_audio_taken(c)) return true;
  return false;
}

void WebAudio::keepRunning(bool on) {
  // The page is told only of changes, and the destructor relies on the same flag to switch this
  // off again.
  if (on == keep_) return;
  keep_ = on;
  lv_audio_keep(on ? 1 : 0);
}

void WebAudio::keepOutputReady(bool ready) {
  if (ready == ready_) return;
  ready_ = ready;
  lv_audio_ready(ready ? 1 : 0);
}

// Callbacks are collected and not run here, so one that starts or stops a sound cannot change
// plays_ in the middle of the loop.
std::vector<std::function<void()>> WebAudio::takeCompletions() {
  std::vector<std::function<void()>> done;
  for (int e = lv_audio_next_event(); e >= 0; e = lv_audio_next_event()) {
    // An event of 30 is token 7 with kind 2, a stop: it has no callback, yet the play is still
    // erased and its sound given back.
    auto p = plays_.find(e / 4);
    if (p == plays_.end()) continue;
    Play play = std::move(p->second);
    plays_.erase(p);
    unuse(play.sound);
    int channel = play.channel;
    if (e % 4 == 0 && play.onEnd) done.push_back([f = play.onEnd, channel] { f(channel); });
    if (e % 4 == 1 && play.onFaded) done.push_back([f = play.onFaded, channel] { f(channel); });
    if (e % 4 == 3 && play.onSkipped) done.push_back([f = play.onSkipped, channel] { f(channel); });
  }
  return done;
}

}  // namespace lv::web
