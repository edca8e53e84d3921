// meditationstart: one meditation session. The start gong, intermediate gongs that cut the
// session into equal parts, two turning rings, optional looping music, the brightness slider,
// and at the end the end gong and the minutes added to the total. The gongs are handed to the
// audio device at the start, each at its instant, so they ring on time even while the process
// or page is not woken; the app's own timers credit the minutes and leave the screen. While it
// runs, the store keeps its record, so that a session whose process dies is credited later.
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/core/resources.h"
#include "app/core/settingsbox.h"
#include "app/core/translations.h"
#include "app/course/course.h"
#include "app/course/sessionframe.h"
#include "app/course/sessionrecord.h"

namespace lv::app {

namespace {

constexpr const char* kName = "meditationstart";
constexpr int kGongChannel = 1;   // intermediate gongs, each cutting off the one before
constexpr int kFrameChannel = 2;  // start and end gong
constexpr int kMusicChannel = 3;
constexpr float kFrameGongVolume = 0.5f;
constexpr int kMusicFadeInMs = 3000;
constexpr int kMusicFadeOutMs = 2000;
constexpr Millis kMusicShortestMs = 1000;
constexpr Point kRingCentre{kScreenWidth / 2, 330};

class Meditationstart : public Screen {
 public:
  explicit Meditationstart(AppContext& ctx)
      : Screen(ctx),
        dimmer_(ctx.state.meinGamma.value_or(kDefaultGamma)),
        frame_(ctx, view(), dimmer_) {}

  // However the screen goes (also at a quit, which tears the screens down without their
  // leaving moments), the gongs it handed to the device go with it.
  ~Meditationstart() override {
    cancelGongs();
    releaseSounds();
  }

  // The eyes are closed and the screen dimmed: a 3x phone draws the rings at 2x.
  float densityLimit() const override { return 2; }

  void create() override {
    ctx.services.system.setIdleTimerEnabled(false);
    ctx.services.system.sessionRunning(true);
    const AppState& st = ctx.state;
    // The lesson's steppers keep both in range; the clamps keep the gong interval above 1 ms.
    minutes_ = std::clamp(st.medDauer.value_or(5), 1, 120);
    gongs_ = std::clamp(st.gongAnzahl.value_or(1), 0, 120);
    music_ = st.spielMusik.value_or(0) == 1;
    musicFile_ = res::musicFile(decimalText(st.musik.value_or(StoreValue(1.0))),
                                ctx.services.system.systemInfo().platformName);
    frame_.addBackdrop();

    AudioDevice& audio = ctx.services.audio;
    audio.setVolume(kFrameChannel, kFrameGongVolume);
    // One decoded gong serves the start gong and every intermediate gong.
    gongSound_ = audio.load(res::gongFile(decimalText(st.gong.value_or(StoreValue(1.0)))), false);
    audio.play(gongSound_, kFrameChannel, 0, 0, {});
    say("ansage-start", {std::to_string(minutes_)});
  }

  void didShow() override {
    frame_.addPicture();
    session_ = beginSession(ctx, minutes_, gongs_);
    aliveTimer_ = every(kAliveIntervalMs, 0, [this](int) { keepAlive(ctx); });
    const Millis length = static_cast<Millis>(minutes_) * 60 * 1000;
    // The session runs from the end of its entry as planned, also where the frame that ends it
    // comes late: the gongs keep their spacing from the start gong.
    const Millis start = shownAt();
    Animator& anim = ctx.engine.animator();
    auto& big = addRing(res::bigRing, {160, 160});
    anim.rotate(big, 0, 360, start, length);
    // The rings say how far the session has come, in whole minutes and gongs rung.
    big.semantics.describe = [this, start] {
      const Millis done = std::clamp<Millis>(ctx.engine.now() - start, 0, minutes_ * 60000LL);
      return translateWith("ring-minuten", *ctx.state.language,
                           {std::to_string(done / 60000), std::to_string(minutes_)});
    };
    endTimer_ =
        after(std::max<Millis>(0, start + length - ctx.engine.now()), [this] { naturalEnd(); });
    AudioDevice& audio = ctx.services.audio;
    if (gongs_ > 0) {
      // Rounded to the nearest millisecond; never exactly half-way within the ranges.
      const Millis interval = std::llround(minutes_ * 60.0 * 1000.0 / (gongs_ + 1));
      auto& small = addRing(res::smallRing, {70, 70});
      anim.rotate(small, 0, 360.f * static_cast<float>(gongs_), start, interval * gongs_);
      small.semantics.describe = [this] {
        return translateWith("ring-gongs", *ctx.state.language,
                             {std::to_string(gongsRung_), std::to_string(gongs_)});
      };
      // Each cuts off the one before when the interval is shorter than the gong. One the device
      // could sound only too late is skipped, and a screen reader is told.
      for (int k = 1; k <= gongs_; ++k)
        scheduled_.push_back(audio.playAt(
            gongSound_, kGongChannel, start + k * interval, {}, guard([this, k](int) {
              say("ansage-gong-ausgelassen", {std::to_string(k), std::to_string(gongs_)});
            })));
      // The device rings the gongs; the app's timer only tells a screen reader of each.
      gongTimer_ = every(interval, gongs_, [this](int firing) {
        gongsRung_ = firing;
        say("ansage-gong", {std::to_string(gongsRung_), std::to_string(gongs_)});
      });
    }
    endSound_ = audio.load(res::endGong, false);
    endGong_ = audio.playAt(endSound_, kFrameChannel, start + length, {});
    // The device keeps each sound until its last scheduled play has rung or been cancelled.
    releaseSounds();
    frame_.addSlider();
    frame_.addCancel([this] { cancel(); });
    if (music_) {
      ctx.services.audio.setVolume(kMusicChannel, 1);
      startMusic();
    }
  }

