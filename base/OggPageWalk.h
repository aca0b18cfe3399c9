#pragma once
// The pages of an Ogg stream, read forward once. Whatever lies between pages
// (zeros, random bytes, a damaged or cut page, a header that only looks like
// one) is passed over, and every byte costs about the same however such
// things overlap: the checksum of a candidate page is worked out from sums
// kept over the bytes, not by reading its bytes again. The decoder and the
// title read both find pages this way, so both see the same pages.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace sv {

// The most silence a gap in a link's pages (a page lost or damaged) is
// filled with, in seconds: past it, a leap of the positions is damage to
// them, not lost audio. The decoder plays by it and the title read counts
// by it.
constexpr std::int64_t kOggMostGapSeconds = 60;

// A page whose checksum holds. Its bytes stay valid until the next page is
// asked for.
struct OggPageSpan {
  int64_t offset = 0;  // in the stream read
  uint8_t* bytes = nullptr;
  size_t headerSize = 0;
  size_t size = 0;  // header and body

  uint32_t Serial() const;
  uint32_t Sequence() const;
  int64_t Granule() const;  // -1: no packet ends on it
  // A packet ends on it and its granule position is one: a page on which
  // none ends, or that claims a negative one, tells nothing of the length.
  bool HasPosition() const;
  bool Begins() const { return (bytes[5] & 2) != 0; }
  bool Ends() const { return (bytes[5] & 4) != 0; }
  int Segments() const { return bytes[26]; }
  const uint8_t* Body() const { return bytes + headerSize; }
  size_t BodySize() const { return size - headerSize; }
  int64_t End() const { return offset + static_cast<int64_t>(size); }
};

class OggPageWalk {
 public:
  // Gives up to `size` bytes of what follows the bytes given before; 0 at
  // the end (or on an error, which the caller keeps).
  using Read = std::function<size_t(uint8_t* buffer, size_t size)>;

  // The first byte read lies at `offset`. Reads ask for `chunk` bytes at a
  // time: a source that blocks until all it is asked for arrives (radio) is
  // asked for little.
  OggPageWalk(int64_t offset, Read read, size_t chunk = 65536);

  // The next page whose checksum holds; false at the end.
  bool Next(OggPageSpan* page);

 private:
  bool Fill();
  bool ChecksumHolds(size_t at, size_t size);

  Read read_;
  size_t chunk_;
  int64_t bufferOffset_ = 0;  // where buffer_[0] lies
  std::vector<uint8_t> buffer_;
  std::vector<uint32_t> sums_;  // sums_[i]: checksum register over [sumsFrom_, i)
  size_t have_ = 0;
  size_t at_ = 0;  // where the search goes on
  size_t sumsFrom_ = 0;
  size_t sumsTo_ = 0;
  bool ended_ = false;
};

// Tells, page by page, which pages make the Vorbis links of a chain: the
// first Vorbis stream that opens in each group of opening pages (of two
// streams side by side, the first plays), up to its last page. The decoder
// and the title read follow the same links.
class VorbisLinkFollower {
 public:
  enum class Role { Opens, Belongs, Other };
  Role Take(const OggPageSpan& page);

 private:
  bool inGroup_ = false;     // the last page opened a stream
  bool groupTaken_ = false;  // a Vorbis stream opened in this group
  bool live_ = false;        // the link's stream has not ended
  uint32_t serial_ = 0;
};

}  // namespace sv
