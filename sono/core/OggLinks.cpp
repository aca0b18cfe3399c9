#include "sono/core/OggLinks.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "base/OggCrc.h"

namespace sono {
namespace {

// What a link may hold before its first audio page ends: its headers,
// pictures in the comments included.
constexpr size_t kMostBytesBeforeAudio = 64u << 20;

// Stretches of junk kept for the whole file; past them, junk is given to
// the library as it is.
constexpr size_t kMostJunkRanges = 1u << 20;

// What the identification header on a link's opening page says of its
// rate and channels, as far as deciding whether it plays.
bool PlayableHeader(const OggPage& page) {
  if (page.BodySize() < 16) return false;
  const uint8_t* id = page.Body();
  const uint32_t rate = uint32_t{id[12]} | uint32_t{id[13]} << 8 | uint32_t{id[14]} << 16 | uint32_t{id[15]} << 24;
  return id[11] > 0 && rate >= kLeastVorbisRate && rate <= kMostVorbisRate;
}

ogg_page AsOggPage(const OggPage& page) {
  ogg_page og{};
  og.header = page.bytes;
  og.header_len = static_cast<long>(page.headerSize);
  og.body = page.bytes + page.headerSize;
  og.body_len = static_cast<long>(page.BodySize());
  return og;
}

struct StreamState {
  explicit StreamState(uint32_t serial) { ogg_stream_init(&state, static_cast<int>(serial)); }
  ~StreamState() { ogg_stream_clear(&state); }
  StreamState(const StreamState&) = delete;
  StreamState& operator=(const StreamState&) = delete;
  ogg_stream_state state{};
};

struct Headers {
  Headers() {
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  ~Headers() {
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }
  Headers(const Headers&) = delete;
  Headers& operator=(const Headers&) = delete;
  vorbis_info info{};
  vorbis_comment comment{};
};

// The last setup header taken, kept with the identification header it
// goes with: the links of a chain made by one encoder share them, and
// unpacking them is the dear part of a link's headers.
struct SetupCache {
  std::vector<uint8_t> id;
  std::vector<uint8_t> setup;
  std::unique_ptr<Headers> headers;
};

// One link as the walk meets its pages. Its length is worked out as the
// library works it out: the last granule position, less where the first
// audio page starts (its granule position less the samples of the packets
// that end on it).
class LinkWalk {
 public:
  LinkWalk(const OggPage& opening, SetupCache& cache) : cache_(cache), stream_(opening.Serial()) {
    link_.bytes = {opening.offset, opening.End()};
  }

  void Take(const OggPage& page) {
    if (bad_) return;
    if (taken_ > 0 && page.Sequence() != sequence_ + 1) ++gaps_;
    sequence_ = page.Sequence();
    ++taken_;
    const uint8_t* lacing = page.bytes + page.headerSize - page.Segments();
    if (page.HasPosition()) {
      lastGranule_ = page.Granule();
      link_.bytes.end = page.End();
    }
    if (begin_ >= 0 && gaps_ == 0) {
      CountBlocks(page, lacing);
      return;
    }
    packets_ += page.Segments() - std::count(lacing, lacing + page.Segments(), uint8_t{255});
    if (begin_ >= 0) return;
    // The library holds a packet whole: one that never ends is damage.
    fed_ += page.size;
    if (fed_ > kMostBytesBeforeAudio) {
      bad_ = true;
      return;
    }
    ogg_page og = AsOggPage(page);
    ogg_stream_pagein(&stream_.state, &og);
    bool headersEndHere = false;
    ogg_packet packet;
    for (int got; (got = ogg_stream_packetout(&stream_.state, &packet)) != 0;) {
      if (got < 0) {
        bad_ = headers_ < 3;  // a gap in the headers
        continue;
      }
      if (headers_ < 3) {
        if (!TakeHeader(packet)) {
          bad_ = true;
          return;
        }
        headersEndHere = headers_ == 3;
        continue;
      }
      Add(vorbis_packet_blocksize(blocks_, &packet));
    }
    if (headers_ == 3 && !headersEndHere && page.HasPosition()) begin_ = std::max<int64_t>(0, page.Granule() - counted_);
  }

  // Bytes between two whole pages, from its opening page on.
  void Junk(ByteRange bytes) { link_.junk.push_back(bytes); }

  // The link, when it can play.
  bool Finish(VorbisLink* link) {
    if (bad_ || begin_ < 0 || lastGranule_ <= begin_) return false;
    // No packet decodes more than half a long block, and no gap is filled
    // with more than the longest silence.
    // With no page lost, what the packets decode is what plays, however
    // far the last position leaps.
    const int64_t most = gaps_ == 0 ? counted_
                                    : packets_ * (vorbis_info_blocksize(blocks_, 1) / 2) +
                                          gaps_ * kMostGapSeconds * static_cast<int64_t>(link_.rate);
    link_.frames = std::min(lastGranule_ - begin_, most);
    const int64_t end = link_.bytes.end;
    std::erase_if(link_.junk, [end](const ByteRange& junk) { return junk.begin >= end; });
    *link = std::move(link_);
    return true;
  }

