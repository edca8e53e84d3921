#include "platform/sdl/sdl_audio.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/audio/decoder.h"

namespace lv::sdl {

namespace {

constexpr std::size_t kRingFrames = 16384;  // about 0.74 s
constexpr std::size_t kChunkFrames = 2048;
// Decoded before a stream starts, so the first callback has sound at hand.
constexpr std::size_t kPrefillFrames = 2 * kChunkFrames;
constexpr auto kFeedInterval = std::chrono::milliseconds(40);
// Long enough that a stop does not click, short enough to sound immediate.
constexpr float kStopRampMs = 5;

float framesPerMs() { return static_cast<float>(kPlaybackRate) / 1000.f; }

}  // namespace

struct SdlAudio::Sound {
  std::string path;  // empty when the name does not resolve
  bool stream = false;
  std::vector<float> pcm;  // short sounds only
};

// A music stream: the feeder (producer) decodes into the ring, the mixer (consumer) reads it.
struct SdlAudio::Stream {
  std::unique_ptr<Decoder> decoder;
  std::vector<float> ring = std::vector<float>(kRingFrames * kPlaybackChannels);
  std::atomic<std::size_t> written{0}, read{0};  // frames, ever increasing
  std::atomic<bool> eof{false};
  std::mutex fillMutex;  // one producer at a time

