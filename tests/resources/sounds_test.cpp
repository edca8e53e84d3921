// The shipped sounds: every sound the app plays must exist, decode at the playback
// rate, last as long as its use needs, stay clear of full scale and keep to the
// loudness plan the generators set: one level for all gongs, the music below them,
// the spoken introductions above the music.
//
// Levels are measured as the generators measure them: a struck sound by the RMS of
// its loudest 400 ms, a piece or a recording by the RMS of the whole file. Beside them,
// every file's loudness as a listener hears it (EBU R128 integrated loudness and true
// peak, through libebur128), which decides whether a gong stands out of the music at
// the volumes the session plays them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <complex>
#include <cstddef>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include <ebur128.h>

#include "app/core/content.h"
#include "platform/audio/decoder.h"

#ifndef LUMIVARA_RESOURCE_DIR
#error "LUMIVARA_RESOURCE_DIR must name the resource folder"
#endif

namespace {

constexpr double kStrikeWindowS = 0.4;         // the generators' window for struck sounds
constexpr double kEdgeS = 0.25;                // span checked at the start and the end
constexpr double kMaxPeakDb = -1.0;            // well clear of full scale, also after decoding
constexpr std::size_t kPrintFrames = 1 << 15;  // opening kept for a spectrum, 1.5 s

double toDb(double linear) { return 20.0 * std::log10(std::max(linear, 1e-12)); }

// What the tests need of one file, gathered in a single decoding pass so that no
// decoded file has to be held in memory.
struct Profile {
  bool opened = false;
  int sourceRate = 0;
  std::size_t frames = 0;  // at the playback rate
  double peak = 0;
  double rmsDb = -240;       // whole file
  double strikeDb = -240;    // loudest kStrikeWindowS window
  double headDb = -240;      // first kEdgeS
  double tailDb = -240;      // last kEdgeS
  std::vector<float> start;  // first kPrintFrames frames, mono
  double lufs = -240;        // EBU R128 integrated loudness
  double truePeakDb = -240;  // EBU R128 true peak, the louder channel

  double seconds() const { return static_cast<double>(frames) / lv::kPlaybackRate; }
};

Profile measure(const std::string& name) {
  Profile p;
  auto dec = lv::Decoder::open(std::string(LUMIVARA_RESOURCE_DIR) + "/" + name);
  if (!dec) return p;
  p.opened = true;
  p.sourceRate = dec->sourceRate();

  const auto win = static_cast<std::size_t>(kStrikeWindowS * lv::kPlaybackRate);
  const auto edge = static_cast<std::size_t>(kEdgeS * lv::kPlaybackRate);
  // Frame energies (both channels) of the last `win` frames; the tail is the newest part.
  std::vector<double> ring(win, 0.0);
  double windowSum = 0, best = 0, total = 0, head = 0;

  std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> r128(
      ebur128_init(lv::kPlaybackChannels, lv::kPlaybackRate,
                   EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK),
      [](ebur128_state* st) { ebur128_destroy(&st); });
  if (!r128) return p;

  std::vector<float> chunk(4096 * 2);
  for (;;) {
    const std::size_t n = dec->readFloat(chunk.data(), 4096);
    ebur128_add_frames_float(r128.get(), chunk.data(), n);
    for (std::size_t i = 0; i < n; ++i) {
      const double l = chunk[2 * i], r = chunk[2 * i + 1];
      const double e = l * l + r * r;
      p.peak = std::max({p.peak, std::abs(l), std::abs(r)});
      total += e;
      if (p.frames < edge) head += e;
      if (p.start.size() < kPrintFrames) p.start.push_back(static_cast<float>((l + r) / 2));
      double& slot = ring[p.frames % win];
      windowSum += e - slot;
      slot = e;
      ++p.frames;
      if (p.frames >= win) best = std::max(best, windowSum);
    }
    if (n < 4096) break;
  }
  if (p.frames == 0) return p;
  if (p.frames < win) best = windowSum;
  double tail = 0;
  const std::size_t tailFrames = std::min({edge, win, p.frames});
  for (std::size_t k = 1; k <= tailFrames; ++k) tail += ring[(p.frames - k) % win];

  auto rms = [](double energy, std::size_t frames) {
    return toDb(std::sqrt(energy / (2.0 * static_cast<double>(std::max<std::size_t>(frames, 1)))));
  };
  p.rmsDb = rms(total, p.frames);
  p.strikeDb = rms(best, std::min(win, p.frames));
  p.headDb = rms(head, std::min(edge, p.frames));
  p.tailDb = rms(tail, tailFrames);
  double lufs = -HUGE_VAL;
  if (ebur128_loudness_global(r128.get(), &lufs) == EBUR128_SUCCESS && std::isfinite(lufs))
    p.lufs = lufs;
  for (unsigned ch = 0; ch < lv::kPlaybackChannels; ++ch) {
    double tp = 0;
    if (ebur128_true_peak(r128.get(), ch, &tp) == EBUR128_SUCCESS)
      p.truePeakDb = std::max(p.truePeakDb, toDb(tp));
  }
  return p;
}

// Each file is decoded once for the whole run, whichever test asks first.
const Profile& profile(const std::string& name) {
  static std::mutex mu;
  static std::map<std::string, Profile> cache;
  std::lock_guard<std::mutex> lock(mu);
  auto it = cache.find(name);
  if (it == cache.end()) it = cache.emplace(name, measure(name)).first;
  return it->second;
}

enum class Kind { Gong, Music, Voice };

struct SoundCase {
  std::string name;
  Kind kind;
  double minS, maxS;  // length range
};

void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }

std::vector<SoundCase> gongs() {
  std::vector<SoundCase> v;
  for (int n = 1; n <= 8; ++n)
    v.push_back({"gong" + std::to_string(n) + ".mp3", Kind::Gong, 6, 15});
  v.push_back({"endgong.mp3", Kind::Gong, 10, 20});
  return v;
}

std::vector<SoundCase> music() {
  std::vector<SoundCase> v;
  for (std::size_t n = 1; n <= lv::app::content::musikTitel.size(); ++n)
    for (const char* ext : {".mp3", ".ogg"})  // Ogg on Android, MP3 everywhere else
      v.push_back({"musik" + std::to_string(n) + ext, Kind::Music, 180, 360});
  return v;
}

std::vector<SoundCase> voices() {
  std::vector<SoundCase> v;
  // A spoken introduction for every German course day; a few sentences, said slowly.
  for (int day = 1; day <= lv::app::content::maxGerman; ++day)
    v.push_back({"de-" + std::to_string(day) + ".mp3", Kind::Voice, 15, 240});
  return v;
}

std::vector<SoundCase> catalogue() {
  std::vector<SoundCase> all = gongs();
  for (auto* part : {music, voices}) {
    auto more = part();
    all.insert(all.end(), more.begin(), more.end());
  }
  return all;
}

std::string testName(std::string s) {
  for (char& c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return s;
}

class Sound : public ::testing::TestWithParam<SoundCase> {};

TEST_P(Sound, DecodesAtThePlaybackRateWithinItsLengthAndBelowFullScale) {
  const SoundCase& c = GetParam();
  const Profile& p = profile(c.name);
  ASSERT_TRUE(p.opened) << c.name << " is missing or not a sound file";
  EXPECT_EQ(p.sourceRate, lv::kPlaybackRate) << c.name << " would be resampled on every play";
  EXPECT_GE(p.seconds(), c.minS) << c.name;
  EXPECT_LE(p.seconds(), c.maxS) << c.name;
  EXPECT_LT(toDb(p.peak), kMaxPeakDb) << c.name << " reaches full scale";
  // Between the samples the reconstructed wave may rise higher; a phone's output stage
  // clips it there.
  EXPECT_LT(p.truePeakDb, kMaxPeakDb)
      << c.name << " has a true peak at " << p.truePeakDb << " dBTP";
  std::cout << c.name << ": " << std::fixed << std::setprecision(1) << p.lufs
            << " LUFS integrated, true peak " << p.truePeakDb << " dBTP\n";
}

TEST_P(Sound, BeginsAndEndsInNearSilence) {
  // A gong decays to silence; a piece fades in and out, so that its repeat does not
  // jar; a recording starts and ends in a pause. Any of them cut off would click.
  const SoundCase& c = GetParam();
  const Profile& p = profile(c.name);
  ASSERT_TRUE(p.opened) << c.name;
  const double loud = c.kind == Kind::Gong ? p.strikeDb : p.rmsDb;
  EXPECT_LT(p.tailDb, loud - 40) << c.name << " ends abruptly";
  if (c.kind != Kind::Gong) {
    EXPECT_LT(p.headDb, loud - 30) << c.name << " starts abruptly";
  }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, Sound, ::testing::ValuesIn(catalogue()),
                         [](const auto& info) { return testName(info.param.name); });

// Loudness of a band of a sound's opening, in dB relative to the whole opening: a
// coarse fingerprint of its timbre and pitch.
std::vector<double> bandLevels(const std::vector<float>& x) {
  std::size_t n = 1;
  while (n * 2 <= x.size()) n *= 2;
  std::vector<std::complex<double>> a(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) /
                                          static_cast<double>(n));
    a[i] = x[i] * w;
  }
  for (std::size_t i = 1, j = 0; i < n; ++i) {  // in-place radix-2 FFT
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const auto step = std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(len));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> w(1);
      for (std::size_t k = 0; k < len / 2; ++k, w *= step) {
        const auto u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
  // Third-octave bands from 63 Hz to 8 kHz.
  std::vector<double> bands;
  double total = 1e-30;
  const auto bins = static_cast<double>(n);  // a power of two, exact
  for (double lo = 56.0; lo < 8000; lo *= std::cbrt(2.0)) {
    const auto b0 = static_cast<std::size_t>(lo * bins / lv::kPlaybackRate);
    const auto b1 =
        std::max(b0 + 1, static_cast<std::size_t>(lo * std::cbrt(2.0) * bins / lv::kPlaybackRate));
    double e = 0;
    for (std::size_t b = b0; b < b1 && b < n / 2; ++b) e += std::norm(a[b]);
    bands.push_back(e);
    total += e;
  }
  for (double& e : bands) e = std::max(10 * std::log10(e / total + 1e-30), -60.0);
  return bands;
}

