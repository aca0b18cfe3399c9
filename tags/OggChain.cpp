#include "tags/OggChain.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/OggCrc.h"
#include "base/OggPageWalk.h"
#include "tags/APETag.h"
#include "tags/Bytes.h"
#include "tags/HeadCachedFile.h"
#include "tags/OggPage.h"

namespace sv::tags {
namespace {

constexpr std::size_t kIdPacketSize = 30;
constexpr std::size_t kHeaderMagic = 7;  // the packet type and "vorbis"
// Setup headers of common encoders stay far below this.
constexpr std::size_t kMaxSetupPacket = 4 * 1024 * 1024;
constexpr std::size_t kMaxModes = 64;
constexpr std::size_t kModeBits = 41;  // block flag, window type, transform type, mapping
constexpr std::uint32_t kMinRate = 1000;
constexpr std::uint32_t kMaxRate = 384000;
// The last page is looked for first in at least the bytes where the last
// page of common encoders lies whole when their pages stay under 4.5 KB.
constexpr std::uint64_t kTailFirst = 6144;
constexpr std::uint64_t kCrcBudget = 1024 * 1024;
// Pages looked at for where a stream starts: its comment and setup headers
// may span many.
constexpr int kMaxStartPages = 8192;
// The largest block Vorbis allows is 2 to the 13th samples.
constexpr unsigned kMaxBlockBits = 13;
// The largest page there is.
constexpr std::uint64_t kMaxPage = kOggHeaderSize + kOggMaxSegments + kOggMaxSegments * 255;

// Bits as Vorbis packs them: least significant first.
struct Bits {
  std::string_view bytes;
  unsigned Bit(std::size_t at) const { return (static_cast<unsigned char>(bytes[at / 8]) >> (at % 8)) & 1u; }
  unsigned Field(std::size_t at, unsigned count) const {
    unsigned value = 0;
    for (unsigned i = 0; i < count; ++i) value |= Bit(at + i) << i;
    return value;
  }
};

unsigned BitsFor(std::size_t value) {
  unsigned n = 0;
  for (; value; value >>= 1) ++n;
  return n;
}

// The block flag of each mode. The modes close the setup header, just
// before its framing bit, so they are read backwards from there: each has
// zero window and transform types, and the 6-bit count before the first one
// must match. Empty when no such layout is found.
std::vector<bool> ModeBlockFlags(std::string_view setup) {
  const Bits bits{setup};
  std::size_t end = setup.size() * 8;
  while (end > 0 && !bits.Bit(end - 1)) --end;
  if (end == 0) return {};
  --end;
  std::size_t count = 0;
  for (std::size_t k = 1; k <= kMaxModes && end >= kModeBits * k; ++k) {
    const std::size_t start = end - kModeBits * k;
    if (bits.Field(start + 1, 16) != 0 || bits.Field(start + 17, 16) != 0) break;
    if (start >= 6 && bits.Field(start - 6, 6) == k - 1) count = k;
  }
  std::vector<bool> flags(count);
  const std::size_t first = end - kModeBits * count;
  for (std::size_t i = 0; i < count; ++i) flags[i] = bits.Bit(first + kModeBits * i) != 0;
  return flags;
}

// One stream of the chain. Its packets are followed to its first audio page
// with a granule position, which tells where its first sample stands, and
// on to its end, for what they decode. Of each packet only what is looked
// at is kept.
class Link {
 public:
  explicit Link(std::uint32_t serial) : serial_(serial) {}

  std::uint32_t Serial() const { return serial_; }

  void Feed(const OggPage& page, std::string_view body) {
    if (pages_ > 0 && page.sequence != sequence_ + 1) ++gaps_;
    sequence_ = page.sequence;
    ++pages_;
    std::size_t at = 0;
    for (const std::uint8_t lace : page.lacing) {
      const std::size_t keep = Kept();
      if (packet_.size() < keep) packet_.append(body.substr(at, std::min<std::size_t>(lace, keep - packet_.size())));
      at += lace;
      if (lace < 255) EndPacket();
    }
    if (!OggPageHasPosition(page)) return;
    if (!started_ && packets_ > 3) {
      // A link cut from a longer stream starts at a position above 0.
      start_ = modes_.empty() || page.granule < decoded_ ? 0 : page.granule - decoded_;
      started_ = true;
    }
    if (started_) last_ = page.granule;
  }

