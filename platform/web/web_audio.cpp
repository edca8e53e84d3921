#include "platform/web/web_audio.h"

#include <SDL2/SDL.h>

#include <vector>

#include "platform/audio/decoder.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/web/browser.h"

namespace lv::web {

WebAudioOutput::WebAudioOutput(const ResourceFolder& resources, std::function<Millis()> now)
    : mixer_(resources, audio::Mixer::Drive::Manual, 16, std::move(now)) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want = sdl::SdlAudio::outputSpec(2048, &WebAudioOutput::callback, this);
  SDL_AudioSpec got{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
  setAudioRunning(false);
}

WebAudioOutput::~WebAudioOutput() {
  if (device_) SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void WebAudioOutput::callback(void* self, std::uint8_t* stream, int len) {
  auto& mixer = static_cast<WebAudioOutput*>(self)->mixer_;
  // No feeder thread in the page: the streams are decoded here, just before they are mixed.
  mixer.feed();
  mixer.mix(reinterpret_cast<float*>(stream),
            len / static_cast<int>(sizeof(float) * kPlaybackChannels));
}

bool WebAudioOutput::playing() const { return mixer_.sounding(); }

void WebAudioOutput::update(std::uint64_t nowMs) {
  bool wanted = playing();
  if (!device_) {
    mixer_.mixUntil(static_cast<Millis>(nowMs));
    return;
  }
  if (wanted == running_) return;
  running_ = wanted;
  SDL_PauseAudioDevice(device_, wanted ? 0 : 1);
  setAudioRunning(wanted);
}

}  // namespace lv::web
