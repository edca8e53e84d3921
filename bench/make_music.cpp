// make-music FILE SECONDS: writes a calm stereo Ogg Vorbis piece of that length at 22050 Hz, as
// the shipped music is, for the benchmark that compares memory across lengths of music.
// The piece: soft chords of sine partials, each fading into the next every eight seconds.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kRate = 22050;
constexpr int kBlock = 1024;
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

bool writePages(ogg_stream_state& os, FILE* out, bool flush) {
  ogg_page page;
  while (flush ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
    if (std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), out) !=
            static_cast<size_t>(page.header_len) ||
        std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), out) !=
            static_cast<size_t>(page.body_len))
      return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[2]) <= 0) {
    std::fprintf(stderr, "usage: make-music FILE SECONDS\n");
    return 2;
  }
  const long total = static_cast<long>(std::atoi(argv[2])) * kRate;
  FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }

  vorbis_info vi;
  vorbis_info_init(&vi);
  // Low quality, as the shipped pieces: small files and quick to write.
  if (vorbis_encode_init_vbr(&vi, 2, kRate, 0.0f) != 0) {
    std::fprintf(stderr, "make-music: the encoder refuses the format\n");
    return 1;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "TITLE", "Benchmark piece");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);

  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  bool ok = writePages(os, out, true);

  long done = 0;
  bool eos = false;
  while (ok && !eos) {
    long n = std::min<long>(kBlock, total - done);
    if (n > 0) {
      float** buf = vorbis_analysis_buffer(&vd, kBlock);
      for (long i = 0; i < n; ++i) {
        double t = static_cast<double>(done + i) / kRate;
        int chord = static_cast<int>(t / kChordSeconds);
        double within = t / kChordSeconds - chord;
        // Raised-cosine crossfade over the last quarter of each chord; ends fade in and out.
        double mix = within < 0.75 ? 0 : 0.5 - 0.5 * std::cos((within - 0.75) / 0.25 * kPi);
        double edge = std::min({1.0, t / 2, (static_cast<double>(total) / kRate - t) / 2});
        for (int c = 0; c < 2; ++c)
          buf[c][i] = static_cast<float>(
              edge * ((1 - mix) * chordSample(chord, t, c) + mix * chordSample(chord + 1, t, c)));
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    } else {
      vorbis_analysis_wrote(&vd, 0);
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        ok = ok && writePages(os, out, false);
        if (packet.e_o_s) eos = true;
      }
    }
  }
  ok = ok && writePages(os, out, true);

  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  ok = std::fclose(out) == 0 && ok;
  if (!ok) std::fprintf(stderr, "make-music: cannot write %s\n", argv[1]);
  return ok ? 0 : 1;
}
