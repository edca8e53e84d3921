// Our own mixer of numbered channels at 22050 Hz stereo, free of SDL: the desktop's device
// pulls it from SDL's audio thread, tests drive it by hand. Short sounds are decoded whole when
// loaded and held as 16-bit samples; music is decoded while it plays, by a feeder thread into a
// small ring buffer per stream, so the mixing thread never touches a file. Several streams play at
// once (one piece fading out under the next). A stopped or replaced sound is not cut but ramps down
// over a few milliseconds, so it does not click. A scheduled play starts at the exact frame of its
// instant; its instant stays on the engine clock, and when the frames and that clock part (the
// output stalled, paused or restarted, the process stopped) what has not begun is mapped again.
// Sounds end through a queue the main thread drains (takeCompletions); the mixer only calls
// wake() to say that something is waiting there.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/services.h"

namespace lv::audio {

class Mixer : public AudioDevice {
 public:
  enum class Drive {
    Device,  // an output device pulls the mix; a feeder thread decodes the streams
    Manual,  // the owner calls feed() and mix() (offline mixing, tests)
  };
  // `now` is the engine clock that playAt's instants are read on; without it the mixer's own
  // frames are its clock (frame 0 is instant 0).
  explicit Mixer(const ResourceFolder& resources, Drive drive = Drive::Manual, int channels = 16,
                 std::function<Millis()> now = {});
  ~Mixer() override;
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  int channelCount() const override { return static_cast<int>(voices_.size()) - 1; }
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

  // On the main thread: the callbacks of the sounds that have ended since the last call, in
  // order (stopped or faded-out sounds give none, only what they release).
  std::vector<std::function<void()>> takeCompletions();
  // Mixes interleaved stereo frames as the device callback does.
  void mix(float* out, int frames);
  // Decodes into every stream's buffer until it is full (the feeder's work).
  void feed();
  // Without any output, driven by the clock alone so that sounds still end on time: mixes the
  // time since the last call, in blocks of bounded size, from the moment a sound began (an
  // idle wait before it is not mixed).
  void mixUntil(Millis now);
  // True while a channel plays, a stopped sound ramps down or a scheduled play waits: the
  // output must run (its frames are the clock of what is scheduled).
  bool sounding() const;
  // Frames mixed since the mixer was made.
  std::uint64_t framesMixed() const { return framesMixed_.load(std::memory_order_acquire); }
  // Loaded sounds that still exist (held by the app or by a channel, tail or schedule).
  int soundsAlive() const { return alive_->load(); }

 protected:
  // The output device, for a Device mixer: opened on first use (false when there is none),
  // resumed while anything plays or waits to play, paused when all is silent. wake() comes
  // from the mixing thread when sound ends are waiting for takeCompletions().
  virtual bool openOutput() { return true; }
  virtual void resumeOutput() {}
  virtual void pauseOutput() {}
  virtual void wake() {}

 private:
  struct Sound;
  struct Stream;
  // One channel's sound as the mixer reads it, guarded by voicesMutex_. The mixer copies it,
  // mixes the copy with the lock released and writes the position back.
  struct Voice {
    bool active = false;
    const std::vector<std::int16_t>* pcm =
        nullptr;               // owned by the channel's Slot, or the tail's Held
    std::size_t pos = 0;       // frames
    Stream* stream = nullptr;  // as pcm
    int loopsLeft = 0;
    float volume = 1;
    float fade = 1, fadeStep = 0;  // gain of a fade, change per frame
    float ramp = 1, rampStep = 0;  // the last milliseconds of a stopped sound
    std::uint32_t generation = 0;
    bool playedToEnd = false;
  };
  // A stopped sound ramping down, no longer on its channel.
  struct Tail {
    Voice voice;
    int channel = 0;
  };
  // What the main thread owns per channel.
  struct Slot {
    std::shared_ptr<Sound> sound = {};
    std::shared_ptr<Stream> stream = {};
    std::function<void(int)> onEnd = {}, onFaded = {};
    std::uint32_t generation = 0;
    // Played to its end, its notice still queued: onEnd is kept for it (taken from the slot
    // by the mixing thread, which leaves the keeping to the main thread).
    bool endQueued = false;
  };
  // What a voice reads; kept alive while a mix that may be reading it is under way.
  struct Held {
    std::shared_ptr<Sound> sound;
    std::shared_ptr<Stream> stream;
  };
  // A play waiting for its frame; it holds its sound until it begins, is cancelled, or its
  // skip has been told.
  struct Pending {
    Scheduled id;
    int channel;
    Millis at;                // on the engine clock (or the frames' own, without one)
    std::uint64_t frame = 0;  // where it begins, once planned
    bool planned = false;     // its frame is set
    bool skipped = false;     // too late: waiting for the main thread to tell and let it go
    Slot slot;
    std::function<void(int)> onSkipped;
  };
  // The mixer's own copy of a voice for one block (touched only by the mixing thread).
  struct Job {
    int channel;
    int tail;  // index in tails_, or -1 for the channel's voice
    Voice voice;
    float fadeStepSeen;  // a fade set by the main thread meanwhile wins over the mixer's
    bool ended = false, faded = false;
  };
  // A channel that fell silent, queued for the main thread.
  struct Notice {
    int channel;
    std::uint32_t generation;
    bool natural;
    Scheduled skipped = 0;  // a scheduled play that will not sound
  };

