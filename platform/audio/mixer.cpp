#include "platform/audio/mixer.h"

#include <algorithm>
#include <chrono>
#include <iostream>

#include "platform/audio/decoder.h"
#include "platform/audio/mixing_thread.h"

namespace lv::audio {

namespace {

constexpr std::size_t kRingFrames = 16384;  // about 0.74 s
constexpr std::size_t kChunkFrames = 2048;
// Decoded before a stream starts, so the first callback has sound at hand.
constexpr std::size_t kPrefillFrames = 2 * kChunkFrames;
constexpr auto kFeedInterval = std::chrono::milliseconds(40);
// Long enough that a stop does not click, short enough to sound immediate.
constexpr float kStopRampMs = 5;
// mixUntil's block: about 93 ms, whatever time has passed.
constexpr std::size_t kClocklessBlock = 2048;
// How far the frames may run ahead of the engine clock or fall behind it before the plays not
// yet begun are mapped again: above the jitter of a device's callbacks, below what an ear
// notices in a gong's timing.
constexpr Millis kSlipMs = 100;

float framesPerMs() { return static_cast<float>(kPlaybackRate) / 1000.f; }

std::uint64_t framesOfMs(Millis ms) {
  return ms <= 0 ? 0 : static_cast<std::uint64_t>(ms) * kPlaybackRate / 1000;
}

Millis msOfFrames(std::uint64_t frames) {
  return static_cast<Millis>(frames * 1000 / kPlaybackRate);
}

}  // namespace

struct Mixer::Sound {
  explicit Sound(std::shared_ptr<std::atomic<int>> counter) : alive(std::move(counter)) {
    ++*alive;
  }
  ~Sound() { --*alive; }
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;
  std::shared_ptr<std::atomic<int>> alive;
  std::string path;
  bool stream = false;
  std::vector<std::int16_t> pcm;  // short sounds only, in half the memory of floats
};

// A music stream: the feeder (producer) decodes into the ring, the mixer (consumer) reads it.
struct Mixer::Stream {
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

Mixer::Mixer(const ResourceFolder& resources, Drive drive, int channels,
             std::function<Millis()> now)
    : resources_(resources),
      drive_(drive),
      now_(std::move(now)),
      voices_(static_cast<std::size_t>(channels) + 1),
      slots_(static_cast<std::size_t>(channels) + 1),
      // Room for every channel to be stopped twice within one ramp.
      tails_(2 * static_cast<std::size_t>(channels)),
      tailHeld_(tails_.size()),
      volumes_(static_cast<std::size_t>(channels) + 1, 1.f) {
  // The mixing thread must not allocate: its lists get their room now, and the main thread
  // adds to it before it could run out (roomForMixing).
  jobs_.reserve(voices_.size() + tails_.size());
  notices_.reserve(4 * (voices_.size() + tails_.size()));
  retired_.reserve(voices_.size() + tails_.size());
  pending_.reserve(256);
}

void Mixer::roomForMixing() {
  // Until the main thread comes again, every voice and ramp under way ends once, and each
  // scheduled play can begin (ending later, cutting its channel's sound into a ramp, letting
  // go of up to three slots) or be skipped.
  const std::size_t notices = voices_.size() + tails_.size() + 2 * pending_.size();
  if (notices_.capacity() < notices_.size() + notices)
    notices_.reserve(2 * (notices_.size() + notices));
  const std::size_t retired = tails_.size() + 3 * pending_.size();
  if (retired_.capacity() < retired_.size() + retired)
    retired_.reserve(2 * (retired_.size() + retired));
}

Mixer::~Mixer() {
  {
    std::lock_guard<std::mutex> lock(feedMutex_);
    stopFeeder_ = true;
  }
  feedWake_.notify_all();
  if (feeder_.joinable()) feeder_.join();
}

bool Mixer::ensureOutput() {
  if (drive_ == Drive::Manual || outputOpen_) return true;
  if (outputFailed_) return false;
  if (!openOutput()) {
    outputFailed_ = true;
    return false;
  }
  outputOpen_ = true;
  feeder_ = std::thread([this] { feederLoop(); });
  return true;
}

AudioDevice::Handle Mixer::load(const std::string& file, bool stream) {
  auto sound = std::make_shared<Sound>(alive_);
  sound->stream = stream;
  auto path = resources_.resolve(file);
  const char* failure = nullptr;
  if (!path) {
    failure = "it is not in the resource folder";
  } else if (stream) {
    // Only the stream's header is read now; a file that will not open gives no sound.
    if (!Decoder::open(*path)) failure = "it cannot be opened or decoded";
  } else {
    sound->pcm = decodeAll16(*path).value_or(std::vector<std::int16_t>{});
    if (sound->pcm.empty()) failure = "it cannot be opened or decoded";
  }
  if (failure) {
    // Said once per file: a preview tapped again tries again without repeating it.
    static std::mutex reportedMutex;
    static std::vector<std::string> reported;
    std::lock_guard<std::mutex> lock(reportedMutex);
    if (std::find(reported.begin(), reported.end(), file) == reported.end()) {
      reported.push_back(file);
      std::cerr << "lumivara: no sound from " << file << ": " << failure << "\n";
    }
    return 0;
  }
  sound->path = *path;
  Handle h = nextHandle_++;
  sounds_[h] = std::move(sound);
  return h;
}

void Mixer::release(Handle sound) {
  // Deferred by ownership: a channel, tail or schedule still using the sound keeps its own
  // reference, and the sound goes with the last of them.
  sounds_.erase(sound);
}

std::shared_ptr<Mixer::Stream> Mixer::openStream(const Sound& sound, int loops) {
  if (!sound.stream || sound.path.empty()) return nullptr;
  auto decoder = Decoder::open(sound.path);
  if (!decoder) return nullptr;
  auto stream = std::make_shared<Stream>();
  stream->decoder = std::move(decoder);
  stream->decoder->setLoops(loops);
  stream->fill(kPrefillFrames);
  return stream;
}

Mixer::Voice Mixer::freshVoice(const Slot& slot, int loops, int fadeInMs) const {
  Voice v;
  v.active = true;
  // A stream that cannot be opened plays as an empty sound: it ends at once.
  v.pcm = slot.stream || slot.sound->stream ? nullptr : &slot.sound->pcm;
  v.stream = slot.stream.get();
  v.loopsLeft = loops;
  if (fadeInMs > 0) {
    v.fade = 0;
    v.fadeStep = 1.f / (static_cast<float>(fadeInMs) * framesPerMs());
  }
  v.generation = slot.generation;
  return v;
}

int Mixer::play(Handle handle, int channel, int fadeInMs, int loops,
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

  std::shared_ptr<Stream> stream = openStream(*sound, loops);
  const bool output = ensureOutput();

  Slot old;
  std::vector<Slot> garbage;
  {
    std::lock_guard<std::mutex> lock(voicesMutex_);
    old = takeSlot(channel);
    garbage = collectGarbage();
    Slot slot{sound, stream, std::move(onEnd), {}, nextGeneration_++};
    const float volume = voices_[channel].volume;
    voices_[channel] = freshVoice(slot, loops, fadeInMs);
    voices_[channel].volume = volume;
    slots_[channel] = std::move(slot);
    roomForMixing();
  }
  if (old.stream) removeStream(old.stream);
  dispose(garbage);
  if (stream) addStream(stream);

  if (drive_ == Drive::Device) {
    if (output && paused_) {
      resumeOutput();
      paused_ = false;
    } else if (!output) {
      // Without any output the sound ends at once rather than never.
      {
        std::lock_guard<std::mutex> lock(voicesMutex_);
        notices_.push_back(finish(channel, voices_[channel], true));
        ++noticesQueued_;
      }
      wake();
    }
  }
  return channel;
}

AudioDevice::Scheduled Mixer::playAt(Handle handle, int channel, Millis at,
                                     std::function<void(int)> onEnd,
                                     std::function<void(int)> onSkipped) {
  auto it = sounds_.find(handle);
  if (it == sounds_.end() || channel < 1 || channel > channelCount()) return 0;
  // Without an output there is no clock to time it by.
  if (!ensureOutput()) return 0;
  std::shared_ptr<Stream> stream = openStream(*it->second, 0);
  Scheduled id = 0;
  bool skipped = false;
  {
    std::lock_guard<std::mutex> lock(voicesMutex_);
    id = nextScheduled_++;
    pending_.push_back(Pending{id, channel, at, 0, false, false,
                               Slot{it->second, stream, std::move(onEnd), {}, nextGeneration_++},
                               std::move(onSkipped)});
    // With the engine clock the mixing thread maps the instant; without one the frames are
    // the clock, and they never slip. Read under the lock, so no block begins meanwhile.
    if (!now_) {
      Pending& q = pending_.back();
      const std::uint64_t mixed = framesMixed_.load(std::memory_order_relaxed);
      q.planned = true;
      q.frame = std::max(mixed, framesOfMs(at));
      skipped = msOfFrames(mixed) - at > lateToleranceMs;
      if (skipped) skip(q);
    }
    roomForMixing();
  }
  // Told through the queue, never inside this call.
  if (skipped) wake();
  if (stream) addStream(stream);
  // The output keeps running (silent) until the play has begun: it is the clock.
  if (drive_ == Drive::Device && paused_) {
    resumeOutput();
    paused_ = false;
  }
  return id;
}

void Mixer::cancelScheduled(Scheduled id) {
  if (id == 0) return;
  std::vector<Slot> garbage;
  {
    std::lock_guard<std::mutex> lock(voicesMutex_);
    auto p = std::find_if(pending_.begin(), pending_.end(),
                          [id](const Pending& x) { return x.id == id; });
    if (p == pending_.end()) return;  // begun already, or never scheduled
    garbage.push_back(std::move(p->slot));
    pending_.erase(p);
  }
  dispose(garbage);
  pauseWhenSilent();
}

void Mixer::setVolume(int channel, float volume) {
  volume = clamp01(volume);
  std::lock_guard<std::mutex> lock(voicesMutex_);
  for (int c = 1; c <= channelCount(); ++c) {
    if (channel != allChannels && c != channel) continue;
    volumes_[c] = volume;
    voices_[c].volume = volume;
  }
}

float Mixer::volume(int channel) const {
  return channel >= 1 && channel <= channelCount() ? volumes_[channel] : 0.f;
}

void Mixer::stop(int channel) {
  for (int c = 1; c <= channelCount(); ++c)
    if (channel == allChannels || c == channel) detach(c);
  pauseWhenSilent();
}

void Mixer::fadeOut(int channel, int ms, std::function<void(int)> onFaded) {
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

bool Mixer::isPlaying(int channel) const {
  if (channel < 1 || channel > channelCount()) return false;
  std::lock_guard<std::mutex> lock(voicesMutex_);
  return voices_[channel].active;
}

// Called with voicesMutex_ held; the notice carries the generation so a reused channel's
// stale notice is recognised.
Mixer::Notice Mixer::finish(int channel, Voice& v, bool natural) {
  v.active = false;
  v.playedToEnd = natural;
  return Notice{channel, v.generation, natural};
}

Mixer::Slot Mixer::takeSlot(int channel, bool mixingThread) {
  Voice& v = voices_[channel];
  Slot old = std::move(slots_[channel]);
  slots_[channel] = Slot{};
  if (!v.active && v.playedToEnd && v.generation == old.generation && old.onEnd) {
    // A map's node is an allocation: the mixing thread leaves it to collectGarbage().
    if (mixingThread)
      old.endQueued = true;
    else
      queuedEnds_[old.generation] = std::move(old.onEnd);
  }
  // Without an output to play it nothing is heard, so nothing needs to ramp down.
  if (v.active && (drive_ == Drive::Manual || outputOpen_))
    startTail(channel, v, Held{old.sound, old.stream});
  float volume = v.volume;
  v = Voice{};
  v.volume = volume;
  return old;
}

void Mixer::startTail(int channel, const Voice& v, Held held) {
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
    retired_.push_back(Slot{std::move(tailHeld_[pick].sound), std::move(tailHeld_[pick].stream)});
  Tail& t = tails_[pick];
  t.voice = v;
  t.voice.rampStep = -1.f / (kStopRampMs * framesPerMs());
  t.channel = channel;
  tailHeld_[pick] = std::move(held);
}

std::vector<Mixer::Slot> Mixer::collectGarbage() {
  std::vector<Slot> garbage;
  // The callbacks of ends still queued are kept, whatever a mix under way reads.
  for (Slot& s : retired_)
    if (s.endQueued) {
      queuedEnds_[s.generation] = std::move(s.onEnd);
      s.endQueued = false;
    }
  if (mixing_) return garbage;
  garbage.swap(retired_);
  retired_.reserve(garbage.capacity());
  for (std::size_t i = 0; i < tails_.size(); ++i)
    if (!tails_[i].voice.active && (tailHeld_[i].sound || tailHeld_[i].stream))
      garbage.push_back(Slot{std::move(tailHeld_[i].sound), std::move(tailHeld_[i].stream)});
  return garbage;
}

// On the main thread, outside the lock: the sounds, streams and callbacks let go.
void Mixer::dispose(std::vector<Slot>& garbage) {
  for (Slot& s : garbage)
    if (s.stream) removeStream(s.stream);
  garbage.clear();
}

void Mixer::detach(int channel) {
  Slot old;
  std::vector<Slot> garbage;
  {
    std::lock_guard<std::mutex> lock(voicesMutex_);
    old = takeSlot(channel);
    garbage = collectGarbage();
  }
  if (old.stream) removeStream(old.stream);
  dispose(garbage);
}

void Mixer::pauseWhenSilent() {
  if (drive_ != Drive::Device || !outputOpen_ || paused_) return;
  {
    std::lock_guard<std::mutex> lock(voicesMutex_);
    // A scheduled play needs the output's clock running until it begins.
    if (!pending_.empty()) return;
    for (const Voice& v : voices_)
      if (v.active) return;
    // A ramp still under way ends with a notice, which comes back here.
    for (const Tail& t : tails_)
      if (t.voice.active) return;
  }
  // A paused output costs nothing while the app sits idle.
  pauseOutput();
  paused_ = true;
}

std::vector<std::function<void()>> Mixer::takeCompletions() {
  std::vector<Notice> notices;
  {
    std::lock_guard<std::mutex> lock(voicesMutex_);
    notices.swap(notices_);
    notices_.reserve(notices.capacity());
    roomForMixing();
  }
  std::vector<std::function<void()>> calls;
  for (const Notice& n : notices)
    if (auto call = completion(n)) calls.push_back(std::move(call));
  // Ramps and fades end with notices too; the last of them lets the output pause.
  if (!notices.empty()) pauseWhenSilent();
  return calls;
}

std::function<void()> Mixer::completion(const Notice& n) {
  const int channel = n.channel;
  if (channel < 1 || channel > channelCount()) return {};
  if (n.skipped) {
    // Unless it was cancelled meanwhile, its sound goes and its skip is told.
    std::vector<Slot> garbage;
    std::function<void(int)> onSkipped;
    {
      std::lock_guard<std::mutex> lock(voicesMutex_);
      auto p = std::find_if(pending_.begin(), pending_.end(),
                            [&n](const Pending& x) { return x.id == n.skipped && x.skipped; });
      if (p == pending_.end()) return {};
      garbage.push_back(std::move(p->slot));
      onSkipped = std::move(p->onSkipped);
      pending_.erase(p);
    }
    dispose(garbage);
    if (!onSkipped) return {};
    return [onSkipped = std::move(onSkipped), channel] { onSkipped(channel); };
  }
  bool natural = n.natural;
  std::function<void(int)> onEnd;
  bool current = false;
  std::vector<Slot> garbage;
  {
    std::lock_guard<std::mutex> lock(voicesMutex_);
    garbage = collectGarbage();
    if (auto q = queuedEnds_.find(n.generation); q != queuedEnds_.end()) {
      onEnd = std::move(q->second);
      queuedEnds_.erase(q);
    } else if (slots_[channel].generation == n.generation && !voices_[channel].active) {
      // A fade that has ended reports through the fade's callback, not the sound's end.
      onEnd = std::move(natural ? slots_[channel].onEnd : slots_[channel].onFaded);
      natural = true;
      current = true;
    } else {
      natural = false;  // stopped, or replaced since, or the ramp of a stopped sound has ended
    }
  }
  dispose(garbage);
  if (current) detach(channel);
  if (!natural || !onEnd) return {};
  return [onEnd = std::move(onEnd), channel] { onEnd(channel); };
}

void Mixer::mixVoice(Job& job, float* out, std::size_t n) {
  Voice& v = job.voice;
  Stream* s = v.stream;
  std::size_t r = s ? s->read.load(std::memory_order_relaxed) : 0;
  std::size_t available = s ? s->written.load(std::memory_order_acquire) - r : 0;
  for (std::size_t i = 0; i < n; ++i) {
    float left = 0, right = 0;
    if (s) {
      if (available == 0) {
        // An empty ring at the stream's end finishes it; before, it is only a late feeder. A
        // stopped stream is fed no more: its ramp ends with what it had.
        job.ended = s->eof.load(std::memory_order_acquire) &&
                    s->written.load(std::memory_order_acquire) == r;
        if (v.rampStep != 0) job.faded = true;
        break;
      }
      const float* frame = s->ring.data() + (r % kRingFrames) * kPlaybackChannels;
      left = frame[0];
      right = frame[1];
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
      const std::int16_t* frame = v.pcm->data() + v.pos * kPlaybackChannels;
      left = fromS16(frame[0]);
      right = fromS16(frame[1]);
      ++v.pos;
    }
    float gain = v.volume * v.fade * v.ramp;
    out[2 * i] += left * gain;
    out[2 * i + 1] += right * gain;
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

void Mixer::skip(Pending& p) {
  p.skipped = true;
  notices_.push_back(Notice{p.channel, 0, false, p.id});
  ++noticesQueued_;
}

void Mixer::plan() {
  if (!now_ || pending_.empty()) return;
  const Millis now = now_();
  const std::uint64_t mixed = framesMixed_.load(std::memory_order_relaxed);
  const Millis onFrames =
      anchorMs_ +
      (static_cast<Millis>(mixed) - static_cast<Millis>(anchorFrame_)) * 1000 / kPlaybackRate;
  if (!anchored_ || std::abs(onFrames - now) > kSlipMs) {
    // This block begins now, as a play() now would.
    anchored_ = true;
    anchorFrame_ = mixed;
    anchorMs_ = now;
    for (Pending& p : pending_) p.planned = false;
  }
  bool late = false;
  for (Pending& p : pending_) {
    if (p.planned || p.skipped) continue;
    p.planned = true;
    const Millis ahead = p.at - anchorMs_;
    p.frame = ahead <= 0 ? anchorFrame_ : anchorFrame_ + framesOfMs(ahead);
    p.frame = std::max(p.frame, mixed);
    if (now - p.at > lateToleranceMs) {
      skip(p);
    } else if (p.at < now) {
      late = true;
    }
  }
  if (!late) return;
  // Of the late plays that begin at once on one channel, the last cuts the others at once:
  // only it is heard, the others are skipped.
  for (Pending& p : pending_) {
    if (p.skipped || p.frame != mixed || p.at >= now) continue;
    for (const Pending& o : pending_)
      if (&o != &p && !o.skipped && o.channel == p.channel && o.frame == mixed && o.at > p.at) {
        skip(p);
        break;
      }
  }
}

void Mixer::startDue() {
  const std::uint64_t now = framesMixed_.load(std::memory_order_relaxed);
  for (;;) {
    auto due = pending_.end();
    for (auto p = pending_.begin(); p != pending_.end(); ++p)
      if (p->planned && !p->skipped && p->frame <= now &&
          (due == pending_.end() || p->frame < due->frame))
        due = p;
    if (due == pending_.end()) return;
    Pending p = std::move(*due);
    pending_.erase(due);
    // As play() does: the channel's sound is cut (it ramps down) and the new one begins.
    // Whatever it lets go goes on the main thread.
    retired_.push_back(takeSlot(p.channel, true));
    if (p.onSkipped) retired_.push_back(Slot{{}, {}, std::move(p.onSkipped)});
    const float volume = voices_[p.channel].volume;
    voices_[p.channel] = freshVoice(p.slot, 0, 0);
    voices_[p.channel].volume = volume;
    slots_[p.channel] = std::move(p.slot);
  }
}

// One thread mixes at a time (the device's, or the owner of a Manual mixer). A block is mixed
// in segments that end where a scheduled play begins, so that it begins on its frame.
void Mixer::mix(float* out, int frames) {
  if (mixBlock(out, frames)) wake();
}

bool Mixer::mixBlock(float* out, int frames) {
  const MixingScope scope;
  const std::size_t n = static_cast<std::size_t>(std::max(frames, 0));
  std::fill(out, out + n * kPlaybackChannels, 0.f);
  std::uint64_t queuedBefore = 0;
  {
    std::lock_guard<std::mutex> lock(voicesMutex_);
    queuedBefore = noticesQueued_;
  }
  std::size_t done = 0;
  while (done < n) {
    std::size_t length = n - done;
    {
      std::lock_guard<std::mutex> lock(voicesMutex_);
      // Once per block: the block begins now on the engine clock.
      if (done == 0) plan();
      startDue();
      const std::uint64_t at = framesMixed_.load(std::memory_order_relaxed);
      for (const Pending& p : pending_)
        if (p.planned && !p.skipped && p.frame > at)
          length = std::min<std::size_t>(length, p.frame - at);
    }
    mixSegment(out + done * kPlaybackChannels, length);
    done += length;
  }
  bool woke = false;
  {
    std::lock_guard<std::mutex> lock(voicesMutex_);
    woke = noticesQueued_ != queuedBefore;
  }
  for (std::size_t i = 0; i < n * kPlaybackChannels; ++i) out[i] = std::clamp(out[i], -1.f, 1.f);
  return woke;
}

// The lock is held only to copy the voices and to write their positions back; the main thread
// may play, stop and fade meanwhile, and whatever a copy reads stays alive until it is over.
void Mixer::mixSegment(float* out, std::size_t n) {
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
    // Gone meanwhile (a cut ramp, or a channel without an output to ramp it).
    if (!v || !v->active || v->generation != job.voice.generation) continue;
    v->pos = job.voice.pos;
    v->loopsLeft = job.voice.loopsLeft;
    v->fade = job.voice.fade;
    v->ramp = job.voice.ramp;
    if (job.tail >= 0 || v->fadeStep == job.fadeStepSeen) v->fadeStep = job.voice.fadeStep;
    if (!job.ended && !job.faded) continue;
    // A sound that has played to its end is reported as such; a faded or stopped one is only
    // let go. The queue keeps every notice until the main thread takes it.
    const bool onChannel = v == &voices_[job.channel];
    notices_.push_back(finish(job.channel, *v, onChannel && job.ended && !job.faded));
    ++noticesQueued_;
  }
  mixing_ = false;
  framesMixed_.fetch_add(n, std::memory_order_release);
}

bool Mixer::sounding() const {
  std::lock_guard<std::mutex> lock(voicesMutex_);
  bool any = !pending_.empty();
  for (const Voice& v : voices_) any = any || v.active;
  for (const Tail& t : tails_) any = any || t.voice.active;
  return any;
}

void Mixer::mixUntil(Millis now) {
  const std::uint64_t target = framesOfMs(now);
  const bool sounding = this->sounding();
  // Idle: nothing to mix. A sound begun since the last call starts its mix from here, not
  // from the end of the idle wait before it.
  if (!sounding || !clocklessAt_ || target < *clocklessAt_) {
    clocklessAt_ = sounding ? std::optional<std::uint64_t>(target) : std::nullopt;
    return;
  }
  scratch_.resize(kClocklessBlock * kPlaybackChannels);
  while (*clocklessAt_ < target) {
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(kClocklessBlock, target - *clocklessAt_));
    feed();
    mix(scratch_.data(), static_cast<int>(n));
    *clocklessAt_ += n;
  }
}

void Mixer::addStream(const std::shared_ptr<Stream>& s) {
  {
    std::lock_guard<std::mutex> lock(feedMutex_);
    streams_.push_back(s);
  }
  feedWake_.notify_all();
}

void Mixer::removeStream(const std::shared_ptr<Stream>& s) {
  std::lock_guard<std::mutex> lock(feedMutex_);
  std::erase(streams_, s);
}

void Mixer::feed() {
  std::vector<std::shared_ptr<Stream>> list;
  {
    std::lock_guard<std::mutex> lock(feedMutex_);
    list = streams_;
  }
  for (auto& s : list) s->fill();
}

void Mixer::feederLoop() {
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

}  // namespace lv::audio
