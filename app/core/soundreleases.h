// Loaded sounds whose release waits for the end of their channel's fade-out. A fade cut short
// by a new sound on its channel never reports its end, so a sound still waiting on a channel
// is released when the next sound starts there.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/services.h"

namespace lv::app {

class SoundReleases {
 public:
  explicit SoundReleases(AudioDevice& audio)
      : audio_(audio), waiting_(std::make_shared<Waiting>()) {}

  // Fades the channel out and releases the sound once the fade has ended; at once when the
  // channel is silent already. A sound 0 is nothing to release.
  void fadeOutAndRelease(int channel, int ms, AudioDevice::Handle sound);
  // AudioDevice::play on a numbered channel, releasing first what waits for a fade there.
  int play(AudioDevice::Handle sound, int channel, int fadeInMs, int loops,
           std::function<void(int)> onEnd);

 private:
  using Waiting = std::map<int, std::vector<AudioDevice::Handle>>;  // by channel
  AudioDevice& audio_;
  std::shared_ptr<Waiting> waiting_;
};

}  // namespace lv::app
