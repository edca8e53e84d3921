// The page's audio device: the app's channels on the browser's own audio graph (the page's
// script web/audio.js holds the nodes). Short sounds are decoded once into audio buffers,
// music plays from a media element that streams it; fades are gain ramps, and a play
// scheduled ahead starts on the audio clock, so it sounds on time while the page's main
// thread sleeps or is busy. The end of a sound reaches the app through the main loop
// (takeCompletions), as every other callback does.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/services.h"
#include "platform/web/web_services.h"

namespace lv::web {

class WebAudio : public AudioDevice {
 public:
  WebAudio(const WebResources& resources, const Clock& clock, int channels = 16);
  ~WebAudio() override;
  WebAudio(const WebAudio&) = delete;
  WebAudio& operator=(const WebAudio&) = delete;

  int channelCount() const override { return channels_; }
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
  void keepOutputReady(bool ready) override;

  // While a session or an introduction runs: the output keeps running between sounds, and a
  // sound that cannot be loaded is said once over the canvas, in the words the app gave.
  void keepRunning(bool on);
  void setUnavailableText(const std::string& text) { unavailableText_ = text; }
  // On the main thread: the callbacks of the sounds that have stopped since the last call
  // (ends and fades), with the sounds they held released as the contract says.
  std::vector<std::function<void()>> takeCompletions();
  // Whether a sound plays or is due on any channel.
  bool busy() const;

 private:
  struct Sound {
    int users = 0;  // plays sounding or due
    bool released = false;
  };
  struct Play {
    int channel = 0;
    Handle sound = 0;
    std::function<void(int)> onEnd, onFaded, onSkipped;
  };
  // delayMs: scheduled that far ahead of now (negative: already due), or at once without it.
  int start(Handle sound, int channel, std::optional<double> delayMs, int fadeInMs, int loops,
            std::function<void(int)> onEnd, std::function<void(int)> onSkipped);
  void unuse(Handle sound);
  void unavailable();

  const WebResources& resources_;
  const Clock& clock_;  // playAt's instants are on it
  int channels_;
  std::vector<float> volumes_;
  std::map<Handle, Sound> sounds_;
  std::map<int, Play> plays_;  // by token
  Handle nextHandle_ = 1;
  int nextToken_ = 1;
  bool keep_ = false;
  bool ready_ = false;
  std::string unavailableText_;
};

}  // namespace lv::web
