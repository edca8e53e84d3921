// The mixer, driven by hand for exact samples: levels, loops, fades, stops without clicks,
// rates, threads, releases and plays scheduled at an instant.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/decoder.h"
#include "platform/audio/mixer.h"
#include "platform/audio/mixing_thread.h"
#include "platform/common/resource_dir.h"
#include "tests/support/ogg_writer.h"
#include "tests/support/release_cases.h"

namespace {

using Audio = lv::audio::Mixer;
constexpr int kBlock = 1000;  // frames per mix call

lv::ResourceDir resources() { return lv::ResourceDir(LUMIVARA_RESOURCE_DIR); }

const std::vector<float>& decoded(const std::string& file) {
  static std::map<std::string, std::vector<float>> cache;
  auto& pcm = cache[file];
  if (pcm.empty()) pcm = lv::decodeAll(std::string(LUMIVARA_RESOURCE_DIR) + "/" + file).value();
  return pcm;
}

// A short sound as the mixer holds it: in 16 bits.
std::vector<float> as16(const std::vector<float>& pcm) {
  std::vector<float> out;
  for (float v : pcm) out.push_back(lv::fromS16(lv::toS16(v)));
  return out;
}

std::size_t framesOf(const std::string& file) { return decoded(file).size() / 2; }

// Mixes blocks, feeding the streams in between as the feeder thread would.
std::vector<float> mixFrames(Audio& audio, std::size_t frames) {
  std::vector<float> out(frames * 2);
  for (std::size_t at = 0; at < frames; at += kBlock) {
    audio.feed();
    audio.mix(out.data() + at * 2, static_cast<int>(std::min<std::size_t>(kBlock, frames - at)));
  }
  return out;
}

// Writes interleaved samples as an Ogg Vorbis file at a high quality, so the test makes its own
// files at any rate and channel count.
bool writeOgg(const std::string& path, int rate, int channels, const std::vector<float>& pcm) {
  const std::size_t frames = pcm.size() / static_cast<std::size_t>(channels);
  std::size_t at = 0;
  return lvtest::writeOggVorbis(path, rate, channels, 0.9f, [&](float* const* planes, int most) {
    const int n =
        static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(most), frames - at));
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c)
        planes[c][i] = pcm[(at + static_cast<std::size_t>(i)) * channels + c];
    at += static_cast<std::size_t>(n);
    return n;
  });
}

// A folder of its own under the system's temporary folder, removed with its files.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumivara-audio-XXXXXX");
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Amplitude of one frequency in one channel of interleaved stereo, over frames [from, to).
double amplitudeAt(const std::vector<float>& stereo, int side, double hz, std::size_t from,
                   std::size_t to) {
  double s = 0, c = 0;
  for (std::size_t i = from; i < to; ++i) {
    double phase = 2 * std::numbers::pi * hz * static_cast<double>(i) / lv::kPlaybackRate;
    s += stereo[2 * i + side] * std::sin(phase);
    c += stereo[2 * i + side] * std::cos(phase);
  }
  return 2 * std::hypot(s, c) / static_cast<double>(to - from);
}

double rms(const std::vector<float>& stereo, int side, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += stereo[2 * i + side] * stereo[2 * i + side];
  return std::sqrt(sum / static_cast<double>(to - from));
}

class Mixer : public ::testing::Test {
 protected:
  // Plays until the channel falls silent; returns the frames mixed by then (in blocks).
  std::size_t playToSilence(int channel, std::size_t limit) {
    std::size_t frames = 0;
    std::vector<float> block(kBlock * 2);
    while (audio.isPlaying(channel) && frames < limit) {
      audio.feed();
      audio.mix(block.data(), kBlock);
      frames += kBlock;
    }
    return frames;
  }
  std::vector<int> ends;
  std::function<void(int)> record() {
    return [this](int c) { ends.push_back(c); };
  }
  void deliver() {
    for (auto& done : audio.takeCompletions()) done();
  }

  lv::ResourceDir res = resources();
  Audio audio{res, Audio::Drive::Manual};
};

TEST_F(Mixer, SoundPlaysItsLengthTimesItsLoopsThenCallsBackOnce) {
  const std::size_t length = framesOf("gong1.mp3");
  struct Case {
    bool stream;
    int loops;
    std::size_t plays;
  } cases[] = {{false, 0, 1}, {false, 1, 2}, {true, 0, 1}, {true, 2, 3}};
  for (const Case& c : cases) {
    ends.clear();
    auto h = audio.load("gong1.mp3", c.stream);
    ASSERT_EQ(audio.play(h, 3, 0, c.loops, record()), 3);
    std::size_t mixed = playToSilence(3, length * 4);
    std::size_t expected = (length * c.plays + kBlock - 1) / kBlock * kBlock;
    EXPECT_EQ(mixed, expected) << "stream " << c.stream << " loops " << c.loops;
    EXPECT_TRUE(ends.empty()) << "callbacks wait for the main thread";
    deliver();
    EXPECT_EQ(ends, std::vector<int>{3}) << "stream " << c.stream << " loops " << c.loops;
    audio.release(h);
  }
}

