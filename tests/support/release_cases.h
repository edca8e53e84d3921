// Every way a sound can stop, as one table that both the simulated and the desktop device run:
// each loaded sound is released exactly once, when its channel no longer plays it, and never
// while it still plays or waits to play.
#pragma once
#include <gtest/gtest.h>

#include <functional>

#include "engine/services.h"

namespace lvtest {

// One device under test with two loaded sounds; `wait` moves time on and delivers the sound
// ends on the main thread, `gone` counts the loaded sounds that have been let go so far.
struct ReleaseRig {
  lv::AudioDevice& audio;
  lv::AudioDevice::Handle sound, other;  // a few seconds each, not looped
  std::function<void(lv::Millis)> wait;
  std::function<int()> gone;
  std::function<lv::Millis()> now;
};

struct ReleaseCase {
  const char* name;
  void (*run)(ReleaseRig&);
};

inline constexpr lv::Millis kLongWait = 60000;  // longer than any sound of the cases

inline const ReleaseCase releaseCases[] = {
    {"SilentGoesAtOnce",
     [](ReleaseRig& r) {
       r.audio.release(r.sound);
       EXPECT_EQ(r.gone(), 1);
     }},
    {"PlayedToItsEnd",
     [](ReleaseRig& r) {
       r.audio.play(r.sound, 1, 0, 0, {});
       r.audio.release(r.sound);
       r.wait(100);
       EXPECT_EQ(r.gone(), 0) << "still playing";
       r.wait(kLongWait);
       EXPECT_EQ(r.gone(), 1);
     }},
    {"Stopped",
     [](ReleaseRig& r) {
       r.audio.play(r.sound, 1, 0, -1, {});
       r.audio.release(r.sound);
       r.wait(100);
       EXPECT_EQ(r.gone(), 0);
       r.audio.stop(1);
       r.wait(100);
       EXPECT_EQ(r.gone(), 1);
     }},
    {"StoppedWithAllChannels",
     [](ReleaseRig& r) {
       r.audio.play(r.sound, 3, 0, 0, {});
       r.audio.release(r.sound);
       r.wait(100);
       r.audio.stop(lv::AudioDevice::allChannels);
       r.wait(100);
       EXPECT_EQ(r.gone(), 1);
     }},
    {"CutByAnotherSound",
     [](ReleaseRig& r) {
       r.audio.play(r.sound, 1, 0, 0, {});
       r.audio.release(r.sound);
       r.wait(100);
       r.audio.play(r.other, 1, 0, 0, {});
       r.audio.release(r.other);
       r.wait(100);
       EXPECT_EQ(r.gone(), 1) << "the cut sound only";
       r.wait(kLongWait);
       EXPECT_EQ(r.gone(), 2);
     }},
    {"FadedOut",
     [](ReleaseRig& r) {
       r.audio.play(r.sound, 1, 0, -1, {});
       r.audio.release(r.sound);
       r.wait(100);
       r.audio.fadeOut(1, 500);
       r.wait(300);
       EXPECT_EQ(r.gone(), 0) << "still fading";
       r.wait(500);
       EXPECT_EQ(r.gone(), 1);
     }},
    {"FadeCutShortByANewSound",
     [](ReleaseRig& r) {
       r.audio.play(r.sound, 1, 0, -1, {});
       r.audio.release(r.sound);
       r.audio.fadeOut(1, 2000);
       r.wait(300);
       r.audio.play(r.other, 1, 0, 0, {});
       r.audio.release(r.other);
       r.wait(100);
       EXPECT_EQ(r.gone(), 1);
       r.wait(kLongWait);
       EXPECT_EQ(r.gone(), 2);
     }},
    {"EndedDuringItsFade",
     [](ReleaseRig& r) {
       r.audio.play(r.sound, 1, 0, 0, {});
       r.audio.release(r.sound);
       r.audio.fadeOut(1, 10 * kLongWait);
       r.wait(kLongWait);
       EXPECT_EQ(r.gone(), 1);
     }},
    {"PlayedOnTwoChannels",
     [](ReleaseRig& r) {
       r.audio.play(r.sound, 1, 0, -1, {});
       r.audio.play(r.sound, 2, 0, -1, {});
       r.audio.release(r.sound);
       r.audio.stop(1);
       r.wait(100);
       EXPECT_EQ(r.gone(), 0) << "channel 2 still plays it";
       r.audio.stop(2);
       r.wait(100);
       EXPECT_EQ(r.gone(), 1);
     }},
    {"ScheduledThenRung",
     [](ReleaseRig& r) {
       EXPECT_NE(r.audio.playAt(r.sound, 1, r.now() + 1000, {}), 0);
       r.audio.release(r.sound);
       r.wait(500);
       EXPECT_EQ(r.gone(), 0) << "waiting to play";
       r.wait(kLongWait);
       EXPECT_EQ(r.gone(), 1);
     }},
    {"ScheduledThenCancelled",
     [](ReleaseRig& r) {
       auto id = r.audio.playAt(r.sound, 1, r.now() + 1000, {});
       r.audio.release(r.sound);
       r.wait(500);
       EXPECT_EQ(r.gone(), 0);
       r.audio.cancelScheduled(id);
       r.wait(100);
       EXPECT_EQ(r.gone(), 1);
       r.audio.cancelScheduled(id);  // a second time: nothing
       EXPECT_FALSE(r.audio.isPlaying(1));
     }},
    {"ScheduledCutByTheNextScheduled",
     [](ReleaseRig& r) {
       r.audio.playAt(r.sound, 1, r.now() + 200, {});
       r.audio.playAt(r.other, 1, r.now() + 600, {});
       r.audio.release(r.sound);
       r.audio.release(r.other);
       r.wait(400);
       EXPECT_EQ(r.gone(), 0);
       r.wait(400);
       EXPECT_EQ(r.gone(), 1);
       r.wait(kLongWait);
       EXPECT_EQ(r.gone(), 2);
     }},
    {"ScheduledWhileItPlays",
     [](ReleaseRig& r) {
       r.audio.play(r.sound, 2, 0, 0, {});
       auto id = r.audio.playAt(r.sound, 1, r.now() + 30000, {});
       r.audio.release(r.sound);
       r.wait(kLongWait / 4);
       EXPECT_EQ(r.gone(), 0) << "still scheduled";
       r.audio.cancelScheduled(id);
       r.wait(100);
       EXPECT_EQ(r.gone(), 1);
     }},
};

}  // namespace lvtest