  bool Started() const { return started_; }
  std::uint64_t Start() const { return start_; }
  bool Plays() const { return VorbisIdPlays(id_) && comment_ && setup_ && started_ && last_ > start_; }
  // As the decoder plays it: a last position past what the packets decode
  // is damage when no page was lost, and past what the packets and the
  // longest silence for each lost page can hold when some were.
  double Seconds() const {
    if (!Plays()) return 0.0;
    const std::uint32_t rate = LoadLE32(id_.data() + 12);
    const std::uint64_t most = gaps_ == 0 && !modes_.empty()
                                   ? decoded_
                                   : packets_ * (blocks_[1] / 2) + gaps_ * static_cast<std::uint64_t>(sv::kOggMostGapSeconds) * rate;
    return static_cast<double>(std::min(last_ - start_, most)) / rate;
  }
  const std::string& Id() const { return id_; }

 private:
  // How much of the packet under way is kept: the identification header
  // whole, the type of the comment header, the setup header for its modes
  // and the first byte of audio packets, which holds the mode.
  std::size_t Kept() const {
    switch (packets_) {
      case 0: return kIdPacketSize;
      case 1: return kHeaderMagic;
      case 2: return kMaxSetupPacket;
      default: return 1;
    }
  }

  void EndPacket() {
    const std::string_view p = packet_;
    if (packets_ == 0) {
      id_ = packet_;
      if (p.size() >= kIdPacketSize && p.compare(0, kHeaderMagic, "\x01vorbis") == 0) {
        const auto sizes = static_cast<unsigned char>(p[28]);
        blocks_[0] = 1u << (sizes & 0x0F);
        blocks_[1] = 1u << (sizes >> 4);
      }
    } else if (packets_ == 1) {
      comment_ = p == std::string_view("\x03vorbis", kHeaderMagic);
    } else if (packets_ == 2) {
      setup_ = p.compare(0, kHeaderMagic, "\x05vorbis") == 0;
      if (setup_) modes_ = ModeBlockFlags(p.substr(kHeaderMagic));
    } else if (!p.empty() && (p[0] & 1) == 0 && !modes_.empty()) {
      // Every audio packet but the first gives a quarter of each of its own
      // and the previous packet's blocks.
      const unsigned mode = Bits{p}.Field(1, BitsFor(modes_.size() - 1));
      if (mode < modes_.size() && blocks_[1] < (1u << 14)) {
        const unsigned block = blocks_[modes_[mode] ? 1 : 0];
        if (previous_) decoded_ += previous_ / 4 + block / 4;
        previous_ = block;
      }
    }
    packet_.clear();
    ++packets_;
  }