TEST_F(Mixer, TwoStreamsMixAtTheirOwnVolumes) {
  // The next piece starts while the previous one still plays; both are streams.
  auto a = audio.load("gong1.mp3", true);
  auto b = audio.load("endgong.mp3", true);
  audio.setVolume(1, 0.5f);
  audio.setVolume(2, 0.25f);
  audio.play(a, 1, 0, 0, nullptr);
  std::vector<float> first = mixFrames(audio, 44100);
  audio.play(b, 2, 0, 0, nullptr);
  std::vector<float> both = mixFrames(audio, 44100);
  EXPECT_TRUE(audio.isPlaying(1) && audio.isPlaying(2));

  const auto& pa = decoded("gong1.mp3");
  const auto& pb = decoded("endgong.mp3");
  double worst = 0;
  for (std::size_t i = 0; i < first.size(); ++i)
    worst = std::max(worst, std::fabs(first[i] - 0.5 * pa[i]));
  for (std::size_t i = 0; i < both.size(); ++i) {
    double want = std::clamp(0.5 * pa[first.size() + i] + 0.25 * pb[i], -1.0, 1.0);
    worst = std::max(worst, std::fabs(both[i] - want));
  }
  EXPECT_LT(worst, 1e-5);
}

TEST_F(Mixer, FadeInRampsFromSilence) {
  auto h = audio.load("gong1.mp3", false);
  audio.play(h, 1, 1000, 0, nullptr);  // 22050 frames
  std::vector<float> out = mixFrames(audio, 30000);
  const auto pcm = as16(decoded("gong1.mp3"));
  for (std::size_t frame : {2000u, 11025u, 20000u, 25000u}) {
    std::size_t i = frame * 2;
    if (std::fabs(pcm[i]) < 1e-3) continue;
    double gain = std::min(1.0, static_cast<double>(frame) / 22050);
    EXPECT_NEAR(out[i] / pcm[i], gain, 2e-3) << "frame " << frame;
  }
}

TEST_F(Mixer, StopAndFadeOutEndWithoutCallback) {
  auto h = audio.load("gong1.mp3", false);
  audio.play(h, 1, 0, -1, record());
  mixFrames(audio, 5000);
  audio.stop(1);
  EXPECT_FALSE(audio.isPlaying(1));
  std::vector<float> after = mixFrames(audio, 2000);
  // Silent once the stopped sound's few milliseconds of ramp are over.
  EXPECT_TRUE(std::all_of(after.begin() + 2 * 200, after.end(), [](float v) { return v == 0; }));

  audio.play(h, 2, 0, -1, record());
  audio.fadeOut(2, 200);  // 4410 frames
  mixFrames(audio, 4000);
  EXPECT_TRUE(audio.isPlaying(2));
  mixFrames(audio, 1000);
  EXPECT_FALSE(audio.isPlaying(2));
  deliver();
  EXPECT_TRUE(ends.empty());
  // The faded channel is free again.
  EXPECT_EQ(audio.play(h, Audio::anyChannel, 0, 0, nullptr), 1);
}

// A stopped sound, and one replaced by the next on its channel, ramps down over a few
// milliseconds instead of being cut: no sample-to-sample step in the recording is larger than
// the tones' own (a cut tone at its peak steps by its whole level).
TEST(MixerStop, AStoppedOrReplacedSoundRampsDownWithoutAClick) {
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  // 441 Hz: a period of exactly 50 frames, so frame 1012 is next to a peak.
  std::vector<float> tone;
  for (int i = 0; i < 2 * lv::kPlaybackRate; ++i)
    tone.push_back(0.8f * static_cast<float>(std::sin(2 * std::numbers::pi * i / 50)));
  ASSERT_TRUE(writeOgg(folder.path() + "/tone.ogg", lv::kPlaybackRate, 1, tone));
  const std::vector<float> pcm = lv::decodeAll(folder.path() + "/tone.ogg").value();
  double ownStep = 0;
  for (std::size_t i = 2; i < pcm.size(); i += 2)
    ownStep = std::max(ownStep, static_cast<double>(std::fabs(pcm[i] - pcm[i - 2])));

  enum class Action { Stop, StopAll, Replace };
  struct Case {
    bool stream;
    Action action;
  } cases[] = {{false, Action::Stop},
               {true, Action::Stop},
               {false, Action::StopAll},
               {false, Action::Replace},
               {true, Action::Replace}};
  lv::ResourceDir res(folder.path());
  for (const Case& c : cases) {
    Audio audio(res, Audio::Drive::Manual);
    auto h = audio.load("tone.ogg", c.stream);
    ASSERT_EQ(audio.play(h, 2, 0, 0, nullptr), 2);
    constexpr std::size_t at = 1012;
    std::vector<float> out = mixFrames(audio, at);
    ASSERT_GT(std::fabs(out[2 * at - 2]), 0.75) << "stopped next to a peak";
    if (c.action == Action::Stop) audio.stop(2);
    if (c.action == Action::StopAll) audio.stop(Audio::allChannels);
    if (c.action == Action::Replace) audio.play(h, 2, 0, 0, nullptr);
    std::vector<float> after = mixFrames(audio, 2000);
    out.insert(out.end(), after.begin(), after.end());

    const std::string what = std::string(c.stream ? "stream " : "sound ") +
                             (c.action == Action::Stop      ? "stopped"
                              : c.action == Action::StopAll ? "stopped with all"
                                                            : "replaced");
    double worst = 0;
    for (std::size_t i = 2; i < out.size(); ++i)
      worst = std::max(worst, static_cast<double>(std::fabs(out[i] - out[i - 2])));
    // While the old sound ramps under the new one, both tones' steps add up.
    const double sounds = c.action == Action::Replace ? 2 : 1;
    EXPECT_LT(worst, ownStep * sounds * 1.1) << what;
    // 10 ms on, only the new sound is heard, or nothing.
    double rest = 0;
    for (std::size_t i = at + 220; i < at + 2000; ++i) {
      double want = c.action != Action::Replace ? 0.0
                    : c.stream                  ? pcm[2 * (i - at)]
                                                : lv::fromS16(lv::toS16(pcm[2 * (i - at)]));
      rest = std::max(rest, std::fabs(out[2 * i] - want));
    }
    EXPECT_LT(rest, 1e-5) << what;
  }
}