  bool ensureOutput();
  // mix() but for the wake-up, which is the output's code: true when the main thread should
  // be woken.
  bool mixBlock(float* out, int frames);
  Notice finish(int channel, Voice& v, bool natural);
  static void mixVoice(Job& job, float* out, std::size_t frames);
  void mixSegment(float* out, std::size_t frames);
  // With voicesMutex_ held, on the mixing thread: maps the engine instants of the plays not yet
  // begun to frames, again for all of them when the frames and the engine clock have parted.
  void plan();
  // With voicesMutex_ held: the play will not sound; the main thread is told.
  void skip(Pending& p);
  // With voicesMutex_ held: begins the scheduled plays whose frame has come.
  void startDue();
  // With voicesMutex_ held: the voice that plays a slot's sound from its start.
  Voice freshVoice(const Slot& slot, int loops, int fadeInMs) const;
  // Empties a channel's slot (voicesMutex_ held), keeping the callback of a sound that has
  // played to its end but whose notice is still queued (on the mixing thread: marked for the
  // main thread to keep). A sound still playing ramps down.
  Slot takeSlot(int channel, bool mixingThread = false);
  // With voicesMutex_ held, on the main thread: room in the lists the mixing thread adds to
  // for all it may add before the main thread next comes, so that it never allocates.
  void roomForMixing();
  void startTail(int channel, const Voice& v, Held held);
  // With voicesMutex_ held: what may be destroyed now (outside the lock, on the main thread).
  std::vector<Slot> collectGarbage();
  void dispose(std::vector<Slot>& garbage);
  void detach(int channel);
  void pauseWhenSilent();
  std::function<void()> completion(const Notice& n);
  void addStream(const std::shared_ptr<Stream>& s);
  void removeStream(const std::shared_ptr<Stream>& s);
  std::shared_ptr<Stream> openStream(const Sound& sound, int loops);
  void feederLoop();

  const ResourceFolder& resources_;
  const Drive drive_;
  const std::function<Millis()> now_;
  std::shared_ptr<std::atomic<int>> alive_ = std::make_shared<std::atomic<int>>(0);
  std::atomic<bool> outputOpen_{false};  // read by the mixing thread too
  bool outputFailed_ = false, paused_ = true;

  mutable std::mutex voicesMutex_;
  std::vector<Voice> voices_;  // index 0 unused: channels count from 1
  std::vector<Slot> slots_;
  std::vector<Tail> tails_;
  std::vector<Held> tailHeld_;  // what each tail reads, let go once it has ended
  std::vector<float> volumes_;
  std::vector<Pending> pending_;  // scheduled plays not yet begun
  Scheduled nextScheduled_ = 1;
  // The map from the engine clock to the frames: anchorMs_ is the instant of anchorFrame_.
  bool anchored_ = false;
  std::uint64_t anchorFrame_ = 0;
  Millis anchorMs_ = 0;
  // Counted over all mixers of the process, so that a notice of one never matches another's.
  static inline std::atomic<std::uint32_t> nextGeneration_{1};
  std::map<std::uint32_t, std::function<void(int)>> queuedEnds_;  // by generation; main thread
  bool mixing_ = false;              // a mix works on copies of the voices
  std::vector<Slot> retired_;        // let go by the mixing thread or while a mix was under way
  std::vector<Job> jobs_;            // the mixing thread's, sized once
  std::vector<Notice> notices_;      // waiting for takeCompletions(); never dropped
  std::uint64_t noticesQueued_ = 0;  // ever, so that a mix wakes the main thread for new ones
  std::atomic<std::uint64_t> framesMixed_{0};
  std::optional<std::uint64_t> clocklessAt_;  // mixUntil: the clock's frames mixed, while sounding
  std::vector<float> scratch_;                // mixUntil's block

  std::map<Handle, std::shared_ptr<Sound>> sounds_;
  Handle nextHandle_ = 1;

  std::mutex feedMutex_;
  std::condition_variable feedWake_;
  std::vector<std::shared_ptr<Stream>> streams_;
  bool stopFeeder_ = false;
  std::thread feeder_;
};

}  // namespace lv::audio
