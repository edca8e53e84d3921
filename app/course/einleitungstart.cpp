// einleitungstart: the spoken introduction to the day's lesson, over music, before the
// session. Music from entry, the recording after five seconds, and four seconds after the
// recording the hand-over to the session.
#include "app/core/resources.h"
#include "app/core/settingsbox.h"
#include "app/core/translations.h"
#include "app/course/course.h"
#include "app/course/sessionframe.h"

namespace lv::app {

namespace {

constexpr int kVoiceChannel = 5;
constexpr int kMusicChannel = 6;
constexpr int kMusicFadeInMs = 3000;
constexpr int kFadeOutMs = 2000;
constexpr Millis kVoiceDelay = 5000;
constexpr Millis kHandOverDelay = 4000;

class Einleitungstart : public Screen {
 public:
  explicit Einleitungstart(AppContext& ctx)
      : Screen(ctx),
        dimmer_(ctx.state.meinGamma.value_or(kDefaultGamma)),
        frame_(ctx, view(), dimmer_) {}

  // The whole screen and its timeline start before the entry transition.
  void create() override {
    ctx.services.system.setIdleTimerEnabled(false);
    ctx.services.system.sessionRunning(true);
    shown_ = true;
    frame_.addBackdrop();
    frame_.addPicture();

    const AppState& st = ctx.state;
    AudioDevice& audio = ctx.services.audio;
    audio.setVolume(kVoiceChannel, 1);
    audio.setVolume(kMusicChannel, 1);
    // Played once whatever spielMusik holds; that switch governs the session's music only.
    musicSound_ = audio.load(res::musicFile(decimalText(st.musik.value_or(StoreValue(1.0))),
                                            ctx.services.system.systemInfo().platformName),
                             true);
    audio.play(musicSound_, kMusicChannel, kMusicFadeInMs, 0, {});
    voiceTimer_ = after(kVoiceDelay, [this] { startVoice(); });
    ctx.engine.announce(translate("ansage-einleitung", *ctx.state.language));

    frame_.addCancel([this] { cancel(); });
    frame_.addSlider();
  }

  // Nothing may start or hand over once the screen has begun to leave (a cancel's fade).
  void willHide() override { shown_ = false; }

  void destroy() override {
    shown_ = false;
    cancelTimer(voiceTimer_);
    cancelTimer(handOverTimer_);
    // The session disables the idle timer itself and runs on; every other way out lets the
    // device sleep.
    if (!handedOver_) {
      ctx.services.system.setIdleTimerEnabled(true);
      ctx.services.system.sessionRunning(false);
    }
    ctx.box.write(keys::gamma, StoreValue(dimmer_.gamma()));
    ctx.box.save();
    // Both fade out; the device lets each sound go when its fade has ended.
    AudioDevice& audio = ctx.services.audio;
    for (int channel : {kVoiceChannel, kMusicChannel})
      if (audio.isPlaying(channel)) audio.fadeOut(channel, kFadeOutMs);
    audio.release(voiceSound_);
    audio.release(musicSound_);
  }

 private:
  int day() const {
    const AppState& st = ctx.state;
    return st.kommtVonArchiv.value_or(0) == 1 ? st.mediArchivTag.value_or(1)
                                              : st.mediTag.value_or(1);
  }

  void startVoice() {
    if (!shown_) return;
    AudioDevice& audio = ctx.services.audio;
    voiceSound_ = audio.load(res::introFile(day()), true);
    // Tomorrow's recording is wanted at hand too, also without a connection.
    const std::string next = res::introFile(day() + 1);
    if (fileExists(ctx.services.resources, next)) ctx.services.system.keepAvailable({next});
    int channel =
        audio.play(voiceSound_, kVoiceChannel, 0, 0, guard([this](int) { recordingEnded(); }));
    // A recording that is missing or cannot be decoded counts as one that ended at once,
    // so the user is not left waiting.
    if (channel < 0) recordingEnded();
  }

  void recordingEnded() {
    if (!shown_) return;
    handOverTimer_ = after(kHandOverDelay, [this] { handOver(); });
  }

  void handOver() {
    if (!shown_) return;
    handedOver_ = true;
    ctx.engine.announce(translate("ansage-übergabe", *ctx.state.language));
    ctx.nav.gotoScreen("meditationstart", moves::introToSession());
  }

  void cancel() {
    ctx.box.write(keys::gamma, StoreValue(dimmer_.gamma()));
    ctx.box.save();
    ctx.nav.gotoScreen("menu", moves::cancelSession());
  }

  Dimmer dimmer_;
  SessionFrame frame_;
  bool shown_ = false, handedOver_ = false;
  TimerQueue::Id voiceTimer_ = 0, handOverTimer_ = 0;
  AudioDevice::Handle musicSound_ = 0, voiceSound_ = 0;
};

}  // namespace

std::unique_ptr<Scene> makeEinleitungstart(AppContext& ctx) {
  return std::make_unique<Einleitungstart>(ctx);
}

}  // namespace lv::app