TEST_F(Mixer, EndedSoundStillCallsBackWhenItsChannelIsReusedFirst) {
  auto h = audio.load("gong1.mp3", false);
  audio.play(h, 1, 0, 0, record());
  playToSilence(1, framesOf("gong1.mp3") * 2);
  // The notice is queued; the app plays the next sound on the channel before it is handled.
  audio.play(h, 1, 0, 0, record());
  deliver();
  EXPECT_EQ(ends, std::vector<int>{1});
  EXPECT_TRUE(audio.isPlaying(1));
}

// While the mixer wakes the main thread, the main thread can still ask about the channels: the
// lock that guards them is not held across wake() (the desktop's pushes an SDL event, whose
// watchers run right inside it).
class ProbingMixer : public Audio {
 public:
  using Audio::Audio;
  std::vector<std::future<bool>> asks;
  int blocked = 0;

 protected:
  void wake() override {
    // Asked from another thread, so a lock held here shows as a wait, not a deadlock.
    asks.push_back(std::async(std::launch::async, [this] { return isPlaying(1); }));
    if (asks.back().wait_for(std::chrono::seconds(1)) != std::future_status::ready) ++blocked;
  }
};

TEST(MixerWake, TheMainThreadIsWokenWithTheChannelsUnlockedOncePerNewEnd) {
  lv::ResourceDir res = resources();
  ProbingMixer audio(res);
  auto h = audio.load("gong1.mp3", false);
  std::vector<int> ends;
  audio.play(h, 1, 0, 0, [&](int c) { ends.push_back(c); });
  audio.play(h, 2, 0, 0, nullptr);
  audio.fadeOut(2, 10);
  std::vector<float> block(kBlock * 2);
  while (audio.isPlaying(1)) {
    audio.mix(block.data(), kBlock);
  }
  for (auto& ask : audio.asks) ask.wait();
  EXPECT_EQ(audio.asks.size(), 2u) << "one wake-up for the fade, one for the end";
  EXPECT_EQ(audio.blocked, 0);
  for (auto& done : audio.takeCompletions()) done();
  EXPECT_EQ(ends, std::vector<int>{1});
}

TEST(MixerRates, FilesAtOtherRatesKeepPitchAndLevelAndNothingFoldsBack) {
  // One second of a tone, the right side at half the left's level; a mono file has one side.
  // A three-channel file (Vorbis order: left, centre, right) has the tone at full level in the
  // centre too, which the two sides leave out.
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  struct Tone {
    int rate, channels;
    double hz;
  } tones[] = {{44100, 1, 1000},
               {44100, 2, 1000},
               {48000, 1, 1000},
               {48000, 2, 1000},
               {44100, 1, 15000},
               {44100, 2, 15000},
               {48000, 1, 15000},
               {48000, 2, 15000},
               {44100, 3, 1000},
               // Below the playback rate too: played as it is, it would last half as long an
               // octave up.
               {11025, 1, 1000},
               {11025, 2, 1000}};
  lv::ResourceDir res(folder.path());
  Audio audio(res, Audio::Drive::Manual);
  for (const Tone& t : tones) {
    const std::string name = "tone-" + std::to_string(t.rate) + "-" + std::to_string(t.channels) +
                             "-" + std::to_string(static_cast<int>(t.hz)) + ".ogg";
    std::vector<float> pcm;
    for (int i = 0; i < t.rate; ++i) {
      float v = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * t.hz * i / t.rate));
      pcm.push_back(v);
      if (t.channels == 2) pcm.push_back(v / 2);
      if (t.channels == 3) pcm.insert(pcm.end(), {v, v / 2});
    }
    ASSERT_TRUE(writeOgg(folder.path() + "/" + name, t.rate, t.channels, pcm)) << name;
    // The second lasts a second at the playback rate too, and is held in about that room.
    auto whole = lv::decodeAll(folder.path() + "/" + name);
    ASSERT_TRUE(whole) << name;
    EXPECT_NEAR(static_cast<double>(whole->size() / 2), lv::kPlaybackRate, 32) << name;
    EXPECT_LE(whole->capacity() - whole->size(), 2u * 64) << name;
    for (bool stream : {false, true}) {
      auto h = audio.load(name, stream);
      ASSERT_NE(h, 0) << name;
      ASSERT_EQ(audio.play(h, 1, 0, 0, nullptr), 1);
      std::vector<float> out = mixFrames(audio, lv::kPlaybackRate);
      audio.stop(1);
      audio.release(h);
      // The middle of the second, away from the file's edges.
      const std::size_t from = 2000, to = 20000;
      const double left = 0.5, right = t.channels == 1 ? 0.5 : 0.25;
      const std::string what = name + (stream ? " streamed" : " decoded");
      if (t.hz < lv::kPlaybackRate / 2) {
        EXPECT_NEAR(amplitudeAt(out, 0, t.hz, from, to), left, 0.02) << what;
        EXPECT_NEAR(amplitudeAt(out, 1, t.hz, from, to), right, 0.02) << what;
      } else {
        // Above half the playback rate the tone cannot be kept: it must vanish, not turn into
        // its mirror image below.
        const double mirror = lv::kPlaybackRate - t.hz;
        EXPECT_LT(amplitudeAt(out, 0, mirror, from, to), 0.005) << what;
        EXPECT_LT(rms(out, 0, from, to), 0.01) << what;
        EXPECT_LT(rms(out, 1, from, to), 0.01) << what;
      }
    }
  }
}

