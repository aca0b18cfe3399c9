// Ogg Vorbis through libvorbisfile, reading from a byte source. A file is
// split into its links (OggLinks.h), each opened on its own; every link is
// converted to the first link's rate and channel count, so that each plays
// at its own speed and pitch and the length is the sum of the links'. A
// link that cannot play (a rate no real file has, no audio that decodes)
// is left out of both. A stream that cannot seek (radio) is decoded as it
// comes, each block converted from the rate of the link it belongs to.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "sono/core/Decoder.h"
#include "sono/core/OggLinks.h"
#include "sono/core/PcmMix.h"
#include "sono/core/RateConverter.h"

namespace sono {
namespace {

// The bytes one OggVorbis_File reads: a link of a file, or a whole stream
// (end -1: as far as it goes).
struct Window {
  ByteSource* source;
  ByteRange bytes;
};

size_t ReadCallback(void* buffer, size_t size, size_t count, void* data) {
  if (size == 0) return 0;
  auto* window = static_cast<Window*>(data);
  size_t wanted = size * count;
  if (window->bytes.end >= 0) {
    const int64_t left = window->bytes.end - window->source->Tell();
    wanted = left > 0 ? std::min(wanted, static_cast<size_t>(left)) : 0;
  }
  return window->source->Read(buffer, wanted) / size;
}

int SeekCallback(void* data, ogg_int64_t offset, int whence) {
  auto* window = static_cast<Window*>(data);
  int64_t target = offset;
  if (whence == SEEK_CUR) {
    target += window->source->Tell() - window->bytes.begin;
  } else if (whence == SEEK_END) {
    target += window->bytes.end - window->bytes.begin;
  } else if (whence != SEEK_SET) {
    return -1;
  }
  if (target < 0 || target > window->bytes.end - window->bytes.begin) return -1;
  return window->source->Seek(window->bytes.begin + target) ? 0 : -1;
}

long TellCallback(void* data) {
  auto* window = static_cast<Window*>(data);
  return static_cast<long>(window->source->Tell() - window->bytes.begin);
}

// Rates real files use, with room to spare; past them a link's rate is
// taken for damage, not played.
constexpr long kLeastRate = 1000;
constexpr long kMostRate = 384000;

// Errors or gaps the library may report in a row, with nothing more read
// from the source between them, before it is taken to be stuck.
constexpr int kMostStillReports = 64;

bool Playable(const vorbis_info* info) {
  return info && info->channels > 0 && info->rate >= kLeastRate && info->rate <= kMostRate;
}

class VorbisFile {
 public:
  VorbisFile(ByteSource& source, ByteRange bytes) : window_{&source, bytes} {}
  ~VorbisFile() {
    if (open_) ov_clear(&file_);
  }
  VorbisFile(const VorbisFile&) = delete;
  VorbisFile& operator=(const VorbisFile&) = delete;

  bool Open() {
    ov_callbacks callbacks{};
    callbacks.read_func = ReadCallback;
    if (window_.bytes.end >= 0) {
      if (!window_.source->Seek(window_.bytes.begin)) return false;
      callbacks.seek_func = SeekCallback;
      callbacks.tell_func = TellCallback;
    }
    open_ = ov_open_callbacks(&window_, &file_, nullptr, 0, callbacks) == 0;
    return open_;
  }
  OggVorbis_File* Get() { return &file_; }

  // Whether any of its audio decodes, read from where it stands. The
  // library reports each gap in the data once and reads on after it.
  bool Decodes() {
    std::vector<char> buffer(4096);
    int section = 0;
    int64_t at = -1;
    for (int still = 0; still < kMostStillReports;) {
      const long got = ov_read(&file_, buffer.data(), static_cast<int>(buffer.size()), 0, 2, 1, &section);
      if (got > 0) return true;
      if (got != OV_HOLE) return false;
      still = window_.source->Tell() == at ? still + 1 : 0;
      at = window_.source->Tell();
    }
    return false;
  }

 private:
  Window window_;
  OggVorbis_File file_{};
  bool open_ = false;
};

struct Link {
  ByteRange bytes;
  uint32_t rate = 0;
  int64_t outStart = 0;   // where it starts in the decoder's output
  int64_t outFrames = 0;  // its length in output frames
};

uint32_t OutputChannels(int channels) { return channels == 1 ? 1 : 2; }

class VorbisDecoder final : public Decoder {
 public:
  explicit VorbisDecoder(std::unique_ptr<ByteSource> source) : source_(std::move(source)) {}

