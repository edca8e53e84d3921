// The desktop's audio device: the mixer of platform/audio pulled by one SDL audio device at
// 22050 Hz stereo (SDL converts to whatever the hardware wants). Without a sound card or server
// SDL's dummy driver keeps the time. Sound ends wait in the mixer's queue; an SDL event only
// wakes the main loop, which drains the queue on every pass, so a full event queue loses none.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/audio/mixer.h"

struct SDL_AudioSpec;

namespace lv::sdl {

class SdlAudio : public audio::Mixer {
 public:
  // `now` is the engine clock the session's scheduled gongs are timed on.
  explicit SdlAudio(const ResourceFolder& resources, std::function<Millis()> now = {},
                    int channels = 16);
  ~SdlAudio() override;

  // The SDL event type that wakes the main loop when sound ends are waiting; 0 when SDL had
  // none left to give (the loop then looks at the queue at least every few milliseconds).
  static std::uint32_t eventType();
  // How long the main loop may sleep at most while sounds play and no wake-up can come.
  static constexpr int kPollWithoutWakeMs = 20;

  // The device format mix() writes (float stereo at the playback rate), for whoever opens the
  // device that pulls it.
  static SDL_AudioSpec outputSpec(std::uint16_t samples,
                                  void (*callback)(void*, std::uint8_t*, int), void* user);

 protected:
  bool openOutput() override;
  void resumeOutput() override;
  void pauseOutput() override;
  void wake() override;

 private:
  static void callback(void* self, std::uint8_t* stream, int len);
  std::uint32_t device_ = 0;
  bool ownsAudioInit_ = false;
};

}  // namespace lv::sdl