// A looping stream at another rate goes round in one conversion: it lasts its length times
// its plays, and the loop point of a tone of whole periods shows no step.
TEST(MixerRates, AResampledStreamLoopsWithoutASeam) {
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  std::vector<float> tone;
  for (int i = 0; i < 48000; ++i)
    tone.push_back(0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 1000 * i / 48000)));
  ASSERT_TRUE(writeOgg(folder.path() + "/tone.ogg", 48000, 1, tone));
  lv::ResourceDir res(folder.path());
  Audio audio(res, Audio::Drive::Manual);
  auto h = audio.load("tone.ogg", true);
  ASSERT_EQ(audio.play(h, 1, 0, 2, nullptr), 1);
  std::vector<float> out;
  std::vector<float> block(2 * 100);
  while (audio.isPlaying(1) && out.size() < 2u * 5 * lv::kPlaybackRate) {
    audio.feed();
    audio.mix(block.data(), 100);
    out.insert(out.end(), block.begin(), block.end());
  }
  EXPECT_NEAR(static_cast<double>(out.size() / 2), 3.0 * lv::kPlaybackRate, 100 + 32);
  // A 1 kHz tone at 0.5 steps by at most 0.14 from one frame to the next at 22050 Hz.
  double worst = 0;
  for (std::size_t i = 2 * 100; i + 2 * 300 < out.size(); i += 2)
    worst = std::max(worst, static_cast<double>(std::fabs(out[i] - out[i - 2])));
  EXPECT_LT(worst, 0.16);
}

// The device's thread mixes while the main thread plays, schedules, replaces, stops and releases
// sounds: nothing the mixer is reading may be freed under it (the sanitizer runs show it if it
// is, and ThreadSanitizer any access left unguarded).
TEST(MixerThreads, SoundsLetGoDuringAMixStayUntilItIsOver) {
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  std::vector<float> tone;
  for (int i = 0; i < lv::kPlaybackRate / 10; ++i)
    tone.push_back(0.5f * static_cast<float>(std::sin(i * 0.1)));
  ASSERT_TRUE(writeOgg(folder.path() + "/tone.ogg", lv::kPlaybackRate, 1, tone));
  lv::ResourceDir res(folder.path());
  Audio audio(res, Audio::Drive::Manual, 4);
  std::atomic<bool> done{false};
  // Long blocks keep the mixer busy nearly all the time, so the two threads overlap.
  std::thread device([&] {
    std::vector<float> out(2 * 32768);
    while (!done) {
      audio.feed();
      audio.mix(out.data(), 32768);
    }
  });
  for (int rounds = 0; rounds < 60; ++rounds) {
    auto sound = audio.load("tone.ogg", false);
    auto music = audio.load("tone.ogg", true);
    audio.play(sound, 1 + rounds % 2, 0, -1, [](int) {});
    audio.play(music, 3, 0, -1, [](int) {});
    audio.play(sound, 4, 0, 0, [](int) {});
    // Scheduled plays begin on the mixing thread, a few milliseconds on; every other one is
    // cancelled, before or after it has begun.
    const auto soon = static_cast<lv::Millis>(audio.framesMixed() * 1000 / lv::kPlaybackRate);
    const auto id = audio.playAt(rounds % 2 ? music : sound, 2, soon + rounds % 4, [](int) {});
    if (rounds % 2) audio.cancelScheduled(id);
    audio.release(sound);
    audio.release(music);
    audio.setVolume(Audio::allChannels, 0.5f);
    audio.fadeOut(3, 5, [](int) {});
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    if (rounds % 3 == 0) audio.stop(Audio::allChannels);
    for (auto& call : audio.takeCompletions()) call();
  }
  done = true;
  device.join();
}

