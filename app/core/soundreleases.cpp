/*
 * Keeps a list per channel of the sounds that are fading out. Whichever comes first, the end of
 * the fade or the next play on that channel, takes a sound off the list and releases it.
 */
#include "app/core/soundreleases.h"

#include <algorithm>

namespace lv::app {

void SoundReleases::fadeOutAndRelease(int channel, int ms, AudioDevice::Handle sound) {
  // Without a sound the channel is not faded either.
  if (sound == 0) return;
  if (!audio_.isPlaying(channel)) {
    audio_.release(sound);
    return;
  }
  (*waiting_)[channel].push_back(sound);
  // The device outlives the app; once the app is gone (the process ends) nothing is done.
  audio_.fadeOut(
      channel, ms,
      [audio = &audio_, waiting = std::weak_ptr<Waiting>(waiting_), channel, sound](int) {
        auto w = waiting.lock();
        // The lock fails once the SoundReleases object, which owns the list, is gone.
        if (!w) return;
        auto& list = (*w)[channel];
        auto it = std::find(list.begin(), list.end(), sound);
        if (it == list.end()) return;  // released already
        // Taken off the list before the release, so that a later play does not release the handle
        // again.
        list.erase(it);
        audio->release(sound);
      });
}

int SoundReleases::play(AudioDevice::Handle sound, int channel, int fadeInMs, int loops,
                        std::function<void(int)> onEnd) {
  if (auto it = waiting_->find(channel); it != waiting_->end()) {
    for (AudioDevice::Handle h : it->second) audio_.release(h);
    waiting_->erase(it);
  }
  return audio_.play(sound, channel, fadeInMs, loops, std::move(onEnd));
}

}  // namespace lv::app
