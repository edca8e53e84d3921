// The page's audio output: the desktop mixer driven without threads. The browser's audio
// callback decodes the streams and mixes; while nothing plays the output is suspended, so an
// idle page costs nothing. Browsers start audio only after a gesture (the page resumes it on
// the first touch, see the page script).
#pragma once
#include <cstdint>
#include <functional>

#include "platform/audio/mixer.h"

namespace lv::web {

class WebAudioOutput {
 public:
  WebAudioOutput(const ResourceFolder& resources, std::function<Millis()> now);
  ~WebAudioOutput();
  WebAudioOutput(const WebAudioOutput&) = delete;
  WebAudioOutput& operator=(const WebAudioOutput&) = delete;

  audio::Mixer& mixer() { return mixer_; }
  // After each round of events: runs the output while a channel plays, suspends it after.
  // Without an output the mixer is driven by the clock, so sounds still end on time.
  void update(std::uint64_t nowMs);
  bool playing() const;

 private:
  static void callback(void* self, std::uint8_t* stream, int len);
  audio::Mixer mixer_;
  std::uint32_t device_ = 0;
  bool running_ = false;
};

}  // namespace lv::web
