// Writes Ogg Vorbis files of our own making: the mixer tests' tones at any rate and channel
// count, and the benchmark's pieces of any length.
#pragma once

#include <functional>
#include <string>

namespace lvtest {

// Fills planes[c][0 .. most) for every channel c and returns the frames it wrote; 0 ends the file.
using OggFrameSource = std::function<int(float* const* planes, int most)>;

// Encodes at variable bit rate, `quality` from -0.1 to 1, drawing frames from `source` in blocks
// so that a file of any length is written in little memory. False when the encoder refuses the
// format or the file cannot be written whole.
bool writeOggVorbis(const std::string& path, int rate, int channels, float quality,
                    const OggFrameSource& source, const std::string& title = {});

}  // namespace lvtest