  // Decodes until the ring is full (or until `limit` frames are buffered) or the file ends.
  void fill(std::size_t limit = kRingFrames) {
    std::lock_guard<std::mutex> lock(fillMutex);
    while (!eof.load(std::memory_order_relaxed)) {
      std::size_t w = written.load(std::memory_order_relaxed);
      std::size_t buffered = w - read.load(std::memory_order_acquire);
      if (buffered + kChunkFrames > std::min(limit, kRingFrames)) return;
      std::size_t at = w % kRingFrames;
      std::size_t want = std::min(kChunkFrames, kRingFrames - at);
      std::size_t got = decoder->readFloat(ring.data() + at * kPlaybackChannels, want);
      written.store(w + got, std::memory_order_release);
      // The decoder loops by itself; fewer frames than asked means the last pass has ended.
      if (got < want) eof.store(true, std::memory_order_release);
    }
  }
};

std::uint32_t SdlAudio::eventType() {
  static const std::uint32_t type = SDL_RegisterEvents(1);
  return type;
}

SdlAudio::SdlAudio(const ResourceFolder& resources, Drive drive, int channels)
    : resources_(resources),
      drive_(drive),
      voices_(static_cast<std::size_t>(channels) + 1),
      slots_(static_cast<std::size_t>(channels) + 1),
      // Room for every channel to be stopped twice within one ramp.
      tails_(2 * static_cast<std::size_t>(channels)),
      tailHeld_(tails_.size()),
      volumes_(static_cast<std::size_t>(channels) + 1, 1.f) {
  eventType();
  // The audio thread must not allocate: its lists get their room now.
  jobs_.reserve(voices_.size() + tails_.size());
  notices_.reserve(voices_.size() + tails_.size());
}

SdlAudio::~SdlAudio() {
  {
    std::lock_guard<std::mutex> lock(feedMutex_);
    stopFeeder_ = true;
  }
  feedWake_.notify_all();
  if (feeder_.joinable()) feeder_.join();
  if (device_) SDL_CloseAudioDevice(device_);
  if (ownsAudioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SDL_AudioSpec SdlAudio::outputSpec(std::uint16_t samples,
                                   void (*callback)(void*, std::uint8_t*, int), void* user) {
  SDL_AudioSpec spec{};
  spec.freq = kPlaybackRate;
  spec.format = AUDIO_F32SYS;
  spec.channels = kPlaybackChannels;
  spec.samples = samples;
  spec.callback = callback;
  spec.userdata = user;
  return spec;
}

bool SdlAudio::ensureDevice() {
  if (drive_ == Drive::Manual || device_) return true;
  if (deviceFailed_) return false;
  SDL_AudioSpec want = outputSpec(1024, &SdlAudio::callback, this);
  auto open = [&] {
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
      ownsAudioInit_ = true;
    }
    SDL_AudioSpec got{};
    // SDL converts to whatever the hardware wants; the mixer always sees 22050 Hz stereo.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    return device_ != 0;
  };
  if (!open()) {
    // No sound card or server: the dummy driver keeps time, so sounds still end on time.
    if (ownsAudioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsAudioInit_ = false;
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (!open()) {
      deviceFailed_ = true;
      return false;
    }
  }
  feeder_ = std::thread([this] { feederLoop(); });
  return true;
}

void SdlAudio::callback(void* self, std::uint8_t* stream, int len) {
  static_cast<SdlAudio*>(self)->mix(reinterpret_cast<float*>(stream),
                                    len / static_cast<int>(sizeof(float) * kPlaybackChannels));
}

AudioDevice::Handle SdlAudio::load(const std::string& file, bool stream) {
  auto sound = std::make_shared<Sound>();
  sound->stream = stream;
  auto path = resources_.resolve(file);
  if (!path) return 0;
  sound->path = *path;
  if (stream) {
    // Only the stream's header is read now; a file that will not open gives no sound.
    if (!Decoder::open(*path)) return 0;
  } else {
    sound->pcm = decodeAll(*path).value_or(std::vector<float>{});
    if (sound->pcm.empty()) return 0;
  }
  Handle h = nextHandle_++;
  sounds_[h] = std::move(sound);
  return h;
}

void SdlAudio::release(Handle sound) {
  // A channel still playing the sound keeps its own reference until it ends.
  sounds_.erase(sound);
}

int SdlAudio::play(Handle handle, int channel, int fadeInMs, int loops,
                   std::function<void(int)> onEnd) {
  auto it = sounds_.find(handle);
  if (it == sounds_.end()) return -1;
  std::shared_ptr<Sound> sound = it->second;
  if (channel == anyChannel) {
    std::lock_guard<std::mutex> lock(voicesMutex_);
    for (int c = 1; c <= channelCount() && channel == anyChannel; ++c)
      if (!voices_[c].active && !slots_[c].sound) channel = c;
  }
  if (channel < 1 || channel > channelCount()) return -1;

  std::shared_ptr<Stream> stream;
  if (sound->stream && !sound->path.empty()) {
    if (auto decoder = Decoder::open(sound->path)) {
      stream = std::make_shared<Stream>();
      stream->decoder = std::move(decoder);
      stream->decoder->setLoops(loops);
      stream->fill(kPrefillFrames);
    }
  }
  const bool device = ensureDevice();

  Slot old;
  std::vector<Held> garbage;
  std::uint32_t generation;
  {
    std::lock_guard<std::mutex> lock(voicesMutex_);
    old = takeSlot(channel);
    garbage = collectGarbage();
    Voice& v = voices_[channel];
    v.active = true;
    // A stream that cannot be opened plays as an empty sound: it ends at once.
    v.pcm = stream ? nullptr : &sound->pcm;
    v.stream = stream.get();
    v.loopsLeft = loops;
    if (fadeInMs > 0) {
      v.fade = 0;
      v.fadeStep = 1.f / (static_cast<float>(fadeInMs) * framesPerMs());
    }
    generation = v.generation = nextGeneration_++;
    slots_[channel] = Slot{sound, stream, std::move(onEnd), {}, generation};
  }
  if (old.stream) removeStream(old.stream);
  if (stream) addStream(stream);

  if (drive_ == Drive::Device) {
    if (device && paused_) {
      SDL_PauseAudioDevice(device_, 0);
      paused_ = false;
    } else if (!device) {
      // Without any audio device the sound ends at once rather than never.
      Notice n;
      {
        std::lock_guard<std::mutex> lock(voicesMutex_);
        n = finish(channel, voices_[channel], true);
      }
      post(n);
    }
  }
  return channel;
}

void SdlAudio::setVolume(int channel, float volume) {
  volume = clamp01(volume);
  std::lock_guard<std::mutex> lock(voicesMutex_);
  for (int c = 1; c <= channelCount(); ++c) {
    if (channel != allChannels && c != channel) continue;
    volumes_[c] = volume;
    voices_[c].volume = volume;
  }
}

float SdlAudio::volume(int channel) const {
  return channel >= 1 && channel <= channelCount() ? volumes_[channel] : 0.f;
}

void SdlAudio::stop(int channel) {
  for (int c = 1; c <= channelCount(); ++c)
    if (channel == allChannels || c == channel) detach(c);
  pauseWhenSilent();
}

void SdlAudio::fadeOut(int channel, int ms, std::function<void(int)> onFaded) {
  ms = std::max(ms, 1);
  std::lock_guard<std::mutex> lock(voicesMutex_);
  for (int c = 1; c <= channelCount(); ++c) {
    Voice& v = voices_[c];
    if ((channel != allChannels && c != channel) || !v.active) continue;
    slots_[c].onFaded = onFaded;
    float step = -std::max(v.fade, 1e-3f) / (static_cast<float>(ms) * framesPerMs());
    // A fade already quicker than this one is left alone.
    if (v.fadeStep >= 0 || step < v.fadeStep) v.fadeStep = step;
  }
}

bool SdlAudio::isPlaying(int channel) const {
  if (channel < 1 || channel > channelCount()) return false;
  std::lock_guard<std::mutex> lock(voicesMutex_);
  return voices_[channel].active;
}

// Called with voicesMutex_ held; the notice carries the generation so a reused channel's
// stale notice is recognised.
SdlAudio::Notice SdlAudio::finish(int channel, Voice& v, bool natural) {
  v.active = false;
  v.playedToEnd = natural;
  return Notice{channel, v.generation, natural};
}

void SdlAudio::post(const Notice& n) {
  SDL_Event e{};
  e.type = eventType();
  e.user.code = n.channel;
  e.user.data1 = reinterpret_cast<void*>(static_cast<std::uintptr_t>(n.generation));
  e.user.data2 = reinterpret_cast<void*>(static_cast<std::uintptr_t>(n.natural ? 1 : 0));
  SDL_PushEvent(&e);
}

SdlAudio::Slot SdlAudio::takeSlot(int channel) {
  Voice& v = voices_[channel];
  Slot old = std::move(slots_[channel]);
  slots_[channel] = Slot{};
  if (!v.active && v.playedToEnd && v.generation == old.generation && old.onEnd)
    queuedEnds_[old.generation] = std::move(old.onEnd);
  // Without a mixer to play it nothing is heard, so nothing needs to ramp down.
  if (v.active && (drive_ == Drive::Manual || device_))
    startTail(channel, v, Held{old.sound, old.stream});
  float volume = v.volume;
  v = Voice{};
  v.volume = volume;
  return old;
}

void SdlAudio::startTail(int channel, const Voice& v, Held held) {
  std::size_t pick = 0;
  for (std::size_t i = 0; i < tails_.size(); ++i) {
    if (!tails_[i].voice.active) {
      pick = i;
      break;
    }
    // All busy: the one nearest its end is cut.
    if (tails_[i].voice.ramp < tails_[pick].voice.ramp) pick = i;
  }
  // A mix under way may still read what the slot held; it goes once no mix is under way.
  if (tailHeld_[pick].sound || tailHeld_[pick].stream)
    retired_.push_back(std::move(tailHeld_[pick]));
  Tail& t = tails_[pick];
  t.voice = v;
  t.voice.rampStep = -1.f / (kStopRampMs * framesPerMs());
  t.channel = channel;
  tailHeld_[pick] = std::move(held);
}

std::vector<SdlAudio::Held> SdlAudio::collectGarbage() {
  std::vector<Held> garbage;
  if (mixing_) return garbage;
  garbage.swap(retired_);
  for (std::size_t i = 0; i < tails_.size(); ++i)
    if (!tails_[i].voice.active && (tailHeld_[i].sound || tailHeld_[i].stream))
      garbage.push_back(std::move(tailHeld_[i]));
  return garbage;
}

void SdlAudio::detach(int channel) {
  Slot old;
  std::vector<Held> garbage;
  {
    std::lock_guard<std::mutex> lock(voicesMutex_);
    old = takeSlot(channel);
    garbage = collectGarbage();
  }
  if (old.stream) removeStream(old.stream);
}

void SdlAudio::pauseWhenSilent() {
  if (drive_ != Drive::Device || !device_ || paused_) return;
  {
    std::lock_guard<std::mutex> lock(voicesMutex_);
    for (const Voice& v : voices_)
      if (v.active) return;
    // A ramp still under way ends with a notice, which comes back here.
    for (const Tail& t : tails_)
      if (t.voice.active) return;
  }
  // A paused device costs nothing while the app sits idle.
  SDL_PauseAudioDevice(device_, 1);
  paused_ = true;
}

std::function<void()> SdlAudio::takeCompletion(const SDL_Event& event) {
  if (event.type != eventType()) return {};
  int channel = event.user.code;
  auto generation = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(event.user.data1));
  bool natural = event.user.data2 != nullptr;
  if (channel < 1 || channel > channelCount()) return {};
  std::function<void(int)> onEnd;
  bool current = false;
  std::vector<Held> garbage;
  {
    std::lock_guard<std::mutex> lock(voicesMutex_);
    garbage = collectGarbage();
    if (auto q = queuedEnds_.find(generation); q != queuedEnds_.end()) {
      onEnd = std::move(q->second);
      queuedEnds_.erase(q);
    } else if (slots_[channel].generation == generation && !voices_[channel].active) {
      // A fade that has ended reports through the fade's callback, not the sound's end.
      onEnd = std::move(natural ? slots_[channel].onEnd : slots_[channel].onFaded);
      natural = true;
      current = true;
    } else {
      natural = false;  // stopped, or replaced since, or the ramp of a stopped sound has ended
    }
  }
  if (current) detach(channel);
  pauseWhenSilent();
  if (!natural || !onEnd) return {};
  return [onEnd = std::move(onEnd), channel] { onEnd(channel); };
}

void SdlAudio::mixVoice(Job& job, float* out, std::size_t n) {
  Voice& v = job.voice;
  Stream* s = v.stream;
  std::size_t r = s ? s->read.load(std::memory_order_relaxed) : 0;
  std::size_t available = s ? s->written.load(std::memory_order_acquire) - r : 0;
  for (std::size_t i = 0; i < n; ++i) {
    const float* frame = nullptr;
    if (s) {
      if (available == 0) {
        // An empty ring at the stream's end finishes it; before, it is only a late feeder.
        job.ended = s->eof.load(std::memory_order_acquire) &&
                    s->written.load(std::memory_order_acquire) == r;
        break;
      }
      frame = s->ring.data() + (r % kRingFrames) * kPlaybackChannels;
      ++r;
      --available;
    } else {
      const std::size_t total = v.pcm ? v.pcm->size() / kPlaybackChannels : 0;
      if (v.pos >= total) {
        if (total > 0 && v.loopsLeft != 0) {
          if (v.loopsLeft > 0) --v.loopsLeft;
          v.pos = 0;
        } else {
          job.ended = true;
          break;
        }
      }
      frame = v.pcm->data() + v.pos * kPlaybackChannels;
      ++v.pos;
    }
    float gain = v.volume * v.fade * v.ramp;
    out[2 * i] += frame[0] * gain;
    out[2 * i + 1] += frame[1] * gain;
    if (v.fadeStep != 0) {
      v.fade += v.fadeStep;
      if (v.fade >= 1) {
        v.fade = 1;
        v.fadeStep = 0;
      } else if (v.fade <= 0) {
        job.faded = true;
        break;
      }
    }
    if (v.rampStep != 0) {
      v.ramp += v.rampStep;
      if (v.ramp <= 0) {
        job.faded = true;
        break;
      }
    }
  }
  if (s) s->read.store(r, std::memory_order_release);
}

// One thread mixes at a time (the device's, or the owner of a Manual mixer). The lock is held
// only to copy the voices and to write their positions back; the main thread may play, stop
// and fade meanwhile, and whatever a copy reads stays alive until the mix is over.
void SdlAudio::mix(float* out, int frames) {
  const std::size_t n = static_cast<std::size_t>(std::max(frames, 0));
  std::fill(out, out + n * kPlaybackChannels, 0.f);
  jobs_.clear();
  {
    std::lock_guard<std::mutex> lock(voicesMutex_);
    mixing_ = true;
    for (int c = 1; c <= channelCount(); ++c)
      if (voices_[c].active) jobs_.push_back(Job{c, -1, voices_[c], voices_[c].fadeStep});
    for (std::size_t t = 0; t < tails_.size(); ++t)
      if (tails_[t].voice.active)
        jobs_.push_back(Job{tails_[t].channel, static_cast<int>(t), tails_[t].voice, 0});
  }
  for (Job& job : jobs_) mixVoice(job, out, n);
  notices_.clear();
  {
    std::lock_guard<std::mutex> lock(voicesMutex_);
    for (const Job& job : jobs_) {
      Voice* v = nullptr;
      if (job.tail >= 0) {
        v = &tails_[static_cast<std::size_t>(job.tail)].voice;
      } else {
        v = &voices_[job.channel];
        // Stopped or replaced meanwhile: the copy's progress goes to the ramp it became.
        if (v->generation != job.voice.generation) {
          v = nullptr;
          for (Tail& t : tails_)
            if (t.voice.generation == job.voice.generation) v = &t.voice;
        }
      }
      // Gone meanwhile (a cut ramp, or a channel without a mixer to ramp it).
      if (!v || !v->active || v->generation != job.voice.generation) continue;
      v->pos = job.voice.pos;
      v->loopsLeft = job.voice.loopsLeft;
      v->fade = job.voice.fade;
      v->ramp = job.voice.ramp;
      if (job.tail >= 0 || v->fadeStep == job.fadeStepSeen) v->fadeStep = job.voice.fadeStep;
      if (!job.ended && !job.faded) continue;
      // A sound that has played to its end is reported as such; a faded or stopped one is
      // only let go.
      const bool onChannel = v == &voices_[job.channel];
      notices_.push_back(finish(job.channel, *v, onChannel && job.ended && !job.faded));
    }
    mixing_ = false;
  }
  for (const Notice& notice : notices_) post(notice);
  for (std::size_t i = 0; i < n * kPlaybackChannels; ++i) out[i] = std::clamp(out[i], -1.f, 1.f);
}

void SdlAudio::addStream(const std::shared_ptr<Stream>& s) {
  {
    std::lock_guard<std::mutex> lock(feedMutex_);
    streams_.push_back(s);
  }
  feedWake_.notify_all();
}

void SdlAudio::removeStream(const std::shared_ptr<Stream>& s) {
  std::lock_guard<std::mutex> lock(feedMutex_);
  std::erase(streams_, s);
}

void SdlAudio::feed() {
  std::vector<std::shared_ptr<Stream>> list;
  {
    std::lock_guard<std::mutex> lock(feedMutex_);
    list = streams_;
  }
  for (auto& s : list) s->fill();
}

void SdlAudio::feederLoop() {
  std::unique_lock<std::mutex> lock(feedMutex_);
  while (!stopFeeder_) {
    if (streams_.empty()) {
      // Nothing streams: sleep until a stream starts, costing nothing meanwhile.
      feedWake_.wait(lock);
      continue;
    }
    std::vector<std::shared_ptr<Stream>> list = streams_;
    lock.unlock();
    for (auto& s : list) s->fill();
    list.clear();
    lock.lock();
    feedWake_.wait_for(lock, kFeedInterval);
  }
}

}  // namespace lv::sdl
