// Streaming sound decoders (MP3 through libmpg123, Ogg Vorbis through libvorbisfile) that
// deliver PCM at the app's playback format: 22050 Hz, stereo.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/types.h"

namespace lv {

constexpr int kPlaybackRate = 22050;
constexpr int kPlaybackChannels = 2;

class Decoder {
 public:
  // Opens an MP3 or Ogg Vorbis file (chosen by its first bytes); null when it cannot be read.
  static std::unique_ptr<Decoder> open(const std::string& path);
  virtual ~Decoder() = default;

  // The file's own format; reads are converted to 22050 Hz stereo regardless.
  int sourceRate() const { return rate_; }
  int sourceChannels() const { return channels_; }
  // Length of the whole file; may scan the file once (MP3 without a length header).
  virtual std::optional<Millis> lengthMs() = 0;

  // Reads up to `frames` interleaved stereo frames at 22050 Hz; fewer only at the end.
  std::size_t readFloat(float* out, std::size_t frames);
  std::size_t readS16(std::int16_t* out, std::size_t frames);
  // Back to the first frame, for looping; false when the file cannot seek.
  bool rewind();

 protected:
  Decoder(int rate, int channels) : rate_(rate), channels_(channels) {}
  // Interleaved float frames in the file's own rate and channel count; 0 at the end.
  virtual std::size_t readSource(float* out, std::size_t frames) = 0;
  virtual bool seekStart() = 0;

 private:
  bool nextStereoFrame(float frame[2]);
  std::size_t readResampled(float* out, std::size_t frames);

  int rate_;
  int channels_;
  std::vector<float> buf_;  // source frames not yet used
  std::size_t bufPos_ = 0;  // in frames
  std::size_t bufLen_ = 0;  // in frames
  bool eof_ = false;
  // Linear interpolation state, used only when the rate differs.
  bool primed_ = false;
  float prev_[2] = {0, 0}, cur_[2] = {0, 0};
  double frac_ = 0;
};

// Decodes a whole file into interleaved 22050 Hz stereo floats; nothing when unreadable.
std::optional<std::vector<float>> decodeAll(const std::string& path);

// Length of a sound file without decoding it (frame scan or stream header).
std::optional<Millis> soundLengthMs(const std::string& path);

}  // namespace lv
