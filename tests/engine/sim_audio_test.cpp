// The simulated audio device: releases deferred until the channel lets the sound go, and plays
// scheduled at an instant, as the scenario runner lists them.
#include <gtest/gtest.h>

#include <map>

#include "platform/common/resource_dir.h"
#include "platform/sim/sim_loop.h"
#include "platform/sim/sim_platform.h"
#include "tests/support/release_cases.h"

namespace {

using lv::sim::AudioRecord;

// Runs shared release cases against the simulated audio device and checks its scheduled plays,
// both by reading the records the device keeps. Time moves only through runUntil(), which also
// brings due plays, ends and callbacks, so the instants in the records are exact.
class SimRelease : public ::testing::TestWithParam<lvtest::ReleaseCase> {};

TEST_P(SimRelease, EverySoundIsReleasedOnceWhenItsChannelLetsItGo) {
  lv::sim::SimClock clock;
  lv::ResourceDir resources{LUMIVARA_RESOURCE_DIR};
  lv::sim::SimAudio audio{clock, resources};
  const auto sound = audio.load("gong1.mp3", false);
  const auto other = audio.load("gong2.mp3", false);
  // Counts afresh from the records at each call, so the rig sees releases that happened during its
  // waits.
  auto releases = [&] {
    std::map<std::string, int> n;
    for (const AudioRecord& r : audio.records())
      if (r.op == "release") ++n[r.file];
    return n;
  };
  lvtest::ReleaseRig rig{
      audio,
      sound,
      other,
      [&](lv::Millis ms) { lv::sim::runUntil(clock, audio, nullptr, clock.now() + ms); },
      [&] {
        int n = 0;
        for (const auto& [file, count] : releases()) n += count;
        return n;
      },
      [&] { return clock.now(); }};
  GetParam().run(rig);
  // Lets sounds that are still playing end, so that deferred releases are recorded before the
  // count.
  rig.wait(lvtest::kLongWait);
  audio.release(other);  // unused by some cases
  // A case may have released these sounds already; the expected count of one each means that a
  // repeated release adds no record.
  audio.release(sound);
  EXPECT_EQ(releases(), (std::map<std::string, int>{{"gong1.mp3", 1}, {"gong2.mp3", 1}}));
  EXPECT_FALSE(audio.nextEnd()) << "nothing left to end or begin";
}

INSTANTIATE_TEST_SUITE_P(SimAudio, SimRelease, ::testing::ValuesIn(lvtest::releaseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SimAudio, AScheduledPlayIsListedWhenScheduledAndAsAPlayAtItsInstant) {
  lv::sim::SimClock clock;
  lv::ResourceDir resources{LUMIVARA_RESOURCE_DIR};
  lv::sim::SimAudio audio{clock, resources};
  const auto gong = audio.load("gong1.mp3", false);
  int ended = 0;
  const auto first = audio.playAt(gong, 1, 5000, [&](int c) { ended += c; });
  const auto second = audio.playAt(gong, 2, 9000, {});
  EXPECT_NE(first, 0);
  EXPECT_NE(second, first);
  // Refused plays return 0 and leave no record, as the full list at the end shows.
  EXPECT_EQ(audio.playAt(gong, 17, 9000, {}), 0) << "no such channel";
  EXPECT_EQ(audio.playAt(0, 1, 9000, {}), 0) << "no sound";
  lv::sim::runUntil(clock, audio, nullptr, 8000);
  EXPECT_TRUE(audio.isPlaying(1));
  audio.cancelScheduled(second);
  audio.cancelScheduled(first);  // begun already: nothing
  // The gong begun at 5000 ends at 19000. The callback receives the channel, so a single call for
  // channel 1 makes ended 1.
  lv::sim::runUntil(clock, audio, nullptr, 60000);
  EXPECT_EQ(ended, 1) << "onEnd as for play()";
  // Already past by at most the tolerance: at once; by more: skipped, and told at the next
  // delivery, not inside the call.
  int skipped = 0;
  // The clock stands at 60000, so this play is exactly 2000 ms late and still begins; the next
  // one, 2001 ms late, is skipped.
  audio.playAt(gong, 3, 58000, {}, [&](int c) { skipped += 10 * c; });
  EXPECT_TRUE(audio.isPlaying(3));
  audio.playAt(gong, 4, 57999, {}, [&](int c) { skipped += c; });
  EXPECT_FALSE(audio.isPlaying(4));
  EXPECT_EQ(skipped, 0);
  // Cancelled before its news is told: no news.
  audio.cancelScheduled(audio.playAt(gong, 5, 100, {}, [&](int c) { skipped += 100 * c; }));
  // The clock is already at 60000, so this only delivers waiting news. The weights tell the
  // callbacks apart: channel 3 would add 30 and channel 5 would add 500, so 4 means that only
  // channel 4 was told.
  lv::sim::runUntil(clock, audio, nullptr, 60000);
  EXPECT_EQ(skipped, 4);

  std::vector<std::string> listed;
  // The instant is appended only where a record has one; plays and ends carry a negative value.
  // Channel 5 is listed as skipped, not cancelled, because the skip was recorded within playAt().
  for (const AudioRecord& r : audio.records())
    listed.push_back(std::to_string(r.t) + " " + r.op + " " + std::to_string(r.channel) +
                     (r.at >= 0 ? " at " + std::to_string(r.at) : ""));
  EXPECT_EQ(listed, (std::vector<std::string>{
                        "0 load 0", "0 schedule 1 at 5000", "0 schedule 2 at 9000", "5000 play 1",
                        "8000 cancel 2 at 9000", "19000 ended 1", "60000 schedule 3 at 58000",
                        "60000 play 3", "60000 schedule 4 at 57999", "60000 skip 4 at 57999",
                        "60000 schedule 5 at 100", "60000 skip 5 at 100"}));
}

}  // namespace
