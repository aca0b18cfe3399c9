// Ogg Vorbis through libvorbisfile, reading from a byte source. A file is
// split into its links by one walk of its pages (OggLinks.h), each opened on
// its own when it starts to play; every link is converted to the first
// link's rate and channel count, so that each plays at its own speed and
// pitch and the length is the sum of the links'. A link that cannot play (a
// rate no real file has, headers the library refuses, no audio) is left out
// of both. A stream that cannot seek (radio) is decoded as it comes, its
// links told apart as the walk tells them, each block converted from the
// rate of the link it belongs to. Audio lost to a damaged page plays as
// silence, so that what follows plays at the place its granule positions
// give, on both paths.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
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
  const std::vector<ByteRange>* junk = nullptr;  // read as zeros
};

size_t ReadCallback(void* buffer, size_t size, size_t count, void* data) {
  if (size == 0) return 0;
  auto* window = static_cast<Window*>(data);
  size_t wanted = size * count;
  const int64_t at = window->source->Tell();
  if (window->bytes.end >= 0) {
    const int64_t left = window->bytes.end - at;
    wanted = left > 0 ? std::min(wanted, static_cast<size_t>(left)) : 0;
  }
  const size_t got = window->source->Read(buffer, wanted);
  if (window->junk) {
    const int64_t end = at + static_cast<int64_t>(got);
    auto junk = std::upper_bound(window->junk->begin(), window->junk->end(), at,
                                 [](int64_t offset, const ByteRange& range) { return offset < range.end; });
    for (; junk != window->junk->end() && junk->begin < end; ++junk) {
      const int64_t from = std::max(junk->begin, at);
      const int64_t to = std::min(junk->end, end);
      std::memset(static_cast<char*>(buffer) + (from - at), 0, static_cast<size_t>(to - from));
    }
  }
  return got / size;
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

// Errors or gaps the library may report in a row, with nothing more read
// from the source between them, before it is taken to be stuck.
constexpr int kMostStillReports = 64;

bool Playable(const vorbis_info* info) {
  return info && info->channels > 0 && info->rate >= static_cast<long>(kLeastVorbisRate) &&
         info->rate <= static_cast<long>(kMostVorbisRate);
}

class VorbisFile {
 public:
  VorbisFile(ByteSource& source, ByteRange bytes, const std::vector<ByteRange>* junk = nullptr)
      : window_{&source, bytes, junk} {}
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
  // The same ranges, kept elsewhere from now on.
  void MoveJunk(const std::vector<ByteRange>* junk) { window_.junk = junk; }

 private:
  Window window_;
  OggVorbis_File file_{};
  bool open_ = false;
};

struct Link {
  ByteRange bytes;
  std::vector<ByteRange> junk;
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
    source_ = OpenVorbisLinkStream(std::move(source_), &givenPosition_);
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

  // Takes the links' formats and lengths from the walk; only the first is
  // opened, and only it is passed over if the library refuses it.
  bool OpenLinks() {
    std::vector<VorbisLink> walked = WalkVorbisLinks(*source_);
    size_t first = 0;
    std::unique_ptr<VorbisFile> file;
    for (; first < walked.size(); ++first) {
      file = std::make_unique<VorbisFile>(*source_, walked[first].bytes, &walked[first].junk);
      if (file->Open()) break;
    }
    if (first == walked.size()) return false;
    format_ = {walked[first].rate, OutputChannels(static_cast<int>(walked[first].channels))};
    int64_t total = 0;
    for (size_t i = first; i < walked.size(); ++i) {
      VorbisLink& link = walked[i];
      const auto out = static_cast<int64_t>(
          RateConverter::OutputFrames(static_cast<uint64_t>(link.frames), link.rate, format_.rate));
      links_.push_back({link.bytes, std::move(link.junk), link.rate, total, out});
      total += out;
    }
    length_ = total;
    file->MoveJunk(&links_[0].junk);
    file_ = std::move(file);
    current_ = 0;
    fresh_ = true;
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
      auto file = std::make_unique<VorbisFile>(*source_, links_[link].bytes, &links_[link].junk);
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
    ForgetGaps();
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
      } else if (seekable && wanted > 0 && afterGap_) {
        // What a gap cost near the link's end, where no later granule
        // position told it, plays as silence before the next link.
        std::fill_n(pending_.begin(), wanted * format_.channels, int16_t{0});
        pendingFrames_ = wanted;
        linkOut_ += wanted;
        return true;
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

  void ForgetGaps() {
    afterGap_ = false;
    lastTell_ = -1;
    silence_ = 0;
  }

  // Feeds the converter one block from libvorbisfile. ov_read returns one
  // link's audio per call, so the block has a single rate and channel
  // count, which ov_info gives after the call.
  void Decode() {
    fresh_ = false;
    if (silence_ > 0) {
      const auto frames = static_cast<size_t>(std::min<int64_t>(silence_, kBlockFrames));
      std::fill_n(raw_.begin(), frames * format_.channels, int16_t{0});
      converter_->Push(raw_.data(), frames);
      silence_ -= static_cast<int64_t>(frames);
      return;
    }
    int section = 0;
    // Half the buffer, so that mono doubled to stereo still fits.
    const long got = ov_read(file_->Get(), reinterpret_cast<char*>(raw_.data()), static_cast<int>(raw_.size()), 0, 2,
                             1, &section);
    if (got == OV_HOLE) {  // a gap in the data; decoding goes on after it
      // The block after the gap is not lapped with the one before it, whose
      // neighbour was lost: the two together come out louder than either.
      vorbis_synthesis_restart(&file_->Get()->vd);
      afterGap_ = true;
      return;
    }
    // A link whose headers the library refuses: it reads on to the next
    // one, as long as the refusals move it on through the data.
    if (got < 0) {
      refusedStill_ = source_->Tell() == refusedAt_ ? refusedStill_ + 1 : 0;
      refusedAt_ = source_->Tell();
      if (refusedStill_ < kMostStillReports) return;
    }
    const vorbis_info* info = ov_info(file_->Get(), -1);
    if (got == 0 && length_ < 0 && afterGap_ && lastTell_ >= 0 && givenPosition_ > lastTell_ && info) {
      // The library moves its position on at no end-of-stream page, so
      // what a gap cost before the stream's last page plays as silence at
      // its end, as on the file path.
      silence_ = std::min<int64_t>(givenPosition_ - lastTell_, kMostGapSeconds * info->rate);
      afterGap_ = false;
      return;
    }
    if (got <= 0 || !info || info->channels <= 0) {
      inputEnded_ = true;
      return;
    }
    // A link of a stream at a rate no real file has is passed over.
    if (!Playable(info)) return;
    const auto channels = static_cast<unsigned>(info->channels);
    const size_t frames = static_cast<size_t>(got) / (sizeof(int16_t) * channels);
    // A link of its own on the radio path: its positions start anew.
    const long serial = ov_serialnumber(file_->Get(), -1);
    if (serial != serial_) {
      serial_ = serial;
      ForgetGaps();
    }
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
    // After a gap, the library's position jumps at the first granule
    // position it meets: the audio lost before it plays as silence.
    const ogg_int64_t tell = ov_pcm_tell(file_->Get());
    const auto start = tell - static_cast<ogg_int64_t>(frames);
    if (afterGap_ && lastTell_ >= 0 && start > lastTell_) {
      silence_ = std::min<int64_t>(start - lastTell_, kMostGapSeconds * info->rate);
    }
    lastTell_ = tell;
  }

  std::unique_ptr<ByteSource> source_;
  PcmFormat format_;
  int64_t length_ = -1;
  std::vector<Link> links_;  // empty for a stream that cannot seek
  size_t current_ = 0;
  std::unique_ptr<VorbisFile> file_;
  bool fresh_ = false;  // nothing read from file_ since it was opened
  bool afterGap_ = false;     // the library reported a gap in this link
  ogg_int64_t lastTell_ = -1;  // its position after the last block
  int64_t silence_ = 0;        // frames of silence still to play for a gap
  int64_t givenPosition_ = -1;  // radio: the last granule position handed to the library
  long serial_ = 0;            // of the link the last block came from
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