  std::uint32_t serial_;
  std::string id_;
  bool comment_ = false;
  bool setup_ = false;
  unsigned blocks_[2] = {0, 0};
  std::vector<bool> modes_;
  std::string packet_;
  std::uint64_t packets_ = 0;
  unsigned previous_ = 0;
  std::uint64_t decoded_ = 0;
  bool started_ = false;
  std::uint64_t start_ = 0;
  std::uint64_t last_ = 0;
  std::uint64_t pages_ = 0;
  std::uint32_t sequence_ = 0;  // of the last page
  std::uint64_t gaps_ = 0;      // sequence numbers missed
};

// Looks through `bytes`, which end the stream at `base` + their size, from
// their end.
void ScanTail(std::string_view bytes, std::uint64_t base, const OggStart& start, OggTail& tail) {
  // The headers are found forwards, where the search is fast, and looked
  // at backwards.
  std::vector<std::size_t> marks;
  for (std::size_t at = bytes.find("OggS"); at != std::string_view::npos; at = bytes.find("OggS", at + 1))
    marks.push_back(at);
  std::uint64_t largest = 0;  // the largest whole page of the last page's stream
  // Bytes whose checksum may still be worked out: "OggS" laid over and over
  // would otherwise cost the window's size for every one of them.
  std::uint64_t budget = kCrcBudget;
  for (auto mark = marks.rbegin(); mark != marks.rend() && !tail.showsChain; ++mark) {
    const std::string_view at = bytes.substr(*mark);
    OggPage page;
    if (!ParseOggPageHeader(at, page)) continue;
    if (page.HeaderSize() + page.BodySize() > at.size()) continue;  // cut short by the end
    // The checksum is worked out only for a page that would count, since
    // "OggS" may stand inside audio data.
    const auto holds = [&] {
      const std::uint64_t length = page.HeaderSize() + page.BodySize();
      if (length > budget) return false;
      budget -= length;
      return sv::OggPageCrc(reinterpret_cast<const std::uint8_t*>(at.data()), length) == page.crc;
    };
    if (!tail.found) {
      if (OggPageHasPosition(page) && holds()) {
        tail.found = true;
        tail.offset = base + *mark;
        tail.serial = page.serial;
        tail.sequence = page.sequence;
        tail.granule = page.granule;
        largest = page.HeaderSize() + page.BodySize();
      } else if ((page.flags & kOggFirstPage) && holds()) {
        tail.showsChain = true;
      }
      continue;
    }
    const bool same = page.serial == tail.serial;
    if (same) largest = std::max(largest, page.HeaderSize() + page.BodySize());
    const bool granuleAbove = static_cast<std::int64_t>(page.granule) >= 0 && page.granule > tail.granule;
    const bool goesBack = same && (page.sequence >= tail.sequence || granuleAbove);
    const bool endedBefore = same && (page.flags & kOggLastPage);
    if (((page.flags & kOggFirstPage) || goesBack || endedBefore) && holds()) tail.showsChain = true;
  }
  if (!tail.found) return;
  largest = std::max(largest, start.pageSize);
  // Counted from the first page of audio: the header pages may be of any
  // size (a comment with a picture).
  const std::uint64_t before = tail.offset - std::min(tail.offset, start.audio);
  const std::uint64_t pages = tail.sequence > start.sequence ? tail.sequence - start.sequence : 0;
  if (before > pages * kMaxPage) tail.showsChain = true;
  // A page ends at most 255 packets, and none decodes more than half a long
  // block.
  tail.leaps = tail.granule > start.position &&
               (tail.granule - start.position) / kOggMaxSegments / std::max<std::uint64_t>(start.halfLong, 1) > pages;
  // More than pages the size of the first page of audio, or of those at
  // the end, would fill, by a margin that an encoder's pages keep along a
  // stream (those that fill a page to a size, and those that fill it with
  // a second of audio at an average rate).
  tail.mayRestart = before / 103 * 100 > pages * largest;
}

}  // namespace

bool VorbisIdPlays(std::string_view id) {
  if (id.size() < kIdPacketSize || id.compare(0, kHeaderMagic, "\x01vorbis") != 0) return false;
  const std::uint32_t rate = LoadLE32(id.data() + 12);
  return id[11] != 0 && rate >= kMinRate && rate <= kMaxRate;
}

TagStatus ReadOggStart(RandomAccessFile& file, std::uint64_t offset, std::uint64_t size, std::string_view id,
                       OggStart& start) {
  start = OggStart{};
  const unsigned longBits = id.size() > 28 ? static_cast<unsigned char>(id[28]) >> 4 : 0;
  const std::uint64_t longBlock = std::uint64_t{1} << std::min(longBits, kMaxBlockBits);
  start.halfLong = longBlock / 2;
  std::uint32_t serial = 0;
  std::uint64_t packets = 0;  // ended so far
  std::uint64_t pos = offset;
  for (int n = 0; n < kMaxStartPages; ++n) {
    OggPage page;
    const TagStatus read = ReadOggPage(file, pos, size, page);
    if (read != TagStatus::Ok) return read == TagStatus::IoError ? read : TagStatus::Ok;
    pos = page.End();
    if (n == 0) serial = page.serial;
    if (page.serial != serial) continue;
    if (n > 0 && (page.flags & kOggFirstPage)) return TagStatus::Ok;
    bool audio = false;
    for (const std::uint8_t lace : page.lacing) {
      audio = audio || packets >= 3;
      if (lace < 255) ++packets;
    }
    if (audio && start.audio == 0) {
      start.audio = page.offset;
      start.sequence = page.sequence;
      start.pageSize = page.End() - page.offset;
    }
    if (packets <= 3 || !OggPageHasPosition(page)) continue;
    start.found = true;
    // Every audio packet but the first decodes at most half a long block: a
    // position within that is taken as a stream that starts at 0.
    if (page.granule <= (packets - 4) * (longBlock / 2)) return TagStatus::Ok;
    break;
  }
  if (!start.found) return TagStatus::Ok;
  Link link(serial);
  std::string body;
  pos = offset;
  for (int n = 0; n < kMaxStartPages && !link.Started(); ++n) {
    OggPage page;
    const TagStatus read = ReadOggPage(file, pos, size, page);
    if (read != TagStatus::Ok) return read == TagStatus::IoError ? read : TagStatus::Ok;
    pos = page.End();
    if (page.serial != serial) continue;
    if (ReadOggPageBody(file, page, body) != TagStatus::Ok) return TagStatus::IoError;
    link.Feed(page, body);
  }
  start.position = link.Start();
  return TagStatus::Ok;
}

TagStatus ReadOggTail(RandomAccessFile& file, const OggStart& start, std::uint64_t size, std::uint64_t window,
                      OggTail& tail) {
  tail = OggTail{};
  const std::uint64_t offset = std::min(start.audio, size);
  // A small file is looked at whole: it was read whole already.
  const std::uint64_t first = size <= kOggSmallFile ? kOggSmallFile : std::clamp(window, kTailFirst, 2 * kMaxPage);
  HeadCachedFile view(file, size);
  if (!view.LoadAt(size - std::min(size - offset, first), static_cast<std::size_t>(first))) return TagStatus::IoError;
  std::uint64_t end = size;
  if (!TrailingTagsStart(view, size, end)) return TagStatus::IoError;
  end = std::max(end, offset);
  for (std::uint64_t look = first;; look = 2 * kMaxPage) {
    const std::uint64_t n = std::min(end - offset, look);
    const std::uint64_t from = end - n;
    if (from < view.HeldAt() || end > view.HeldAt() + view.Held().size()) {
      if (!view.LoadAt(from, static_cast<std::size_t>(n)) || view.Held().size() != n) return TagStatus::IoError;
    }
    tail = OggTail{};
    ScanTail(view.Held().substr(static_cast<std::size_t>(from - view.HeldAt()), static_cast<std::size_t>(n)), from,
             start, tail);
    // Further back only for a page too large for what was looked at.
    if (tail.found || n < look || look >= 2 * kMaxPage) break;
  }
  return TagStatus::Ok;
}

TagStatus MeasureOggChain(RandomAccessFile& file, std::uint64_t offset, std::uint64_t size, OggChainLength& chain) {
  chain = OggChainLength{};
  // Links follow each other, so each is summed once the next one begins.
  std::optional<Link> link;
  const auto close = [&] {
    if (!link) return;
    chain.measured = chain.measured || link->Started();
    if (!link->Plays()) return;
    chain.seconds += link->Seconds();
    if (chain.id.empty()) chain.id = link->Id();
  };
  // Pages are found as the decoder finds them, each byte read once.
  std::uint64_t next = std::min(offset, size);
  bool failed = false;
  sv::OggPageWalk walk(static_cast<std::int64_t>(next), [&](std::uint8_t* buffer, std::size_t count) -> std::size_t {
    std::size_t got = 0;
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(count, size - next));
    if (want == 0) return 0;
    if (!file.ReadAt(next, buffer, want, got)) {
      failed = true;
      return 0;
    }
    next += got;
    return got;
  });
  sv::VorbisLinkFollower follower;
  for (sv::OggPageSpan span; walk.Next(&span);) {
    const auto role = follower.Take(span);
    if (role == sv::VorbisLinkFollower::Role::Other || (role == sv::VorbisLinkFollower::Role::Belongs && !link))
      continue;
    const std::string_view bytes(reinterpret_cast<const char*>(span.bytes), span.size);
    const std::string_view body = bytes.substr(span.headerSize);
    if (role == sv::VorbisLinkFollower::Role::Opens) {
      close();
      link.emplace(span.Serial());
    }
    OggPage page;
    ParseOggPageHeader(bytes, page);
    page.offset = static_cast<std::uint64_t>(span.offset);
    link->Feed(page, body);
  }
  if (failed) return TagStatus::IoError;
  close();
  return TagStatus::Ok;
}

}  // namespace sv::tags
