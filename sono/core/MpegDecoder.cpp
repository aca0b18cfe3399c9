// MPEG audio layers I-III through libmpg123, reading from a byte source.
// The output format is locked to the first frame's rate and channel count (of
// frames confirmed in a row, for a source that cannot seek) so that later
// frames in another format are converted rather than changing the meaning of
// positions. Gapless header frames are read here, not by the library, which
// would trust the first one's count for a whole file joined from several:
// MpegParts decides which decoded frames play.
#include <mpg123.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <vector>

#include "sono/core/Decoder.h"
#include "sono/core/MpegParts.h"
#include "sono/core/MpegSync.h"
#include "sono/core/ReplaySource.h"

namespace sono {
namespace {

void InitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
}

struct HandleDeleter {
  void operator()(mpg123_handle* handle) const {
    mpg123_close(handle);
    mpg123_delete(handle);
  }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

mpg123_ssize_t ReadCallback(void* data, void* buffer, size_t size) {
  auto* source = static_cast<ByteSource*>(data);
  const size_t got = source->Read(buffer, size);
  if (got == 0 && source->Failed()) {
    errno = EIO;
    return -1;
  }
  return static_cast<mpg123_ssize_t>(got);
}

off_t SeekCallback(void* data, off_t offset, int whence) {
  auto* source = static_cast<ByteSource*>(data);
  if (!source->CanSeek()) return -1;
  int64_t target = offset;
  if (whence == SEEK_CUR) {
    target += source->Tell();
  } else if (whence == SEEK_END) {
    if (source->Size() < 0) return -1;
    target += source->Size();
  } else if (whence != SEEK_SET) {
    return -1;
  }
  if (!source->Seek(target)) return -1;
  return static_cast<off_t>(source->Tell());
}

// Frames of 16-bit samples from the library's output of one MPEG frame.
size_t OutputFrames(size_t bytes, const PcmFormat& format) { return bytes / format.BytesPerFrame(); }

// The next frame, read and parsed but not decoded; false at the end or
// when the library cannot go on. A few empty rounds in a row (new format
// notices, skipped junk) are normal; an endless run of them means the
// stream has nothing left.
bool NextFrame(mpg123_handle* mh, const ByteSource& source) {
  for (int idle = 0; idle < 64; ++idle) {
    const int result = mpg123_framebyframe_next(mh);
    if (result == MPG123_OK || result == MPG123_NEW_FORMAT) return true;
    if (result != MPG123_NEED_MORE || source.Failed()) return false;
  }
  return false;
}

// Whether the frame just read is a gapless header frame, and what it says;
// `head` gets its header.
bool HeaderFrame(mpg123_handle* mh, GaplessHeader& header, unsigned long& head) {
  head = 0;
  unsigned char* body = nullptr;
  size_t bodySize = 0;
  if (mpg123_framedata(mh, &head, &body, &bodySize) != MPG123_OK || body == nullptr) return false;
  const uint8_t bytes[4] = {static_cast<uint8_t>(head >> 24), static_cast<uint8_t>(head >> 16),
                            static_cast<uint8_t>(head >> 8), static_cast<uint8_t>(head)};
  return ReadGaplessHeader(bytes, body, bodySize, header);
}

class MpegDecoder final : public Decoder {
 public:
  // A source that can seek comes with its parts known; one that cannot
  // learns them as it decodes.
  MpegDecoder(std::unique_ptr<ByteSource> source, Handle handle, PcmFormat format, MpegParts parts,
              MpegFrameClock clock, int64_t length)
      : source_(std::move(source)),
        handle_(std::move(handle)),
        format_(format),
        parts_(std::move(parts)),
        clock_(std::move(clock)),
        learning_(length < 0),
        length_(length) {}

  PcmFormat Format() const override { return format_; }
  int64_t LengthFrames() const override { return length_; }

  // With a known length, exactly that many frames come out: junk between
  // frames can make the library decode more or fewer than its walk
  // counted, and positions, seeks and the end must all agree with the
  // length.
  size_t Read(int16_t* out, size_t maxFrames) override {
    if (length_ >= 0) maxFrames = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(maxFrames), length_ - at_));
    size_t frames = Fill(out, maxFrames);
    // Short of the length, the decoder has nothing more: silence makes up
    // the difference.
    if (length_ >= 0 && frames < maxFrames && ended_) {
      std::fill_n(out + frames * format_.channels, (maxFrames - frames) * format_.channels, int16_t{0});
      frames = maxFrames;
    }
    at_ += static_cast<int64_t>(frames);
    return frames;
  }