 private:
  bool TakeHeader(const ogg_packet& packet) {
    const uint8_t* bytes = packet.packet;
    const auto size = static_cast<size_t>(packet.bytes);
    if (headers_ == 0) {
      own_ = std::make_unique<Headers>();
      id_.assign(bytes, bytes + size);
      if (vorbis_synthesis_headerin(&own_->info, &own_->comment, const_cast<ogg_packet*>(&packet)) != 0) return false;
      link_.rate = static_cast<uint32_t>(std::max<long>(own_->info.rate, 0));
      link_.channels = static_cast<uint32_t>(std::max(own_->info.channels, 0));
      if (link_.channels == 0 || link_.rate < kLeastVorbisRate || link_.rate > kMostVorbisRate) return false;
    } else if (headers_ == 1) {
      if (vorbis_synthesis_headerin(&own_->info, &own_->comment, const_cast<ogg_packet*>(&packet)) != 0) return false;
    } else {
      const bool known = cache_.headers && cache_.id == id_ &&
                         cache_.setup.size() == size && std::equal(bytes, bytes + size, cache_.setup.begin());
      if (!known) {
        if (vorbis_synthesis_headerin(&own_->info, &own_->comment, const_cast<ogg_packet*>(&packet)) != 0) return false;
        cache_.id = id_;
        cache_.setup.assign(bytes, bytes + size);
        cache_.headers = std::move(own_);
      }
      own_.reset();
      blocks_ = &cache_.headers->info;
    }
    ++headers_;
    return true;
  }

  // Every audio packet but the first decodes a quarter of its own block
  // and of the one before.
  void Add(long block) {
    if (block < 0) return;
    if (lastBlock_ >= 0) counted_ += (lastBlock_ + block) >> 2;
    lastBlock_ = block;
  }

  // The block of a packet from its first byte, asked of the library once
  // for each value met: a long stream holds hundreds of thousands of
  // packets and few first bytes.
  void CountFirstByte(uint8_t byte) {
    long& block = blockOfByte_[byte];
    if (block == kUnasked) {
      ogg_packet first{};
      first.packet = &byte;
      first.bytes = 1;
      block = vorbis_packet_blocksize(blocks_, &first);
    }
    Add(block);
  }

  // After the first position, until a page is lost, only the first byte
  // of each packet begun on a page is looked at: it holds the packet's
  // mode, hence its block. The packets ended are counted on the way.
  void CountBlocks(const OggPage& page, const uint8_t* lacing) {
    const uint8_t* body = page.Body();
    bool starts = (page.bytes[5] & 1) == 0;  // not the rest of a packet
    size_t at = 0;
    for (int i = 0; i < page.Segments(); ++i) {
      if (starts && lacing[i] > 0) CountFirstByte(body[at]);
      at += lacing[i];
      starts = lacing[i] < 255;
      packets_ += starts;
    }
  }

  static std::array<long, 256> MakeUnasked() {
    std::array<long, 256> table;
    table.fill(kUnasked);
    return table;
  }

  SetupCache& cache_;
  StreamState stream_;
  VorbisLink link_;
  std::unique_ptr<Headers> own_;
  std::vector<uint8_t> id_;
  vorbis_info* blocks_ = nullptr;
  int headers_ = 0;
  bool bad_ = false;
  static constexpr long kUnasked = -2;
  std::array<long, 256> blockOfByte_ = MakeUnasked();
  long lastBlock_ = -1;
  int64_t counted_ = 0;
  int64_t begin_ = -1;
  int64_t lastGranule_ = -1;
  size_t fed_ = 0;  // bytes of its pages given to the library
  int64_t taken_ = 0;     // pages
  uint32_t sequence_ = 0;  // of the last page
  int64_t gaps_ = 0;       // sequence numbers missed
  int64_t packets_ = 0;    // ended on its pages
};

// Puts a page's checksum right.
void Reseal(uint8_t* page, size_t size) {
  const uint32_t sum = sv::OggPageCrc(page, size);
  for (int i = 0; i < 4; ++i) page[22 + i] = static_cast<uint8_t>(sum >> (8 * i));
}

// Replaces a page's serial.
void SetSerial(uint8_t* page, uint32_t serial) {
  for (int i = 0; i < 4; ++i) page[14 + i] = static_cast<uint8_t>(serial >> (8 * i));
}

// Puts a copy of `page` under `serial` after what `to` holds.
void Append(const OggPage& page, uint32_t serial, std::vector<uint8_t>& to) {
  const size_t at = to.size();
  to.insert(to.end(), page.bytes, page.bytes + page.size);
  if (page.Serial() != serial) {
    SetSerial(to.data() + at, serial);
    Reseal(to.data() + at, page.size);
  }
}

// What the radio path asks its source for at a time: the library's own
// reads are as small, so a stream starts to play as soon as before.
constexpr size_t kReadSize = 2048;

class LinkStream final : public ByteSource {
 public:
  LinkStream(std::unique_ptr<ByteSource> source, int64_t* lastPosition)
      : source_(std::move(source)), reader_(*source_, kReadSize), lastPosition_(lastPosition) {}

