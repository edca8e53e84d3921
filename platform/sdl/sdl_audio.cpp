#include "platform/sdl/sdl_audio.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <iostream>

#include "platform/audio/decoder.h"

namespace lv::sdl {

std::uint32_t SdlAudio::eventType() {
  static const std::uint32_t type = [] {
    const Uint32 t = SDL_RegisterEvents(1);
    if (t == static_cast<Uint32>(-1)) {
      std::cerr << "lumivara: no SDL event type left for sound ends; looking for them by polling\n";
      return std::uint32_t{0};
    }
    return static_cast<std::uint32_t>(t);
  }();
  return type;
}

SdlAudio::SdlAudio(const ResourceFolder& resources, std::function<Millis()> now, int channels)
    : Mixer(resources, Drive::Device, channels, std::move(now)) {
  eventType();
}

SdlAudio::~SdlAudio() {
  // The callback must not run into a mixer that is going.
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

bool SdlAudio::openOutput() {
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
  if (open()) return true;
  // No sound card or server: the dummy driver keeps time, so sounds still end on time.
  if (ownsAudioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  ownsAudioInit_ = false;
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  if (open()) return true;
  std::cerr << "lumivara: no audio output: " << SDL_GetError() << "\n";
  return false;
}

void SdlAudio::resumeOutput() {
  if (device_) SDL_PauseAudioDevice(device_, 0);
}

void SdlAudio::pauseOutput() {
  if (device_) SDL_PauseAudioDevice(device_, 1);
}

void SdlAudio::wake() {
  const std::uint32_t type = eventType();
  if (type == 0) return;
  SDL_Event e{};
  e.type = type;
  // A full queue drops the wake-up only; the ends stay queued and the loop, busy with the
  // events that filled it, drains them on its next pass. Said once.
  if (SDL_PushEvent(&e) < 0) {
    static std::atomic<bool> said{false};
    if (!said.exchange(true))
      std::cerr << "lumivara: the event queue is full; sound ends wait for the next pass\n";
  }
}

void SdlAudio::callback(void* self, std::uint8_t* stream, int len) {
  static_cast<SdlAudio*>(self)->mix(reinterpret_cast<float*>(stream),
                                    len / static_cast<int>(sizeof(float) * kPlaybackChannels));
}

}  // namespace lv::sdl
