#include "platform/audio/decoder.h"

#include <mpg123.h>
#include <samplerate.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace lv {

namespace {

// libmpg123 before 1.27 needs a global init; later versions ignore it.
void initMpg123() {
  static const bool done = [] {
    mpg123_init();
    return true;
  }();
  (void)done;
}

enum class FileKind { Unknown, Mp3, Ogg };

FileKind sniff(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return FileKind::Unknown;
  unsigned char h[4] = {};
  std::size_t n = std::fread(h, 1, sizeof h, f);
  std::fclose(f);
  if (n < 3) return FileKind::Unknown;
  if (n == 4 && std::memcmp(h, "OggS", 4) == 0) return FileKind::Ogg;
  // An ID3 tag or an MPEG frame sync.
  if (std::memcmp(h, "ID3", 3) == 0 || (h[0] == 0xFF && (h[1] & 0xE0) == 0xE0))
    return FileKind::Mp3;
  return FileKind::Unknown;
}

struct Mpg123Handle {
  mpg123_handle* mh = nullptr;
  bool opened = false;
  Mpg123Handle() = default;
  // A copy would close and delete the same handle twice; the decoder holds it by pointer.
  Mpg123Handle(const Mpg123Handle&) = delete;
  Mpg123Handle& operator=(const Mpg123Handle&) = delete;
  ~Mpg123Handle() {
    if (!mh) return;
    if (opened) mpg123_close(mh);
    mpg123_delete(mh);
  }
  // Opens the file and fixes the output to float in the file's rate and channel count.
  bool open(const std::string& path, long& rate, int& channels) {
    initMpg123();
    int err = 0;
    mh = mpg123_new(nullptr, &err);
    if (!mh) return false;
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Float output has to be the only format offered before the stream opens: a format
    // set afterwards does not apply to the frames already decoded, which then arrive
    // as 16-bit samples read as floats.
    mpg123_format_none(mh);
    const long* rates = nullptr;
    std::size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (std::size_t i = 0; i < rateCount; ++i)
      mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open(mh, path.c_str()) != MPG123_OK) return false;
    opened = true;
    int enc = 0;
    return mpg123_getformat(mh, &rate, &channels, &enc) == MPG123_OK && rate > 0 && channels > 0 &&
           enc == MPG123_ENC_FLOAT_32;
  }
};

class Mp3Decoder : public Decoder {
 public:
  Mp3Decoder(std::unique_ptr<Mpg123Handle> h, long rate, int channels)
      : Decoder(static_cast<int>(rate), channels), h_(std::move(h)) {}

  std::optional<std::uint64_t> sourceFrames() override {
    if (!scanned_) {
      // The scan walks every frame header and returns to the current position.
      mpg123_scan(h_->mh);
      scanned_ = true;
    }
    off_t samples = mpg123_length(h_->mh);
    if (samples < 0) return std::nullopt;
    return static_cast<std::uint64_t>(samples);
  }

 protected:
  std::size_t readSource(float* out, std::size_t frames) override {
    const std::size_t frameBytes = sizeof(float) * static_cast<std::size_t>(sourceChannels());
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    std::size_t want = frames * frameBytes, got = 0;
    while (got < want) {
      std::size_t done = 0;
      int rc = mpg123_read(h_->mh, bytes + got, want - got, &done);
      got += done;
      if (rc == MPG123_NEW_FORMAT) continue;  // format is fixed, so this only announces it
      if (rc != MPG123_OK) break;             // MPG123_DONE or an error: treat both as the end
      if (done == 0) break;
    }
    return got / frameBytes;
  }
  bool seekStart() override { return mpg123_seek(h_->mh, 0, SEEK_SET) >= 0; }

 private:
  std::unique_ptr<Mpg123Handle> h_;
  bool scanned_ = false;
};

class OggDecoder : public Decoder {
 public:
  OggDecoder(std::unique_ptr<OggVorbis_File> vf, int rate, int channels)
      : Decoder(rate, channels), vf_(std::move(vf)) {}
  ~OggDecoder() override { ov_clear(vf_.get()); }
  // A copy would clear the same file twice.
  OggDecoder(const OggDecoder&) = delete;
  OggDecoder& operator=(const OggDecoder&) = delete;

