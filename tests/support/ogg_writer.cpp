/*
 * Encodes frames pulled from a callback into an Ogg file with a single Vorbis stream. Each block
 * passes through the Vorbis analysis and comes out as packets, which gather in the Ogg stream
 * until writePages moves finished pages to disk. A failed write ends the loop, but the clean-up
 * and the close still run.
 */
#include "tests/support/ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>

namespace lvtest {

namespace {

constexpr int kBlock = 1024;

// With flush, whatever is waiting goes out even as a short page; without it, only pages libogg
// considers full enough leave, and the rest waits for more packets.
bool writePages(ogg_stream_state& os, std::FILE* out, bool flush) {
  ogg_page page;
  while (flush ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
    if (std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), out) !=
            static_cast<std::size_t>(page.header_len) ||
        std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), out) !=
            static_cast<std::size_t>(page.body_len))
      return false;
  }
  return true;
}

}  // namespace

bool writeOggVorbis(const std::string& path, int rate, int channels, float quality,
                    const OggFrameSource& source, const std::string& title) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
    vorbis_info_clear(&vi);
    return false;
  }
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) {
    vorbis_info_clear(&vi);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  if (!title.empty()) vorbis_comment_add_tag(&vc, "TITLE", title.c_str());
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);

  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  // The flush makes the audio start on a fresh page, as Vorbis in Ogg requires.
  bool ok = writePages(os, out, true);

  bool ended = false;
  while (ok && !ended) {
    float** planes = vorbis_analysis_buffer(&vd, kBlock);
    const int n = source(planes, kBlock);
    // Writing no frames tells the encoder the stream is over; it then flushes its last packets.
    vorbis_analysis_wrote(&vd, n);
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        ok = ok && writePages(os, out, false);
      }
    }
    // Checked only after the empty block has been through the encoder, so its last packets are in
    // the stream before the final flush.
    ended = n <= 0;
  }
  ok = ok && writePages(os, out, true);

  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  // Closing comes first in the condition so that it happens even after a failure; buffered data
  // may fail to reach the disk only here.
  return std::fclose(out) == 0 && ok;
}

}  // namespace lvtest