TEST(Gongs, AreClearlyDifferentSounds) {
  // Eight choices must be eight sounds, not one sound copied or merely nudged.
  std::vector<std::pair<std::string, std::vector<double>>> prints;
  for (const auto& c : gongs()) {
    const Profile& p = profile(c.name);
    ASSERT_TRUE(p.opened) << c.name;
    ASSERT_GE(p.start.size(), kPrintFrames / 2) << c.name;
    prints.emplace_back(c.name, bandLevels(p.start));
  }
  for (std::size_t i = 0; i < prints.size(); ++i) {
    for (std::size_t j = i + 1; j < prints.size(); ++j) {
      const auto& a = prints[i].second;
      const auto& b = prints[j].second;
      double sq = 0;
      for (std::size_t k = 0; k < a.size(); ++k) sq += (a[k] - b[k]) * (a[k] - b[k]);
      EXPECT_GT(std::sqrt(sq / static_cast<double>(a.size())), 6.0)
          << prints[i].first << " and " << prints[j].first << " sound alike";
    }
  }
}

TEST(Loudness, GongsAndTheEndGongShareOneLevel) {
  double lo = 0, hi = -240;
  std::string quietest, loudest;
  for (const auto& c : gongs()) {
    const Profile& p = profile(c.name);
    ASSERT_TRUE(p.opened) << c.name;
    if (quietest.empty() || p.strikeDb < lo) lo = p.strikeDb, quietest = c.name;
    if (loudest.empty() || p.strikeDb > hi) hi = p.strikeDb, loudest = c.name;
  }
  EXPECT_LE(hi - lo, 2.0) << loudest << " at " << hi << " dB, " << quietest << " at " << lo
                          << " dB";
}

double quietestGongDb() {
  double lo = 0;
  for (const auto& c : gongs()) lo = std::min(lo, profile(c.name).strikeDb);
  return lo;
}

TEST(Loudness, MusicStaysBelowTheGongs) {
  // Even the loudest moment of a piece is quieter than a gong's strike, so that a
  // gong always stands out of the music.
  const double gong = quietestGongDb();
  for (const auto& c : music()) {
    const Profile& p = profile(c.name);
    ASSERT_TRUE(p.opened) << c.name;
    EXPECT_LT(p.strikeDb, gong - 4)
        << c.name << " peaks at " << p.strikeDb << " dB against " << gong << " dB for the gongs";
  }
}

// A session rings its start and end gong at half volume (channel 2) over music at full
// volume (meditationstart.cpp); intermediate gongs play at full volume, so the start
// gong is the hardest case for every gong.
constexpr double kSessionGongVolume = 0.5;
constexpr double kSessionMusicVolume = 1.0;
constexpr double kGongOverMusicLu = 4.0;

TEST(Loudness, EveryGongStandsOutOfEveryPieceAsASessionPlaysThem) {
  for (const auto& g : gongs()) {
    const Profile& gong = profile(g.name);
    ASSERT_TRUE(gong.opened) << g.name;
    const double gongAsPlayed = gong.lufs + toDb(kSessionGongVolume);
    for (const auto& m : music()) {
      const Profile& piece = profile(m.name);
      ASSERT_TRUE(piece.opened) << m.name;
      const double musicAsPlayed = piece.lufs + toDb(kSessionMusicVolume);
      EXPECT_GE(gongAsPlayed - musicAsPlayed, kGongOverMusicLu)
          << g.name << " at " << gongAsPlayed << " LUFS as played, " << m.name << " at "
          << musicAsPlayed << " LUFS";
    }
  }
}

TEST(Loudness, MusicFilesOfOnePieceMatch) {
  // The Android and the other platforms' file are the same piece at the same level.
  const auto pieces = music();
  for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
    const Profile& mp3 = profile(pieces[i].name);
    const Profile& ogg = profile(pieces[i + 1].name);
    ASSERT_TRUE(mp3.opened && ogg.opened) << pieces[i].name;
    EXPECT_NEAR(mp3.seconds(), ogg.seconds(), 0.5) << pieces[i].name;
    EXPECT_NEAR(mp3.rmsDb, ogg.rmsDb, 1.0) << pieces[i].name;
  }
}

TEST(Loudness, VoiceStandsClearlyAboveTheMusic) {
  // The introduction plays over the chosen piece, both at full channel volume.
  double loudestMusic = -240;
  for (const auto& c : music()) loudestMusic = std::max(loudestMusic, profile(c.name).rmsDb);
  for (const auto& c : voices()) {
    const Profile& p = profile(c.name);
    ASSERT_TRUE(p.opened) << c.name;
    EXPECT_GT(p.rmsDb, loudestMusic + 6)
        << c.name << " at " << p.rmsDb << " dB over music at " << loudestMusic << " dB";
  }
}

}  // namespace
