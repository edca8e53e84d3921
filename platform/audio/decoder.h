// Streaming sound decoders (MP3 through libmpg123, Ogg Vorbis through libvorbisfile) that
// deliver PCM at the app's playback format: 22050 Hz, stereo. Other rates go through
// libsamplerate's band-limited converter: plain interpolation (and SDL2's own stream converter,
// which filters at the source's half rate only) folds everything above 11 kHz back into the
// audible band.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/types.h"

struct SRC_STATE_tag;

namespace lv {

constexpr int kPlaybackRate = 22050;
constexpr int kPlaybackChannels = 2;

class Decoder {
 public:
  // Opens an MP3 or Ogg Vorbis file (chosen by its first bytes); null when it cannot be read.
  static std::unique_ptr<Decoder> open(const std::string& path);
  virtual ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // The file's own format; reads are converted to 22050 Hz stereo regardless.
  int sourceRate() const { return rate_; }
  int sourceChannels() const { return channels_; }
  // Length of the whole file in frames at its own rate; may scan the file once (MP3 without a
  // length header).
  virtual std::optional<std::uint64_t> sourceFrames() = 0;
  std::optional<Millis> lengthMs();

  // Reads up to `frames` interleaved stereo frames at 22050 Hz; fewer only at the end.
  std::size_t readFloat(float* out, std::size_t frames);
  std::size_t readS16(std::int16_t* out, std::size_t frames);
  // Plays the file this many times more after the first (-1: for ever). The passes follow one
  // another in one conversion, so the loop point has no gap. A file that cannot seek back, or
  // whose pass gave nothing, ends there.
  void setLoops(int loops);

 protected:
  Decoder(int rate, int channels) : rate_(rate), channels_(channels) {}
  // Interleaved float frames in the file's own rate and channel count; 0 at the end.
  virtual std::size_t readSource(float* out, std::size_t frames) = 0;
  virtual bool seekStart() = 0;

 private:
  // Decodes the next chunk (going round for a loop) as stereo at the file's rate into input_;
  // false once the last pass has ended.
  bool nextChunk();

  int rate_;
  int channels_;
  SRC_STATE_tag* resampler_ = nullptr;       // only when the rate differs
  std::vector<float> source_;                // one chunk in the file's layout
  std::vector<float> input_;                 // the same as stereo, not yet converted
  std::size_t inputPos_ = 0, inputLen_ = 0;  // frames
  int loopsLeft_ = 0;
  std::size_t sincePassStart_ = 0;  // source frames
  bool sourceEnded_ = false, ended_ = false;
};

// Decodes a whole file into interleaved 22050 Hz stereo floats; nothing when unreadable.
std::optional<std::vector<float>> decodeAll(const std::string& path);
// The same as 16-bit samples, in half the memory: how the mixer holds short sounds.
std::optional<std::vector<std::int16_t>> decodeAll16(const std::string& path);

// A sample as 16 bits and back (full scale is ±32767).
inline std::int16_t toS16(float v) {
  const float c = v < -1.f ? -1.f : v > 1.f ? 1.f : v;
  return static_cast<std::int16_t>(c * 32767.f + (c < 0 ? -0.5f : 0.5f));
}
inline float fromS16(std::int16_t v) { return static_cast<float>(v) * (1.f / 32767.f); }

// Length of a sound file without decoding it (frame scan or stream header).
std::optional<Millis> soundLengthMs(const std::string& path);

}  // namespace lv
