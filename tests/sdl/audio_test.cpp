// The desktop's audio device: the mixer pulled by SDL's dummy audio device, its ends brought
// to the main loop through a queue that an SDL event only wakes.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/decoder.h"
#include "platform/common/resource_dir.h"
#include "platform/sdl/sdl_audio.h"
#include "tests/sdl/sdl_support.h"

namespace {

using lv::sdl::SdlAudio;

lv::ResourceDir resources() { return lv::ResourceDir(LUMIVARA_RESOURCE_DIR); }

// One pass of the desktop loop: waits for an event (or the timeout), handles what came, then
// drains the sound ends.
void deliver(SdlAudio& audio, int timeoutMs) {
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, timeoutMs))
    while (SDL_PollEvent(&e)) {
    }
  for (auto& done : audio.takeCompletions()) done();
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
  Uint32 until = SDL_GetTicks() + 3000;
  while (faded == 0 && SDL_GetTicks() < until) deliver(audio, 100);
  EXPECT_EQ(faded, 1);
  EXPECT_EQ(ended, 0);  // a faded sound has not played to its end
  // The stream is fed by its thread meanwhile and keeps playing.
  SDL_Delay(250);
  EXPECT_TRUE(audio.isPlaying(2));
  audio.stop(2);
  EXPECT_FALSE(audio.isPlaying(2));
}

// A full event queue drops the wake-up, never the end: the loop finds it on its next pass.
TEST(MixerDevice, AFullEventQueueLosesNoSoundEnd) {
  ASSERT_NE(SdlAudio::eventType(), 0u);
  lv::ResourceDir res = resources();
  SdlAudio audio(res);
  auto gong = audio.load("gong1.mp3", false);
  auto music = audio.load("gong2.mp3", true);
  int ended = 0;
  ASSERT_EQ(audio.play(gong, 1, 0, 0, [&](int) { ++ended; }), 1);
  audio.release(gong);
  audio.play(music, 2, 0, -1, nullptr);
  audio.release(music);
  audio.fadeOut(2, 50);
  // Fill the queue with events of another type until SDL takes no more.
  SDL_Event filler{};
  filler.type = SDL_USEREVENT;
  int pushed = 0;
  while (pushed < 200000 && SDL_PushEvent(&filler) == 1) ++pushed;
  ASSERT_GT(pushed, 0);
  audio.stop(1);  // the gong's end is now a ramp; play another that ends by itself
  auto tick = audio.load("gong3.mp3", false);
  // Only the first 0.2 s of a gong: fade it out so it ends soon.
  ASSERT_EQ(audio.play(tick, 3, 0, 0, [&](int) { ++ended; }), 3);
  audio.release(tick);
  int faded = 0;
  audio.fadeOut(3, 20, [&](int) { ++faded; });
  SDL_Delay(500);
  SDL_FlushEvent(SDL_USEREVENT);
  Uint32 until = SDL_GetTicks() + 3000;
  while (faded == 0 && SDL_GetTicks() < until) deliver(audio, 50);
  EXPECT_EQ(faded, 1);
  EXPECT_EQ(ended, 0) << "stopped and faded sounds do not report an end";
  until = SDL_GetTicks() + 3000;
  while (audio.soundsAlive() > 0 && SDL_GetTicks() < until) deliver(audio, 50);
  EXPECT_EQ(audio.soundsAlive(), 0) << "each let go once its channel fell silent";
}

// The session's gongs on the real device's clock: a play scheduled 300 ms ahead begins then,
// as the mixer's frames count it, not when the main thread next looks.
TEST(MixerDevice, AScheduledPlayBeginsWithoutTheMainThread) {
  lv::ResourceDir res = resources();
  SdlAudio audio(res, [] { return static_cast<lv::Millis>(SDL_GetTicks64()); });
  auto gong = audio.load("gong1.mp3", false);
  const auto start = static_cast<lv::Millis>(SDL_GetTicks64());
  ASSERT_NE(audio.playAt(gong, 1, start + 300, {}), 0);
  audio.release(gong);
  EXPECT_FALSE(audio.isPlaying(1));
  SDL_Delay(700);  // the main thread does nothing meanwhile
  EXPECT_TRUE(audio.isPlaying(1));
  EXPECT_GE(audio.framesMixed(), 300u * lv::kPlaybackRate / 1000);
  audio.stop(1);
  Uint32 until = SDL_GetTicks() + 3000;
  while (audio.soundsAlive() > 0 && SDL_GetTicks() < until) deliver(audio, 50);
  EXPECT_EQ(audio.soundsAlive(), 0);
}

}  // namespace