// An output device with a thread of its own that pulls blocks at the playback rate, as SDL's
// does, and stands still for a while when asked (a stalled device), so that the mixer maps its
// schedule again.
class ThreadedOutput : public Audio {
 public:
  static constexpr int kFrames = 256;  // about 12 ms
  ThreadedOutput(const lv::ResourceDir& res, std::function<lv::Millis()> now)
      : Audio(res, Audio::Drive::Device, 6, std::move(now)) {}
  ~ThreadedOutput() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    resumed_.notify_all();
    if (device_.joinable()) device_.join();
  }
  std::atomic<int> stallMs{0};
  std::atomic<int> blocks{0}, wakes{0};

 protected:
  bool openOutput() override {
    device_ = std::thread([this] { run(); });
    return true;
  }
  void resumeOutput() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      running_ = true;
    }
    resumed_.notify_all();
  }
  void pauseOutput() override {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
  }
  void wake() override { ++wakes; }

 private:
  void run() {
    using namespace std::chrono;
    std::vector<float> out(2 * kFrames);
    const auto period = duration_cast<steady_clock::duration>(
        duration<double>(static_cast<double>(kFrames) / lv::kPlaybackRate));
    auto next = steady_clock::now();
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
      if (!running_) {
        resumed_.wait(lock);
        next = steady_clock::now();
        continue;
      }
      lock.unlock();
      if (const int ms = stallMs.exchange(0)) {
        std::this_thread::sleep_for(milliseconds(ms));
        next = steady_clock::now();
      }
      mix(out.data(), kFrames);
      ++blocks;
      next += period;
      std::this_thread::sleep_until(next);
      lock.lock();
    }
  }
  std::mutex mutex_;
  std::condition_variable resumed_;
  bool running_ = false, quit_ = false;
  std::thread device_;
};