  // Closing the app during a session credits it as the cancel button would.
  void quitting() override {
    if (running()) creditElapsed();
  }

  // The page hidden or being left: what has run so far is kept, in case nothing more runs.
  void suspending() override {
    if (running()) keepAlive(ctx);
  }

  // The lock screen's Stop ends the session as the cancel button does.
  bool mediaStop() override {
    if (!running()) return false;
    cancel();
    return true;
  }

  void destroy() override {
    cancelTimer(endTimer_);
    cancelGongs();
    ctx.services.system.setIdleTimerEnabled(true);
    ctx.services.system.sessionRunning(false);
    AudioDevice& audio = ctx.services.audio;
    if (audio.isPlaying(kMusicChannel)) audio.fadeOut(kMusicChannel, kMusicFadeOutMs);
    audio.release(musicSound_);
    musicSound_ = 0;
    // A gong still sounding rings on: the device lets its sound go when it has rung.
    releaseSounds();
    // The back key ends a session without crediting it; the record goes with this save.
    endSession(ctx);
    ctx.box.write(keys::gamma, StoreValue(dimmer_.gamma()));
    ctx.box.save();
  }

 private:
  ImageNode& addRing(const std::string& file, Size fallback) {
    auto& ring = view().make<ImageNode>(file, imageSizeOr(ctx.services.resources, file, fallback));
    ring.anchorX = ring.anchorY = 0.5f;
    // The rings are round: their edge, not their box's corner, shows a turn.
    ring.turnRadius = std::min(ring.w, ring.h) / 2;
    ring.x = kRingCentre.x;
    ring.y = kRingCentre.y;
    return dimmer_.add(ring, dim::controls);
  }

  bool current() const { return ctx.nav.current() == kName; }
  // Between the end of the fade-in and the session's crediting.
  bool running() const { return timerPending(endTimer_); }

  // What has not sounded yet never will; a gong that has begun rings on.
  void cancelGongs() {
    cancelTimer(gongTimer_);
    AudioDevice& audio = ctx.services.audio;
    for (AudioDevice::Scheduled id : scheduled_) audio.cancelScheduled(id);
    scheduled_.clear();
    audio.cancelScheduled(endGong_);
    endGong_ = 0;
  }

  void releaseSounds() {
    AudioDevice& audio = ctx.services.audio;
    audio.release(gongSound_);
    audio.release(endSound_);
    gongSound_ = endSound_ = 0;
  }

  void say(const char* key, const std::vector<std::string>& numbers) {
    ctx.engine.announce(translateWith(key, *ctx.state.language, numbers));
  }

  void startMusic() {
    AudioDevice& audio = ctx.services.audio;
    audio.release(musicSound_);
    musicSound_ = audio.load(musicFile_, true);
    // A piece that cannot be loaded plays nothing and reports no end: the session stays
    // silent. One that ends at once (no audio output, nothing decodable) is not started
    // again, so that it cannot spin.
    const Millis startedAt = ctx.engine.now();
    audio.play(musicSound_, kMusicChannel, kMusicFadeInMs, 0, guard([this, startedAt](int) {
                 if (current() && ctx.engine.now() - startedAt >= kMusicShortestMs) startMusic();
               }));
  }

  // The total, the journal's row and the end of the record are saved together, in one
  // transaction.
  void credit(int minutes, const char* ending) {
    cancelTimer(aliveTimer_);
    creditSession(ctx, session_, minutes, ending);
    say("ansage-ende", {std::to_string(minutes), std::to_string(ctx.box.gesamtMinuten())});
  }

  void creditElapsed() {
    cancelTimer(endTimer_);
    cancelGongs();
    credit(elapsedCredit(ctx.services.clock.wallSeconds() - session_.startUtc, minutes_), "cancel");
  }

  void cancel() {
    creditElapsed();
    ctx.box.write(keys::gamma, StoreValue(dimmer_.gamma()));
    ctx.box.save();
    ctx.nav.gotoScreen("menu", moves::cancelSession());
  }

  void naturalEnd() {
    if (!current()) return;
    // The end gong is due now: it rings (or has begun) on the device's clock, whatever the
    // order in which this timer and the device reach the instant.
    endGong_ = 0;
    credit(minutes_, "end");
    ctx.box.save();
    ctx.nav.gotoScreen("menu", Transition::none());
  }

  Dimmer dimmer_;
  SessionFrame frame_;
  int minutes_ = 5, gongs_ = 1, gongsRung_ = 0;
  bool music_ = false;
  std::string musicFile_;
  RunningSession session_;
  TimerQueue::Id endTimer_ = 0, gongTimer_ = 0;  // the gong timer only announces
  TimerQueue::Id aliveTimer_ = 0;
  std::vector<AudioDevice::Scheduled> scheduled_;  // the intermediate gongs
  AudioDevice::Scheduled endGong_ = 0;
  AudioDevice::Handle gongSound_ = 0, endSound_ = 0, musicSound_ = 0;
};

}  // namespace

std::unique_ptr<Scene> makeMeditationstart(AppContext& ctx) {
  return std::make_unique<Meditationstart>(ctx);
}

}  // namespace lv::app
