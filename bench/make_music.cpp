// make-music FILE SECONDS: writes a calm stereo Ogg Vorbis piece of that length at 22050 Hz, as
// the shipped music is, for the benchmark that compares memory across lengths of music.
// The piece: soft chords of sine partials, each fading into the next every eight seconds.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/ogg_writer.h"

namespace {

constexpr int kRate = 22050;
constexpr double kChordSeconds = 8;
constexpr double kPi = 3.14159265358979323846;

// Four chords, three notes each, in Hz (an A minor and F, C, G major round).
constexpr double kChords[4][3] = {{220.00, 261.63, 329.63},
                                  {174.61, 220.00, 261.63},
                                  {130.81, 164.81, 196.00},
                                  {196.00, 246.94, 293.66}};

double chordSample(int chord, double t, int channel) {
  double v = 0;
  for (int n = 0; n < 3; ++n) {
    double f = kChords[chord % 4][n] * (channel ? 1.002 : 1.0);  // a slight width
    v += std::sin(2 * kPi * f * t) + 0.3 * std::sin(2 * kPi * 2 * f * t);
  }
  return v / 8;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[2]) <= 0) {
    std::fprintf(stderr, "usage: make-music FILE SECONDS\n");
    return 2;
  }
  const long total = static_cast<long>(std::atoi(argv[2])) * kRate;
  long done = 0;
  auto piece = [&](float* const* planes, int most) {
    const int n = static_cast<int>(std::min<long>(most, total - done));
    for (int i = 0; i < n; ++i) {
      double t = static_cast<double>(done + i) / kRate;
      int chord = static_cast<int>(t / kChordSeconds);
      double within = t / kChordSeconds - chord;
      // Raised-cosine crossfade over the last quarter of each chord; ends fade in and out.
      double mix = within < 0.75 ? 0 : 0.5 - 0.5 * std::cos((within - 0.75) / 0.25 * kPi);
      double edge = std::min({1.0, t / 2, (static_cast<double>(total) / kRate - t) / 2});
      for (int c = 0; c < 2; ++c)
        planes[c][i] = static_cast<float>(
            edge * ((1 - mix) * chordSample(chord, t, c) + mix * chordSample(chord + 1, t, c)));
    }
    done += n;
    return n;
  };
  // Low quality, as the shipped pieces: small files and quick to write.
  if (!lvtest::writeOggVorbis(argv[1], kRate, 2, 0.0f, piece, "Benchmark piece")) {
    std::fprintf(stderr, "make-music: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
