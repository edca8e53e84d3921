// The desktop mixer: driven by hand for exact samples, and once on SDL's dummy audio device.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "platform/audio/decoder.h"
#include "platform/common/resource_dir.h"
#include "platform/sdl/sdl_audio.h"
#include "tests/sdl/sdl_support.h"

namespace {

using lv::sdl::SdlAudio;
constexpr int kBlock = 1000;  // frames per mix call

lv::ResourceDir resources() { return lv::ResourceDir(LUMIVARA_RESOURCE_DIR); }

const std::vector<float>& decoded(const std::string& file) {
  static std::map<std::string, std::vector<float>> cache;
  auto& pcm = cache[file];
  if (pcm.empty()) pcm = lv::decodeAll(std::string(LUMIVARA_RESOURCE_DIR) + "/" + file).value();
  return pcm;
}

std::size_t framesOf(const std::string& file) { return decoded(file).size() / 2; }

// Mixes blocks, feeding the streams in between as the feeder thread would.
std::vector<float> mixFrames(SdlAudio& audio, std::size_t frames) {
  std::vector<float> out(frames * 2);
  for (std::size_t at = 0; at < frames; at += kBlock) {
    audio.feed();
    audio.mix(out.data() + at * 2, static_cast<int>(std::min<std::size_t>(kBlock, frames - at)));
  }
  return out;
}

class Mixer : public ::testing::Test {
 protected:
  void SetUp() override { SDL_FlushEvent(SdlAudio::eventType()); }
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
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SdlAudio::eventType(), SdlAudio::eventType()) == 1)
      if (auto done = audio.takeCompletion(e)) done();
  }

  lv::ResourceDir res = resources();
  SdlAudio audio{res, SdlAudio::Drive::Manual};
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
  const auto& pcm = decoded("gong1.mp3");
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
  EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](float v) { return v == 0; }));

  audio.play(h, 2, 0, -1, record());
  audio.fadeOut(2, 200);  // 4410 frames
  mixFrames(audio, 4000);
  EXPECT_TRUE(audio.isPlaying(2));
  mixFrames(audio, 1000);
  EXPECT_FALSE(audio.isPlaying(2));
  deliver();
  EXPECT_TRUE(ends.empty());
  // The faded channel is free again.
  EXPECT_EQ(audio.play(h, SdlAudio::anyChannel, 0, 0, nullptr), 1);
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

TEST(MixerChannels, AnyChannelTakesTheFirstFreeOne) {
  lv::ResourceDir res = resources();
  SdlAudio audio(res, SdlAudio::Drive::Manual, 2);
  auto h = audio.load("gong1.mp3", false);
  EXPECT_EQ(audio.play(h, SdlAudio::anyChannel, 0, 0, nullptr), 1);
  EXPECT_EQ(audio.play(h, SdlAudio::anyChannel, 0, 0, nullptr), 2);
  EXPECT_EQ(audio.play(h, SdlAudio::anyChannel, 0, 0, nullptr), -1);
  audio.stop(1);
  EXPECT_EQ(audio.play(h, SdlAudio::anyChannel, 0, 0, nullptr), 1);
  EXPECT_EQ(audio.play(h, 3, 0, 0, nullptr), -1);
  EXPECT_EQ(audio.play(12345, 1, 0, 0, nullptr), -1);
}

TEST(MixerDevice, AFileThatCannotBeReadGivesNoSound) {
  lv::ResourceDir res = resources();
  SdlAudio audio(res);
  EXPECT_EQ(audio.load("no-such-sound.mp3", false), 0);
  EXPECT_EQ(audio.load("no-such-music.ogg", true), 0);
  EXPECT_EQ(audio.play(0, 1, 0, 0, {}), -1);
  EXPECT_FALSE(audio.isPlaying(1));
}

TEST(MixerDevice, FadeEndArrivesThroughTheEventQueue) {
  lv::ResourceDir res = resources();
  SdlAudio audio(res);
  auto music = audio.load("gong1.mp3", true);
  auto gong = audio.load("gong2.mp3", false);
  int ended = 0, faded = 0;
  ASSERT_EQ(audio.play(music, 2, 0, 0, [&](int) { ++ended; }), 2);
  ASSERT_EQ(audio.play(gong, 1, 0, 0, [&](int) { ++ended; }), 1);
  audio.fadeOut(1, 50, [&](int c) { faded += c; });
  SDL_Event e;
  Uint32 until = SDL_GetTicks() + 3000;
  while (faded == 0 && SDL_GetTicks() < until)
    if (SDL_WaitEventTimeout(&e, 100) && e.type == SdlAudio::eventType())
      if (auto done = audio.takeCompletion(e)) done();
  EXPECT_EQ(faded, 1);
  EXPECT_EQ(ended, 0);  // a faded sound has not played to its end
  // The stream is fed by its thread meanwhile and keeps playing.
  SDL_Delay(250);
  EXPECT_TRUE(audio.isPlaying(2));
  audio.stop(2);
  EXPECT_FALSE(audio.isPlaying(2));
}

}  // namespace
