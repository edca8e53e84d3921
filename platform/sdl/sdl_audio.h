// The desktop's audio channels: our own mixer on one SDL audio device at 22050 Hz stereo.
// Short sounds are decoded whole when loaded; music is decoded while it plays by a feeder
// thread into a small ring buffer per stream, so the audio callback never touches a file.
// Several streams play at once (one piece fading out under the next). A stopped or replaced
// sound is not cut but ramps down over a few milliseconds, so it does not click.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/services.h"

union SDL_Event;
struct SDL_AudioSpec;

namespace lv::sdl {

class SdlAudio : public AudioDevice {
 public:
  enum class Drive {
    Device,  // an SDL audio device pulls the mix; a feeder thread decodes the streams
    Manual,  // the owner calls feed() and mix() (offline mixing, tests)
  };
  explicit SdlAudio(const ResourceFolder& resources, Drive drive = Drive::Device,
                    int channels = 16);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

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
  // Not yet timed by the device: nothing is scheduled.
  Scheduled playAt(Handle, int, Millis, std::function<void(int)>) override { return 0; }
  void cancelScheduled(Scheduled) override {}

  // The SDL event type by which the mixer reports that a channel fell silent.
  static std::uint32_t eventType();
  // On the main thread, for an event of eventType(): the completion callback to run (empty
  // when the sound was stopped or faded out, or the channel has been reused since).
  std::function<void()> takeCompletion(const SDL_Event& event);

  // The device format mix() writes (float stereo at the playback rate), for whoever opens the
  // device that pulls it.
  static SDL_AudioSpec outputSpec(std::uint16_t samples,
                                  void (*callback)(void*, std::uint8_t*, int), void* user);
  // Mixes interleaved stereo frames as the device callback does.
  void mix(float* out, int frames);
  // Decodes into every stream's buffer until it is full (the feeder's work).
  void feed();

 private:
  struct Sound;
  struct Stream;
  // One channel's sound as the mixer reads it, guarded by voicesMutex_. The mixer copies it,
  // mixes the copy with the lock released and writes the position back.
  struct Voice {
    bool active = false;
    const std::vector<float>* pcm = nullptr;  // owned by the channel's Slot, or the tail's Held
    std::size_t pos = 0;                      // frames
    Stream* stream = nullptr;                 // as pcm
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
    std::shared_ptr<Sound> sound;
    std::shared_ptr<Stream> stream;
    std::function<void(int)> onEnd, onFaded;
    std::uint32_t generation = 0;
  };
  // What a voice reads; kept alive while a mix that may be reading it is under way.
  struct Held {
    std::shared_ptr<Sound> sound;
    std::shared_ptr<Stream> stream;
  };
  // The mixer's own copy of a voice for one block (touched only by the mixing thread).
  struct Job {
    int channel;
    int tail;  // index in tails_, or -1 for the channel's voice
    Voice voice;
    float fadeStepSeen;  // a fade set by the main thread meanwhile wins over the mixer's
    bool ended = false, faded = false;
  };
  // A channel that fell silent, posted as an SDL event once the lock is released.
  struct Notice {
    int channel;
    std::uint32_t generation;
    bool natural;
  };

  bool ensureDevice();
  Notice finish(int channel, Voice& v, bool natural);
  static void post(const Notice& n);
  static void mixVoice(Job& job, float* out, std::size_t frames);
  // Empties a channel's slot (voicesMutex_ held), keeping the callback of a sound that has
  // played to its end but whose notice is still queued. A sound still playing ramps down.
  Slot takeSlot(int channel);
  void startTail(int channel, const Voice& v, Held held);
  // With voicesMutex_ held: what may be destroyed now (outside the lock, on the main thread).
  std::vector<Held> collectGarbage();
  void detach(int channel);
  void pauseWhenSilent();
  void addStream(const std::shared_ptr<Stream>& s);
  void removeStream(const std::shared_ptr<Stream>& s);
  void feederLoop();
  static void callback(void* self, std::uint8_t* stream, int len);

  const ResourceFolder& resources_;
  const Drive drive_;
  std::uint32_t device_ = 0;
  bool deviceFailed_ = false, ownsAudioInit_ = false, paused_ = true;

  mutable std::mutex voicesMutex_;
  std::vector<Voice> voices_;  // index 0 unused: channels count from 1
  std::vector<Slot> slots_;
  std::vector<Tail> tails_;
  std::vector<Held> tailHeld_;  // what each tail reads, let go once it has ended
  std::vector<float> volumes_;
  // Counted over all mixers of the process: a notice still queued from a mixer that has gone
  // must not match a sound of the next one.
  static inline std::atomic<std::uint32_t> nextGeneration_{1};
  std::map<std::uint32_t, std::function<void(int)>> queuedEnds_;  // by generation
  bool mixing_ = false;          // a mix works on copies of the voices
  std::vector<Held> retired_;    // released while a mix was under way
  std::vector<Job> jobs_;        // the mixing thread's, sized once
  std::vector<Notice> notices_;  // the mixing thread's, sized once

  std::map<Handle, std::shared_ptr<Sound>> sounds_;
  Handle nextHandle_ = 1;

  std::mutex feedMutex_;
  std::condition_variable feedWake_;
  std::vector<std::shared_ptr<Stream>> streams_;
  bool stopFeeder_ = false;
  std::thread feeder_;
};

}  // namespace lv::sdl