  bool Seek(uint64_t frame) override {
    if (length_ < 0 || frame > static_cast<uint64_t>(length_)) return false;
    // The library would find the frame as if all were of the current one's
    // kind: the frame is found here. A frame's data can begin up to 511
    // bytes back, in the frames before it, and the library's own frames
    // before a seek do not always refill that much: a few are decoded as in
    // play, and all output up to the position is dropped. The library's
    // seek reads the frame it lands on, which is decoded before the next is
    // read; where the first output starts is told by its frame's number.
    bool landed = false;
    if (frame < static_cast<uint64_t>(length_)) {
      constexpr int64_t kLeadingFrames = 10;
      const int64_t raw = parts_.RawOf(static_cast<int64_t>(frame));
      const int64_t from = std::max<int64_t>(0, clock_.FrameAt(raw) - kLeadingFrames);
      if (mpg123_seek_frame(handle_.get(), static_cast<off_t>(from), SEEK_SET) < 0) return false;
      dropUntil_ = raw;
      placed_ = false;
      landed = true;
    }
    pending_.clear();
    used_ = 0;
    opened_ = landed;
    at_ = static_cast<int64_t>(frame);
    ended_ = false;
    return true;
  }

 private:
  size_t Pending() const { return (pending_.size() - used_) / format_.channels; }

  // Frames that play, taken from what is decoded in the order decoded.
  size_t Fill(int16_t* out, size_t maxFrames) {
    size_t filled = 0;
    while (filled < maxFrames) {
      if (Pending() == 0 || (learning_ && Undecided())) {
        if (!ended_ && Decode()) continue;
        if (Pending() == 0) break;
      }
      int64_t until = 0;
      MpegParts::Fate fate = parts_.At(rawAt_, until);
      if (rawAt_ < dropUntil_) {
        fate = MpegParts::Fate::Skip;
        until = std::min(until, dropUntil_);
      }
      const size_t run = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(Pending()), until - rawAt_));
      size_t take = run;
      if (fate == MpegParts::Fate::Play) {
        take = std::min(run, maxFrames - filled);
        std::copy_n(pending_.begin() + static_cast<std::ptrdiff_t>(used_), take * format_.channels,
                    out + filled * format_.channels);
        filled += take;
      }
      used_ += take * format_.channels;
      rawAt_ += static_cast<int64_t>(take);
    }
    if (learning_) parts_.Forget(rawAt_);
    return filled;
  }

  // Whether it is not yet known if the next pending frame plays.
  bool Undecided() const {
    int64_t until = 0;
    return parts_.At(rawAt_, until) == MpegParts::Fate::Undecided;
  }

  // Decodes the next frame onto what is pending; false at the end.
  bool Decode() {
    mpg123_handle* mh = handle_.get();
    GaplessHeader header;
    unsigned char* audio = nullptr;
    size_t bytes = 0;
    off_t number = 0;
    if (!opened_ && !NextFrame(mh, *source_)) {
      ended_ = true;
      parts_.End();
      return false;
    }
    opened_ = false;
    unsigned long head = 0;
    const bool isHeader = learning_ && HeaderFrame(mh, header, head);
    if (mpg123_framebyframe_decode(mh, &number, &audio, &bytes) != MPG123_OK) bytes = 0;
    const size_t frames = OutputFrames(bytes, format_);
    if (!placed_ && frames > 0) {
      rawAt_ = clock_.StartOf(static_cast<int64_t>(number));
      placed_ = true;
    }
    if (learning_) parts_.Frame(static_cast<int64_t>(frames), isHeader ? &header : nullptr);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used_));
    used_ = 0;
    const auto* samples = reinterpret_cast<const int16_t*>(audio);
    pending_.insert(pending_.end(), samples, samples + frames * format_.channels);
    return true;
  }

  std::unique_ptr<ByteSource> source_;
  Handle handle_;
  PcmFormat format_;
  MpegParts parts_;
  MpegFrameClock clock_;
  bool learning_;
  int64_t length_;
  int64_t at_ = 0;     // frames delivered since the start or the last seek
  int64_t rawAt_ = 0;  // raw position of the first pending frame
  int64_t dropUntil_ = 0;  // raw position a seek goes to
  bool placed_ = true;     // rawAt_ is known (false after a seek until a frame gives output)
  std::vector<int16_t> pending_;
  size_t used_ = 0;  // samples of pending_ already taken
  bool opened_ = true;  // a frame is read, not yet decoded (the one that told the format, or a seek's)
  bool ended_ = false;
};

// Any rate and channel count, only 16-bit samples.
void AcceptEveryRate(mpg123_handle* mh) {
  mpg123_format_none(mh);
  const long* rates = nullptr;
  size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (size_t i = 0; i < rateCount; ++i) mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
}