// Three threads as on the desktop: the main thread plays, schedules (ahead, late, too late),
// cancels, fades, stops and releases; the feeder decodes the streams; the device's thread
// mixes, and now and then stalls. Run under ThreadSanitizer too. Every callback comes on the
// main thread, every skip is told, nothing is allocated or freed on the mixing thread, and in
// the end every sound has gone.
TEST(MixerThreads, MainFeederAndDeviceThreadsPlayScheduleCancelAndReleaseTogether) {
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  std::vector<float> tone, piece;
  for (int i = 0; i < lv::kPlaybackRate / 10; ++i)
    tone.push_back(0.5f * static_cast<float>(std::sin(i * 0.1)));
  // A second at another rate, in stereo: the feeder converts it.
  for (int i = 0; i < 44100; ++i)
    piece.insert(piece.end(), 2, 0.3f * static_cast<float>(std::sin(i * 0.05)));
  ASSERT_TRUE(writeOgg(folder.path() + "/tone.ogg", lv::kPlaybackRate, 1, tone));
  ASSERT_TRUE(writeOgg(folder.path() + "/piece.ogg", 44100, 2, piece));
  lv::ResourceDir res(folder.path());
  const auto began = std::chrono::steady_clock::now();
  auto now = [began] {
    return static_cast<lv::Millis>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - began)
                                       .count());
  };
  const auto mixingAllocations = lv::audio::allocationsWhileMixing().load();
  const auto mainThread = std::this_thread::get_id();
  int tooLate = 0, tooLateSkips = 0, offThread = 0;
  auto onMain = [&] { offThread += std::this_thread::get_id() != mainThread; };
  auto ended = [&](int) { onMain(); };
  // Plays late by less than the tolerance may be skipped too: the next round's, later still on
  // the same channel, would cut them at once.
  auto skipped = [&](int) { onMain(); };
  {
    ThreadedOutput audio(res, now);
    std::vector<lv::AudioDevice::Scheduled> ahead;
    // 1.2 s of rounds, and on a loaded machine on until the device's thread has mixed enough
    // blocks to have met every kind of round.
    for (int round = 0; now() < 1200 || (audio.blocks.load() <= 50 && now() < 20000); ++round) {
      const auto sound = audio.load("tone.ogg", false);
      const auto music = audio.load("piece.ogg", true);
      const auto decoded = audio.load("piece.ogg", false);
      audio.play(sound, 1 + round % 2, 0, round % 3 == 0 ? -1 : 0, ended);
      audio.play(music, 3, 30, -1, ended);
      audio.play(decoded, lv::AudioDevice::anyChannel, 0, 0, ended);
      ahead.push_back(audio.playAt(sound, 4, now() + round % 5 * 20, ended, skipped));
      const auto streamed = audio.playAt(music, 5, now() + 40, ended, skipped);
      if (round % 2) audio.cancelScheduled(streamed);
      audio.playAt(sound, 6, now() - 1000, ended, skipped);  // late: at once
      audio.playAt(decoded, 6, now() - 2500, ended, [&](int) { onMain(), ++tooLateSkips; });
      ++tooLate;
      if (round % 7 == 3) audio.stallMs = 150;
      if (round % 50 == 25) {
        // Many plays begin while the main thread is away (a long task): the mixing thread's
        // lists must have room for all they let go of.
        for (int k = 0; k < 60; ++k) audio.playAt(sound, 1 + k % 6, now() + k, ended, skipped);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
      }
      audio.release(sound);
      audio.release(music);
      audio.release(decoded);
      audio.setVolume(lv::AudioDevice::allChannels, 0.5f);
      audio.fadeOut(3, 20, ended);
      if (round % 4 == 0) audio.stop(lv::AudioDevice::allChannels);
      if (round % 3 == 0) audio.cancelScheduled(ahead.back());
      for (auto& call : audio.takeCompletions()) call();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One sound left to play to its end, then everything else stopped and cancelled.
    const auto last = audio.load("tone.ogg", false);
    audio.stop(lv::AudioDevice::allChannels);
    for (auto id : ahead) audio.cancelScheduled(id);
    int lastEnded = 0;
    audio.play(last, 1, 0, 0, [&](int) { onMain(), ++lastEnded; });
    audio.release(last);
    for (const auto until = now() + 5000; now() < until;) {
      for (auto& call : audio.takeCompletions()) call();
      if (audio.soundsAlive() == 0 && !audio.sounding()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(audio.soundsAlive(), 0);
    EXPECT_FALSE(audio.sounding());
    EXPECT_EQ(lastEnded, 1) << "the last sound's end";
    EXPECT_GT(audio.blocks.load(), 50);
    EXPECT_GT(audio.wakes.load(), 0);
  }
  EXPECT_EQ(tooLateSkips, tooLate) << "every play scheduled too late is skipped and told";
  EXPECT_EQ(offThread, 0) << "callbacks come on the main thread";
  EXPECT_EQ(lv::audio::allocationsWhileMixing().load(), mixingAllocations);
}

TEST(MixerChannels, AnyChannelTakesTheFirstFreeOne) {
  lv::ResourceDir res = resources();
  Audio audio(res, Audio::Drive::Manual, 2);
  auto h = audio.load("gong1.mp3", false);
  EXPECT_EQ(audio.play(h, Audio::anyChannel, 0, 0, nullptr), 1);
  EXPECT_EQ(audio.play(h, Audio::anyChannel, 0, 0, nullptr), 2);
  EXPECT_EQ(audio.play(h, Audio::anyChannel, 0, 0, nullptr), -1);
  audio.stop(1);
  EXPECT_EQ(audio.play(h, Audio::anyChannel, 0, 0, nullptr), 1);
  EXPECT_EQ(audio.play(h, 3, 0, 0, nullptr), -1);
  EXPECT_EQ(audio.play(12345, 1, 0, 0, nullptr), -1);
}

TEST_F(Mixer, ASoundThatEndsByItselfFreesItsChannelForAnyFreeOne) {
  // As the gong choice's previews do: each on any free channel, left to ring out.
  auto h = audio.load("gong1.mp3", false);
  const int channels = audio.channelCount();
  for (int round = 0; round < 2; ++round) {
    std::vector<int> used;
    for (int i = 0; i < channels; ++i) used.push_back(audio.play(h, Audio::anyChannel, 0, 0, {}));
    EXPECT_EQ(std::count(used.begin(), used.end(), -1), 0) << "round " << round;
    for (int c = 1; c <= channels; ++c) playToSilence(c, 48 * lv::kPlaybackRate);
    deliver();
  }
  EXPECT_EQ(audio.play(h, Audio::anyChannel, 0, 0, {}), 1);
  audio.stop(1);
  audio.release(h);
}

// A short sound takes the room of what decodes and no more: no vector grown by doubling
// because its length in whole milliseconds fell a few frames short (the end gong's did).
TEST(MixerLoad, ADecodedSoundIsHeldInTheRoomItNeeds) {
  for (const char* file : {"endgong.mp3", "gong1.mp3"}) {
    const std::string path = std::string(LUMIVARA_RESOURCE_DIR) + "/" + file;
    const auto frames = lv::Decoder::open(path)->sourceFrames();
    ASSERT_TRUE(frames) << file;
    const auto pcm = lv::decodeAll16(path).value();
    EXPECT_EQ(pcm.size(), *frames * 2) << file;
    EXPECT_EQ(pcm.capacity(), pcm.size()) << file;
    EXPECT_EQ(lv::decodeAll(path)->capacity(), pcm.size()) << file;
  }
}

TEST(MixerLoad, AFileThatCannotBeReadGivesNoSoundAndSaysSoOnce) {
  // Missing, or present with the right first bytes but nothing decodable after them.
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  for (const char* name : {"broken.ogg", "broken.mp3", "empty.ogg"}) {
    std::FILE* f = std::fopen((folder.path() + "/" + name).c_str(), "wb");
    ASSERT_TRUE(f);
    const std::string body = std::string(name) == "broken.ogg"   ? "OggS and then no stream"
                             : std::string(name) == "broken.mp3" ? "ID3 and then no frame"
                                                                 : "";
    std::fwrite(body.data(), 1, body.size(), f);
    std::fclose(f);
  }
  lv::ResourceDir res(folder.path());
  Audio audio(res);
  for (const char* name : {"no-such-sound.mp3", "broken.ogg", "broken.mp3", "empty.ogg"}) {
    // Said once on standard error, naming the file, however often it is tried.
    testing::internal::CaptureStderr();
    EXPECT_EQ(audio.load(name, false), 0) << name;
    EXPECT_EQ(audio.load(name, true), 0) << name;
    EXPECT_EQ(audio.load(name, false), 0) << name;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(name), std::string::npos) << said;
  }
  EXPECT_EQ(audio.play(0, 1, 0, 0, {}), -1);
  EXPECT_FALSE(audio.isPlaying(1));
}

// ---- Releases: the table every device runs ------------------------------------------------

class MixerRelease : public ::testing::TestWithParam<lvtest::ReleaseCase> {};

TEST_P(MixerRelease, EverySoundIsReleasedOnceWhenItsChannelLetsItGo) {
  lv::ResourceDir res = resources();
  for (bool stream : {false, true}) {
    Audio audio(res);
    const auto sound = audio.load("gong1.mp3", stream);
    const auto other = audio.load("gong2.mp3", stream);
    ASSERT_EQ(audio.soundsAlive(), 2);
    std::vector<float> block(kBlock * 2);
    lvtest::ReleaseRig rig{
        audio,
        sound,
        other,
        [&](lv::Millis ms) {
          const auto frames = static_cast<std::size_t>(ms) * lv::kPlaybackRate / 1000;
          for (std::size_t at = 0; at < frames; at += kBlock) {
            audio.feed();
            audio.mix(block.data(), kBlock);
            for (auto& done : audio.takeCompletions()) done();
          }
        },
        [&] { return 2 - audio.soundsAlive(); },
        [&] { return static_cast<lv::Millis>(audio.framesMixed() * 1000 / lv::kPlaybackRate); }};
    GetParam().run(rig);
    rig.wait(lvtest::kLongWait);
    audio.release(other);
    audio.release(sound);
    EXPECT_EQ(audio.soundsAlive(), 0) << (stream ? "streamed" : "decoded");
  }
}

INSTANTIATE_TEST_SUITE_P(Mixer, MixerRelease, ::testing::ValuesIn(lvtest::releaseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Plays scheduled at an instant --------------------------------------------------------

// A click at frame 0 and silence after it, so the frame a play begins on is plain to see.
std::string writeClick(const std::string& folder) {
  std::vector<float> click(2000, 0.f);
  for (int i = 0; i < 20; ++i) click[static_cast<std::size_t>(i)] = 0.9f;
  writeOgg(folder + "/click.ogg", lv::kPlaybackRate, 1, click);
  return "click.ogg";
}

std::size_t firstSound(const std::vector<float>& stereo, std::size_t from = 0) {
  for (std::size_t i = from; i < stereo.size() / 2; ++i)
    if (std::fabs(stereo[2 * i]) > 0.3f) return i;
  return std::string::npos;
}

TEST(MixerSchedule, APlayBeginsOnTheFrameOfItsInstantWhateverTheBlocks) {
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  lv::ResourceDir res(folder.path());
  const std::string click = writeClick(folder.path());
  // Instants between block edges and on them; blocks of odd sizes.
  struct Case {
    lv::Millis at;
    std::size_t frame;
    int block;
  } cases[] = {{1000, 22050, 1000}, {1000, 22050, 441}, {2500, 55125, 1024}, {20, 441, 441}};
  for (const Case& c : cases) {
    for (bool stream : {false, true}) {
      Audio audio(res);
      auto h = audio.load(click, stream);
      ASSERT_NE(audio.playAt(h, 1, c.at, {}), 0);
      audio.release(h);
      std::vector<float> out(2 * (c.frame + 5000));
      for (std::size_t at = 0; at < out.size() / 2; at += static_cast<std::size_t>(c.block)) {
        audio.feed();
        audio.mix(out.data() + 2 * at,
                  static_cast<int>(std::min<std::size_t>(c.block, out.size() / 2 - at)));
      }
      EXPECT_EQ(firstSound(out), c.frame) << c.at << " ms in blocks of " << c.block;
    }
  }
}

TEST(MixerSchedule, TheEngineClockIsMappedToTheFramesFromNow) {
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  lv::ResourceDir res(folder.path());
  const std::string click = writeClick(folder.path());
  lv::Millis engineNow = 500000;  // the engine clock is far ahead of the mixer's frames
  Audio audio(res, Audio::Drive::Manual, 16, [&] { return engineNow; });
  auto h = audio.load(click, false);
  std::vector<float> out(2 * 30000);
  audio.mix(out.data(), 700);
  // Two gongs of a session: 1 s and 1.2 s from now; one past by less than the tolerance plays
  // at once, one past by more is skipped.
  std::vector<int> skipped;
  audio.playAt(h, 1, engineNow + 1000, {});
  audio.playAt(h, 2, engineNow + 1200, {});
  audio.playAt(h, 3, engineNow - 1500, {}, [&](int c) { skipped.push_back(c); });
  audio.playAt(h, 4, engineNow - 2500, {}, [&](int c) { skipped.push_back(c); });
  audio.mix(out.data(), 30000);
  EXPECT_EQ(firstSound(out), 0u) << "the one past, at once";
  EXPECT_EQ(firstSound(out, 100), 22050u);
  EXPECT_EQ(firstSound(out, 22050 + 100), 26460u);
  EXPECT_FALSE(audio.isPlaying(4));
  EXPECT_TRUE(skipped.empty()) << "told on the main thread";
  for (auto& done : audio.takeCompletions()) done();
  EXPECT_EQ(skipped, std::vector<int>{4});
  EXPECT_FALSE(audio.sounding()) << "the skipped play let its sound go";
}

// The output stands still while the engine clock runs on (a stalled or restarted device, a
// stopped process): what was due meanwhile rings at once when at most 2 s late and is skipped
// when later; the plays after it keep their own instants. Heard as the output's onsets, each
// placed on the engine clock by the block it came in.
TEST(MixerSchedule, AfterAStallTheLateRingAtOnceTheTooLateAreSkippedTheRestKeepTheirInstants) {
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  lv::ResourceDir res(folder.path());
  const std::string click = writeClick(folder.path());
  using Plays = std::vector<std::pair<int, lv::Millis>>;  // channel, instant
  const Plays three = {{1, 1000}, {2, 5000}, {3, 9000}};
  struct Case {
    lv::Millis stall;  // from 800 ms on
    Plays plays;
    std::vector<lv::Millis> heard;  // onsets, ms on the engine clock
    std::vector<int> skipped;       // channels
  } cases[] = {
      {0, three, {1000, 5000, 9000}, {}},
      {1500, three, {2300, 5000, 9000}, {}},
      {2200, three, {3000, 5000, 9000}, {}},  // 2000 ms late: still rings
      {2220, three, {5000, 9000}, {1}},
      {6000, three, {6800, 9000}, {1}},  // the second, 1.8 s late, rings at once
      // Two late on one channel: the later would cut the earlier at once, so only it rings.
      {2000, {{1, 1000}, {2, 1200}, {1, 1500}, {1, 5000}}, {2800, 5000}, {1}},
  };
  for (const Case& c : cases) {
    lv::Millis engineNow = 0;
    Audio audio(res, Audio::Drive::Manual, 16, [&] { return engineNow; });
    auto h = audio.load(click, false);
    std::vector<int> skipped;
    for (auto [channel, at] : c.plays)
      audio.playAt(h, channel, at, {}, [&](int ch) { skipped.push_back(ch); });
    audio.release(h);
    std::vector<lv::Millis> heard;
    constexpr int kFrames = 441;  // 20 ms
    std::vector<float> block(2 * kFrames);
    bool stalled = false;
    for (float last = 0; engineNow < 11000;) {
      if (!stalled && engineNow >= 800) {
        engineNow += c.stall;
        stalled = true;
      }
      audio.mix(block.data(), kFrames);
      for (int i = 0; i < kFrames; ++i) {
        const float v = std::fabs(block[2 * static_cast<std::size_t>(i)]);
        if (v > 0.3f && last <= 0.3f) heard.push_back(engineNow + i * 1000 / lv::kPlaybackRate);
        last = v;
      }
      for (auto& done : audio.takeCompletions()) done();
      engineNow += 20;
    }
    EXPECT_EQ(heard, c.heard) << "stall " << c.stall;
    EXPECT_EQ(skipped, c.skipped) << "stall " << c.stall;
    EXPECT_EQ(audio.soundsAlive(), 0) << "stall " << c.stall;
  }
}

TEST(MixerSchedule, ItCutsTheChannelsSoundAndCallsBackAtItsEnd) {
  lv::ResourceDir res = resources();
  Audio audio(res);
  auto music = audio.load("gong2.mp3", true);
  auto gong = audio.load("gong1.mp3", false);
  std::vector<int> ends;
  audio.play(music, 1, 0, -1, [&](int c) { ends.push_back(-c); });
  audio.playAt(gong, 1, 100, [&](int c) { ends.push_back(c); });
  const auto cancelled = audio.playAt(gong, 2, 200, [&](int c) { ends.push_back(c); });
  std::vector<float> block(2 * kBlock);
  for (int i = 0; i < 4; ++i) {
    audio.feed();
    audio.mix(block.data(), kBlock);
  }
  audio.cancelScheduled(cancelled);
  EXPECT_TRUE(audio.isPlaying(1));
  std::vector<float> rest = mixFrames(audio, framesOf("gong1.mp3") + 2 * kBlock);
  for (auto& done : audio.takeCompletions()) done();
  EXPECT_EQ(ends, std::vector<int>{1}) << "the cut music has not played to its end";
  EXPECT_FALSE(audio.isPlaying(1));
  EXPECT_FALSE(audio.isPlaying(2));
  EXPECT_EQ(audio.playAt(0, 1, 0, {}), 0);
  EXPECT_EQ(audio.playAt(gong, 17, 0, {}), 0);
}

// ---- Mends --------------------------------------------------------------------------------

// A stream stopped while its ring is empty (the feeder is late) still ends its ramp: it is
// fed no more, so it would otherwise wait for ever and keep its decoder.
TEST(MixerStop, AStreamStoppedWithAnEmptyRingEndsItsRamp) {
  lv::ResourceDir res = resources();
  Audio audio(res);
  auto h = audio.load("gong1.mp3", true);
  audio.play(h, 1, 0, 0, nullptr);
  audio.release(h);
  std::vector<float> block(2 * 8192);
  // No feed(): the prefill runs out.
  for (int i = 0; i < 4; ++i) audio.mix(block.data(), 8192);
  audio.stop(1);
  audio.mix(block.data(), 1000);
  for (auto& done : audio.takeCompletions()) done();
  EXPECT_FALSE(audio.sounding());
  EXPECT_EQ(audio.soundsAlive(), 0);
}

// Without any output the clock drives the mix: an idle hour before a sound is not mixed, and
// what is mixed goes in bounded blocks.
TEST(MixerClockless, AnIdleWaitBeforeASoundIsNotMixed) {
  lv::ResourceDir res = resources();
  Audio audio(res);
  auto h = audio.load("gong1.mp3", false);
  audio.mixUntil(1000);
  audio.mixUntil(3600000);  // an idle hour
  EXPECT_EQ(audio.framesMixed(), 0u);
  audio.play(h, 1, 0, 0, nullptr);
  audio.mixUntil(3600010);
  audio.mixUntil(3601010);
  EXPECT_EQ(audio.framesMixed(), 22050u) << "the second since the sound began";
  audio.mixUntil(3700000);
  for (auto& done : audio.takeCompletions()) done();
  EXPECT_FALSE(audio.isPlaying(1)) << "it ended on time";
}

}  // namespace