  std::optional<std::uint64_t> sourceFrames() override {
    ogg_int64_t total = ov_pcm_total(vf_.get(), -1);
    if (total < 0) return std::nullopt;
    return static_cast<std::uint64_t>(total);
  }

 protected:
  std::size_t readSource(float* out, std::size_t frames) override {
    std::size_t got = 0;
    const int ch = sourceChannels();
    while (got < frames) {
      float** pcm = nullptr;
      int section = 0;
      long n = ov_read_float(vf_.get(), &pcm,
                             static_cast<int>(std::min<std::size_t>(frames - got, 4096)), &section);
      if (n == OV_HOLE) continue;  // a gap in the data; the decoder resynchronises
      if (n <= 0) break;
      // A chained file may change its channel count; keep the first stream's layout.
      int have = ov_info(vf_.get(), section) ? ov_info(vf_.get(), section)->channels : ch;
      for (long i = 0; i < n; ++i)
        for (int c = 0; c < ch; ++c) out[(got + i) * ch + c] = pcm[std::min(c, have - 1)][i];
      got += static_cast<std::size_t>(n);
    }
    return got;
  }
  bool seekStart() override { return ov_pcm_seek(vf_.get(), 0) == 0; }

 private:
  std::unique_ptr<OggVorbis_File> vf_;
};

static_assert(!std::is_copy_constructible_v<Mpg123Handle> &&
              !std::is_copy_assignable_v<Mpg123Handle>);
static_assert(!std::is_copy_constructible_v<OggDecoder> && !std::is_copy_assignable_v<OggDecoder>);

std::unique_ptr<OggVorbis_File> openOgg(const std::string& path, int& rate, int& channels) {
  auto vf = std::make_unique<OggVorbis_File>();
  if (ov_fopen(path.c_str(), vf.get()) != 0) return nullptr;
  vorbis_info* info = ov_info(vf.get(), -1);
  if (!info || info->rate <= 0 || info->channels <= 0) {
    ov_clear(vf.get());
    return nullptr;
  }
  rate = static_cast<int>(info->rate);
  channels = info->channels;
  return vf;
}

}  // namespace

std::unique_ptr<Decoder> Decoder::open(const std::string& path) {
  switch (sniff(path)) {
    case FileKind::Mp3: {
      auto h = std::make_unique<Mpg123Handle>();
      long rate = 0;
      int channels = 0;
      if (!h->open(path, rate, channels)) return nullptr;
      return std::unique_ptr<Decoder>(new Mp3Decoder(std::move(h), rate, channels));
    }
    case FileKind::Ogg: {
      int rate = 0, channels = 0;
      auto vf = openOgg(path, rate, channels);
      if (!vf) return nullptr;
      return std::unique_ptr<Decoder>(new OggDecoder(std::move(vf), rate, channels));
    }
    case FileKind::Unknown:
      break;
  }
  return nullptr;
}

Decoder::~Decoder() {
  if (resampler_) src_delete(resampler_);
}

std::optional<Millis> Decoder::lengthMs() {
  auto frames = sourceFrames();
  if (!frames) return std::nullopt;
  return static_cast<Millis>(*frames * 1000 / static_cast<std::uint64_t>(rate_));
}

bool Decoder::nextChunk() {
  constexpr std::size_t chunk = 1024;
  const auto ch = static_cast<std::size_t>(channels_);
  source_.resize(chunk * ch);
  for (;;) {
    std::size_t got = readSource(source_.data(), chunk);
    if (got == 0) {
      // The file's end: go round again, unless a whole pass gave nothing (would spin forever).
      if (loopsLeft_ != 0 && sincePassStart_ > 0 && seekStart()) {
        if (loopsLeft_ > 0) --loopsLeft_;
        sincePassStart_ = 0;
        continue;
      }
      sourceEnded_ = true;
      return false;
    }
    sincePassStart_ += got;
    // Mono is centred on both sides; beyond two channels only the front left and right are
    // kept (Vorbis orders them left, centre, right from three channels on; four are two pairs).
    const std::size_t right = ch == 1 ? 0 : ch == 2 || ch == 4 ? 1 : 2;
    input_.resize(got * kPlaybackChannels);
    for (std::size_t i = 0; i < got; ++i) {
      input_[2 * i] = source_[i * ch];
      input_[2 * i + 1] = source_[i * ch + right];
    }
    inputPos_ = 0;
    inputLen_ = got;
    return true;
  }
}