  bool Open() {
    if (source_->CanSeek() && source_->Size() >= 0) return OpenLinks();
    file_ = std::make_unique<VorbisFile>(*source_, ByteRange{0, -1});
    if (!file_->Open()) return false;
    const vorbis_info* info = ov_info(file_->Get(), -1);
    if (!Playable(info)) return false;
    format_ = {static_cast<uint32_t>(info->rate), OutputChannels(info->channels)};
    return true;
  }

  PcmFormat Format() const override { return format_; }
  int64_t LengthFrames() const override { return length_; }

  size_t Read(int16_t* out, size_t maxFrames) override {
    size_t written = 0;
    while (written < maxFrames) {
      if (pendingAt_ == pendingFrames_ && !Refill()) break;
      const size_t count = std::min(maxFrames - written, pendingFrames_ - pendingAt_);
      const size_t channels = format_.channels;
      std::copy_n(pending_.data() + pendingAt_ * channels, count * channels, out + written * channels);
      pendingAt_ += count;
      written += count;
    }
    return written;
  }

  bool Seek(uint64_t frame) override {
    if (length_ < 0 || frame > static_cast<uint64_t>(length_)) return false;
    pendingAt_ = pendingFrames_ = 0;
    // The end itself: a damaged stream may hold audio past what its last
    // page counts, which must not play after a seek to the length.
    if (frame == static_cast<uint64_t>(length_)) {
      ended_ = true;
      return true;
    }
    size_t link = 0;
    while (link + 1 < links_.size() && links_[link + 1].outStart <= static_cast<int64_t>(frame)) ++link;
    if (!Enter(link, frame - static_cast<uint64_t>(links_[link].outStart))) return false;
    ended_ = false;
    return true;
  }

 private:
  static constexpr size_t kBlockFrames = 4096;

  // Opens every link once for its format and length, and decodes a little
  // of it; only the one playing stays open.
  bool OpenLinks() {
    // A file that ends in the stream it begins with is taken for a single
    // stream unless a few pages across it say otherwise; any other is
    // walked page by page. The library's own bisection over a chain leaks
    // when a link is damaged.
    std::vector<ByteRange> ranges{{0, source_->Size()}};
    if (!EndsInFirstStream(*source_) || !LinksHoldUp(*source_, ranges)) ranges = FindVorbisLinks(*source_);
    int64_t total = 0;
    for (const ByteRange& bytes : ranges) {
      if (!HoldsAudioPage(*source_, bytes)) continue;
      VorbisFile file(*source_, bytes);
      if (!file.Open()) continue;  // a link too damaged to play is left out
      const vorbis_info* info = ov_info(file.Get(), -1);
      const ogg_int64_t frames = ov_pcm_total(file.Get(), -1);
      if (!Playable(info) || frames <= 0 || !file.Decodes()) continue;
      if (links_.empty()) format_ = {static_cast<uint32_t>(info->rate), OutputChannels(info->channels)};
      const auto rate = static_cast<uint32_t>(info->rate);
      const auto out = static_cast<int64_t>(RateConverter::OutputFrames(static_cast<uint64_t>(frames), rate, format_.rate));
      links_.push_back({bytes, rate, total, out});
      total += out;
    }
    if (links_.empty()) return false;
    length_ = total;
    return Enter(0, 0);
  }

  // Makes `link` the one playing, from `frame` frames into its output. The
  // start of a link is where a fresh open stands: it is reached by opening
  // the link again, not by a seek, which the library refuses on some files
  // that play (a cut file with video beside the audio).
  bool Enter(size_t link, uint64_t frame) {
    converter_ = &ConverterFor(links_[link].rate);
    draining_ = nullptr;
    const uint64_t input = converter_->Restart(frame);
    if (link != current_ || !file_ || (input == 0 && !fresh_)) {
      file_.reset();
      current_ = link;
      auto file = std::make_unique<VorbisFile>(*source_, links_[link].bytes);
      if (!file->Open()) return false;
      file_ = std::move(file);
      fresh_ = true;
    }
    if (input > 0) {
      fresh_ = false;
      if (ov_pcm_seek(file_->Get(), static_cast<ogg_int64_t>(input)) != 0) return false;
    }
    linkOut_ = frame;
    inputEnded_ = false;
    return true;
  }

  // One converter per rate met, built once: building one costs a table. A
  // stream that keeps changing rate does not make them pile up.
  RateConverter& ConverterFor(uint32_t rate) {
    auto found = converters_.find(rate);
    if (found != converters_.end()) return *found->second;
    constexpr size_t kMostKept = 8;
    if (converters_.size() >= kMostKept) {
      std::erase_if(converters_, [&](const auto& entry) {
        return entry.second.get() != converter_ && entry.second.get() != draining_;
      });
    }
    auto made = std::make_unique<RateConverter>(rate, format_.rate, format_.channels);
    RateConverter& converter = *made;
    converters_.emplace(rate, std::move(made));
    return converter;
  }