  size_t Read(void* buffer, size_t size) override {
    while (at_ == out_.size()) {
      out_.clear();
      at_ = 0;
      if (!Pump()) return 0;
    }
    const size_t count = std::min(size, out_.size() - at_);
    std::memcpy(buffer, out_.data() + at_, count);
    at_ += count;
    told_ += static_cast<int64_t>(count);
    return count;
  }
  bool CanSeek() const override { return false; }
  bool Seek(int64_t) override { return false; }
  int64_t Tell() const override { return told_; }
  int64_t Size() const override { return -1; }
  bool Failed() const override { return source_->Failed(); }
  std::string ExtensionHint() const override { return source_->ExtensionHint(); }

 private:
  // Puts at least one page into out_; false at the end of the source.
  bool Pump() {
    OggPage page;
    while (out_.empty()) {
      if (!reader_.Next(&page)) {
        Flush();
        return !out_.empty();
      }
      switch (follower_.Take(page)) {
        case VorbisLinkFollower::Role::Opens:
          Flush();
          opening_.clear();
          skipping_ = !PlayableHeader(page);
          if (skipping_) break;
          audible_ = false;
          openingSerial_ = opened_ && page.Serial() == serial_ ? page.Serial() ^ 1 : page.Serial();
          Append(page, openingSerial_, opening_);
          break;
        case VorbisLinkFollower::Role::Belongs:
          if (skipping_) break;
          // A link is given on from its first page of audio: one that ends
          // or gives way before it (headers alone) is left out, as the file
          // path leaves it out, and its format never becomes the stream's.
          if (!audible_) {
            if (!page.HasPosition() || page.Granule() <= 0) {
              Append(page, openingSerial_, opening_);
              if (page.Ends() || opening_.size() > kMostBytesBeforeAudio) {
                opening_.clear();
                skipping_ = true;
              }
              break;
            }
            audible_ = true;
            opened_ = true;
            *lastPosition_ = -1;
            serial_ = openingSerial_;
            out_.insert(out_.end(), opening_.begin(), opening_.end());
            opening_.clear();
          }
          // A page that ends the stream without a position (nothing ends
          // on it, or it claims a negative one): the page before it is the
          // last, so that the library cuts the last packet to the granule
          // position as it does on the file path, whose link ends there.
          if (page.Ends() && !page.HasPosition() && !held_.empty()) {
            held_[5] |= 4;
            Reseal(held_.data(), held_.size());
            Flush();
            break;
          }
          Flush();
          Hold(page);
          if (page.HasPosition()) *lastPosition_ = page.Granule();
          if (page.Ends()) Flush();
          break;
        case VorbisLinkFollower::Role::Other:
          break;
      }
    }
    return true;
  }

  void Hold(const OggPage& page) {
    held_.clear();
    Append(page, serial_, held_);
  }

  void Flush() {
    out_.insert(out_.end(), held_.begin(), held_.end());
    held_.clear();
  }

  std::unique_ptr<ByteSource> source_;
  OggPageReader reader_;
  VorbisLinkFollower follower_;
  bool skipping_ = false;  // the link's rate is not played
  bool opened_ = false;    // a link was given on
  uint32_t serial_ = 0;    // the serial the link playing is given on under
  bool audible_ = false;   // the link opening has reached its audio
  uint32_t openingSerial_ = 0;    // the serial it will be given on under
  std::vector<uint8_t> opening_;  // its pages until then
  std::vector<uint8_t> held_;  // the link's last page, until the next one tells whether it ends the link
  std::vector<uint8_t> out_;
  size_t at_ = 0;
  int64_t told_ = 0;
  int64_t* lastPosition_;
};

}  // namespace

std::vector<VorbisLink> WalkVorbisLinks(ByteSource& source) {
  std::vector<VorbisLink> links;
  if (!source.Seek(0)) return links;
  OggPageReader reader(source);
  VorbisLinkFollower follower;
  SetupCache cache;
  std::unique_ptr<LinkWalk> walk;
  const auto finish = [&] {
    VorbisLink link;
    if (walk && walk->Finish(&link)) links.push_back(std::move(link));
    walk.reset();
  };
  int64_t pagesEnd = 0;  // where the last whole page ended
  size_t junkRanges = 0;
  for (OggPage page; reader.Next(&page);) {
    if (walk && page.offset > pagesEnd && junkRanges < kMostJunkRanges) {
      walk->Junk({pagesEnd, page.offset});
      ++junkRanges;
    }
    pagesEnd = page.End();
    switch (follower.Take(page)) {
      case VorbisLinkFollower::Role::Opens:
        finish();
        walk = std::make_unique<LinkWalk>(page, cache);
        walk->Take(page);
        break;
      case VorbisLinkFollower::Role::Belongs:
        if (walk) walk->Take(page);
        break;
      case VorbisLinkFollower::Role::Other:
        break;
    }
  }
  finish();
  return links;
}

std::unique_ptr<ByteSource> OpenVorbisLinkStream(std::unique_ptr<ByteSource> source, int64_t* lastPosition) {
  return std::make_unique<LinkStream>(std::move(source), lastPosition);
}

}  // namespace sono