// Walks every frame of a seekable file, without decoding, to learn its
// parts and where each frame starts, then reopens it at the start. Linear
// in the file's size, as decoding it is. A frame at another rate than the
// output's is converted: its output is counted as the library converts it.
bool WalkParts(mpg123_handle* mh, ByteSource& source, const PcmFormat& format, MpegParts& parts,
               MpegFrameClock& clock) {
  // The frame that told the format is read already. Nothing is decoded:
  // with every rate accepted, a change of rate costs the library no set-up
  // of its rate conversion, which takes time in the frame's number.
  AcceptEveryRate(mh);
  // A frame's samples and rate depend on its version, layer and rate only:
  // they are asked for again only when these change.
  constexpr unsigned long kKind = 0x001E0C00;
  unsigned long kind = 0;
  int64_t samples = 0;
  int64_t frameRate = 0;
  for (bool more = true; more; more = NextFrame(mh, source)) {
    GaplessHeader header;
    unsigned long head = 0;
    const bool isHeader = HeaderFrame(mh, header, head);
    if (samples == 0 || (head & kKind) != kind) {
      mpg123_frameinfo info{};
      const bool known = mpg123_info(mh, &info) == MPG123_OK;
      samples = known ? std::max(0, mpg123_spf(mh)) : 0;
      frameRate = known ? info.rate : 0;
      kind = head & kKind;
    }
    parts.Frame(clock.Add(samples, frameRate), isHeader ? &header : nullptr);
  }
  parts.End();
  mpg123_close(mh);
  // Reopened with every rate allowed: held to one rate, the library can
  // spend seconds looking through a damaged file for a frame of that rate.
  AcceptEveryRate(mh);
  if (!source.Seek(0) || mpg123_open_handle(mh, &source) != MPG123_OK) return false;
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK) return false;
  if (rate != static_cast<long>(format.rate) || channels != static_cast<int>(format.channels)) return false;
  mpg123_format_none(mh);
  return mpg123_format(mh, rate, channels, MPG123_ENC_SIGNED_16) == MPG123_OK;
}

// A source that cannot seek (radio) is often joined in the middle of a
// frame, where false frame headers abound, and libmpg123 would take the
// first one for the stream's rate and channel count for good. Its audio is
// confirmed first, as frames in a row that agree, and decoding starts at the
// first of them; a source without such frames is not MPEG audio at all.
std::unique_ptr<ByteSource> FromConfirmedFrames(std::unique_ptr<ByteSource> source) {
  // Read a little at a time: a station may send no faster than it plays,
  // and the caller waits for this.
  constexpr size_t kStep = 2048;
  constexpr size_t kFarLookBytes = 262144;
  constexpr int kSure = 8;
  std::vector<uint8_t> head;
  int64_t at = -1;
  bool more = true;
  while (more && head.size() < kFarLookBytes) {
    more = Fill(*source, head, std::min(head.size() + kStep, kFarLookBytes));
    at = FindMpegAudio(head.data(), head.size(), kSure, !more);
    // An ID3v2 tag that runs past what was read: look on behind it.
    if (at >= 0 && static_cast<size_t>(at) + 4 <= head.size()) break;
  }
  // A short stream, read whole, may hold fewer frames.
  if (at < 0 && !more) at = FindMpegAudio(head.data(), head.size());
  if (at < 0) return nullptr;
  // A tag longer than the look: libmpg123 skips it itself.
  if (static_cast<size_t>(at) + 4 <= head.size()) head.erase(head.begin(), head.begin() + at);
  return std::make_unique<ReplaySource>(std::move(head), std::move(source));
}

}  // namespace

std::unique_ptr<Decoder> OpenMpegDecoder(std::unique_ptr<ByteSource> source) {
  if (!source) return nullptr;
  if (!source->CanSeek()) {
    source = FromConfirmedFrames(std::move(source));
    if (!source) return nullptr;
  }
  InitOnce();
  int error = MPG123_OK;
  Handle handle(mpg123_new(nullptr, &error));
  if (!handle) return nullptr;
  mpg123_handle* mh = handle.get();
  // The library decodes gapless header frames as the silence they hold, and
  // trims nothing: the parts do.
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_IGNORE_INFOFRAME | MPG123_QUIET, 0);
  mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
  if (!source->CanSeek()) mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_NO_PEEK_END, 0);
  // After a seek, earlier frames are decoded to restore the synthesis and
  // rate conversion, and to refill the bit reservoir (see Seek).
  mpg123_param(mh, MPG123_PREFRAMES, 10, 0);
  // Accept any rate while probing, but only 16-bit samples.
  AcceptEveryRate(mh);
  if (mpg123_replace_reader_handle(mh, ReadCallback, SeekCallback, nullptr) != MPG123_OK) return nullptr;
  if (mpg123_open_handle(mh, source.get()) != MPG123_OK) return nullptr;
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK) return nullptr;
  if (rate <= 0 || (channels != 1 && channels != 2) || encoding != MPG123_ENC_SIGNED_16) return nullptr;
  mpg123_format_none(mh);
  if (mpg123_format(mh, rate, channels, MPG123_ENC_SIGNED_16) != MPG123_OK) return nullptr;

  PcmFormat format;
  format.rate = static_cast<uint32_t>(rate);
  format.channels = static_cast<uint32_t>(channels);
  long decoderDelay = -1;
  double unused = 0;
  if (mpg123_getstate(mh, MPG123_DEC_DELAY, &decoderDelay, &unused) != MPG123_OK) decoderDelay = -1;
  MpegParts parts(std::max(0L, decoderDelay));
  MpegFrameClock clock(format.rate);
  int64_t length = -1;
  if (source->CanSeek()) {
    // Walks every frame so the length is exact even without a gapless header.
    if (!WalkParts(mh, *source, format, parts, clock)) return nullptr;
    length = parts.Played();
    if (length <= 0) return nullptr;
  }
  return std::make_unique<MpegDecoder>(std::move(source), std::move(handle), format, std::move(parts), std::move(clock),
                                       length);
}

}  // namespace sono