std::size_t Decoder::readFloat(float* out, std::size_t frames) {
  std::size_t n = 0;
  const bool resample = rate_ != kPlaybackRate;
  if (resample && !resampler_ && !ended_) {
    int error = 0;
    resampler_ = src_new(SRC_SINC_MEDIUM_QUALITY, kPlaybackChannels, &error);
    if (!resampler_) ended_ = true;
  }
  while (n < frames && !ended_) {
    if (inputPos_ == inputLen_ && !sourceEnded_) nextChunk();
    if (!resample) {
      if (inputPos_ == inputLen_) {
        ended_ = true;
        break;
      }
      std::size_t take = std::min(frames - n, inputLen_ - inputPos_);
      std::copy_n(input_.data() + inputPos_ * kPlaybackChannels, take * kPlaybackChannels,
                  out + n * kPlaybackChannels);
      inputPos_ += take;
      n += take;
      continue;
    }
    SRC_DATA d{};
    d.data_in = input_.data() + inputPos_ * kPlaybackChannels;
    d.input_frames = static_cast<long>(inputLen_ - inputPos_);
    d.data_out = out + n * kPlaybackChannels;
    d.output_frames = static_cast<long>(frames - n);
    d.src_ratio = static_cast<double>(kPlaybackRate) / rate_;
    // At the end the filter gives out what it still holds.
    d.end_of_input = sourceEnded_ ? 1 : 0;
    if (src_process(resampler_, &d) != 0) {
      ended_ = true;
      break;
    }
    inputPos_ += static_cast<std::size_t>(d.input_frames_used);
    n += static_cast<std::size_t>(d.output_frames_gen);
    if (sourceEnded_ && d.output_frames_gen == 0 && inputPos_ == inputLen_) ended_ = true;
  }
  return n;
}

std::size_t Decoder::readS16(std::int16_t* out, std::size_t frames) {
  float tmp[512];
  std::size_t total = 0;
  while (total < frames) {
    std::size_t want = std::min<std::size_t>(frames - total, 256);
    std::size_t got = readFloat(tmp, want);
    for (std::size_t i = 0; i < got * 2; ++i) out[total * 2 + i] = toS16(tmp[i]);
    total += got;
    if (got < want) break;
  }
  return total;
}

void Decoder::setLoops(int loops) { loopsLeft_ = loops; }

namespace {

void append(std::vector<float>& pcm, const float* from, std::size_t n) {
  pcm.insert(pcm.end(), from, from + n);
}

void append(std::vector<std::int16_t>& pcm, const float* from, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) pcm.push_back(toS16(from[i]));
}

template <class Sample>
std::optional<std::vector<Sample>> decodeWhole(const std::string& path) {
  auto dec = Decoder::open(path);
  if (!dec) return std::nullopt;
  std::vector<Sample> pcm;
  // Room for what decodes, by the file's own frame count (its length in whole milliseconds
  // fell short, and the vector then doubled); converted from another rate the filter gives
  // out a few frames more.
  if (auto frames = dec->sourceFrames()) {
    const auto rate = static_cast<std::uint64_t>(dec->sourceRate());
    const std::uint64_t out =
        (*frames * kPlaybackRate + rate - 1) / rate + (rate == kPlaybackRate ? 0 : 64);
    pcm.reserve(static_cast<std::size_t>(out) * kPlaybackChannels);
  }
  float chunk[4096 * 2];
  for (;;) {
    std::size_t n = dec->readFloat(chunk, 4096);
    append(pcm, chunk, n * 2);
    if (n < 4096) break;
  }
  // Where the count was missing or wrong, what the vector grew by is given back.
  if (pcm.capacity() - pcm.size() > pcm.size() / 64) pcm.shrink_to_fit();
  return pcm;
}

}  // namespace

std::optional<std::vector<float>> decodeAll(const std::string& path) {
  return decodeWhole<float>(path);
}

std::optional<std::vector<std::int16_t>> decodeAll16(const std::string& path) {
  return decodeWhole<std::int16_t>(path);
}

std::optional<Millis> soundLengthMs(const std::string& path) {
  // Opening reads only the headers; the MP3 length then needs one pass over the frame
  // headers, which is far cheaper than decoding.
  auto dec = Decoder::open(path);
  if (!dec) return std::nullopt;
  return dec->lengthMs();
}

}  // namespace lv