  // Decodes the next block into pending_.
  bool Refill() {
    pendingAt_ = pendingFrames_ = 0;
    while (!ended_ && file_) {
      // The link before a change of rate plays out first.
      if (draining_) {
        pendingFrames_ = draining_->Pull(pending_.data(), kBlockFrames, true);
        if (pendingFrames_ > 0) return true;
        draining_ = nullptr;
      }
      const bool seekable = length_ >= 0;
      size_t wanted = kBlockFrames;
      if (seekable) {
        const auto left = static_cast<uint64_t>(links_[current_].outFrames) - linkOut_;
        wanted = static_cast<size_t>(std::min<uint64_t>(wanted, left));
      }
      if (converter_ && wanted > 0) {
        pendingFrames_ = converter_->Pull(pending_.data(), wanted, inputEnded_);
        linkOut_ += pendingFrames_;
        if (pendingFrames_ > 0) return true;
      }
      if (wanted > 0 && !inputEnded_) {
        Decode();
      } else if (seekable) {
        // A link the library will not enter after all is passed over.
        size_t next = current_ + 1;
        while (next < links_.size() && !Enter(next, 0)) ++next;
        if (next >= links_.size()) ended_ = true;
      } else {
        ended_ = true;
      }
    }
    return false;
  }

  // Feeds the converter one block from libvorbisfile. ov_read returns one
  // link's audio per call, so the block has a single rate and channel
  // count, which ov_info gives after the call.
  void Decode() {
    fresh_ = false;
    int section = 0;
    // Half the buffer, so that mono doubled to stereo still fits.
    const long got = ov_read(file_->Get(), reinterpret_cast<char*>(raw_.data()), static_cast<int>(raw_.size()), 0, 2,
                             1, &section);
    if (got == OV_HOLE) return;  // a gap in the data; decoding goes on after it
    // A link whose headers the library refuses: it reads on to the next
    // one, as long as the refusals move it on through the data.
    if (got < 0) {
      refusedStill_ = source_->Tell() == refusedAt_ ? refusedStill_ + 1 : 0;
      refusedAt_ = source_->Tell();
      if (refusedStill_ < kMostStillReports) return;
    }
    const vorbis_info* info = ov_info(file_->Get(), -1);
    if (got <= 0 || !info || info->channels <= 0) {
      inputEnded_ = true;
      return;
    }
    // A link of a stream at a rate no real file has is passed over.
    if (!Playable(info)) return;
    const auto channels = static_cast<unsigned>(info->channels);
    const size_t frames = static_cast<size_t>(got) / (sizeof(int16_t) * channels);
    ConvertChannels(raw_.data(), channels, raw_.data(), format_.channels, frames, ChannelOrder::Vorbis);
    // A stream that changes rate goes on at the new one once what the old
    // link's conversion still holds has played.
    const auto rate = static_cast<uint32_t>(info->rate);
    if (!converter_ || converter_->InRate() != rate) {
      draining_ = converter_;
      converter_ = &ConverterFor(rate);
      converter_->Restart(0);
    }
    converter_->Push(raw_.data(), frames);
  }

  std::unique_ptr<ByteSource> source_;
  PcmFormat format_;
  int64_t length_ = -1;
  std::vector<Link> links_;  // empty for a stream that cannot seek
  size_t current_ = 0;
  std::unique_ptr<VorbisFile> file_;
  bool fresh_ = false;  // nothing read from file_ since it was opened
  int64_t refusedAt_ = -1;  // where the source stood at the last error
  int refusedStill_ = 0;    // errors since, with nothing more read
  std::map<uint32_t, std::unique_ptr<RateConverter>> converters_;  // by input rate
  RateConverter* converter_ = nullptr;  // of the link playing
  RateConverter* draining_ = nullptr;   // of the link before a change of rate, playing out
  uint64_t linkOut_ = 0;  // output frames into the current link
  bool inputEnded_ = false;
  bool ended_ = false;
  std::vector<int16_t> raw_ = std::vector<int16_t>(8192);
  std::vector<int16_t> pending_ = std::vector<int16_t>(kBlockFrames * 2);
  size_t pendingAt_ = 0;
  size_t pendingFrames_ = 0;
};

}  // namespace

std::unique_ptr<Decoder> OpenVorbisDecoder(std::unique_ptr<ByteSource> source) {
  if (!source) return nullptr;
  auto decoder = std::make_unique<VorbisDecoder>(std::move(source));
  if (!decoder->Open()) return nullptr;
  return decoder;
}

}  // namespace sono
