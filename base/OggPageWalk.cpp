#include "base/OggPageWalk.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/OggCrc.h"

namespace sv {
namespace {

constexpr size_t kHeaderSize = 27;
// The largest page there is: a full segment table of full segments.
constexpr size_t kLargestPage = kHeaderSize + 255 + 255 * 255;

uint32_t Little32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

uint32_t OggPageSpan::Serial() const { return Little32(bytes + 14); }
uint32_t OggPageSpan::Sequence() const { return Little32(bytes + 18); }
int64_t OggPageSpan::Granule() const {
  return static_cast<int64_t>(uint64_t{Little32(bytes + 6)} | uint64_t{Little32(bytes + 10)} << 32);
}

bool OggPageSpan::HasPosition() const {
  if (Granule() < 0) return false;
  const uint8_t* lacing = bytes + kHeaderSize;
  return std::any_of(lacing, lacing + Segments(), [](uint8_t value) { return value < 255; });
}

// Room for a page past where the search stands, and as much again, so
// that the bytes kept are moved down only after as many were passed.
OggPageWalk::OggPageWalk(int64_t offset, Read read, size_t chunk)
    : read_(std::move(read)), chunk_(chunk), bufferOffset_(offset), buffer_(2 * kLargestPage + chunk) {}

// Makes room and reads more; false once the source has ended.
bool OggPageWalk::Fill() {
  if (ended_) return false;
  if (at_ > 0 && buffer_.size() - have_ < chunk_) {
    std::memmove(buffer_.data(), buffer_.data() + at_, have_ - at_);
    if (sumsTo_ > at_) {
      const size_t from = std::max(sumsFrom_, at_);
      std::memmove(sums_.data() + (from - at_), sums_.data() + from, (sumsTo_ + 1 - from) * sizeof(uint32_t));
      sumsFrom_ = from - at_;
      sumsTo_ -= at_;
    } else {
      sumsFrom_ = sumsTo_ = 0;
    }
    bufferOffset_ += static_cast<int64_t>(at_);
    have_ -= at_;
    at_ = 0;
  }
  const size_t got = read_(buffer_.data() + have_, std::min(chunk_, buffer_.size() - have_));
  if (got == 0) {
    ended_ = true;
    return false;
  }
  have_ += got;
  return true;
}

// Whether the page of `size` bytes at `at` carries its checksum. A page
// clear of the last one that failed is summed straight; over a failed one,
// kept sums run on from where it left them, so that however many false
// pages overlap, no byte is summed more than twice.
bool OggPageWalk::ChecksumHolds(size_t at, size_t size) {
  const uint32_t carried = Little32(buffer_.data() + at + 22);
  if (at >= sumsTo_ && OggPageCrc(buffer_.data() + at, size) == carried) return true;
  if (sums_.empty()) sums_.resize(buffer_.size() + 1);
  if (at >= sumsTo_ || at < sumsFrom_) {
    sumsFrom_ = sumsTo_ = at;
    sums_[at] = 0;
  }
  const size_t end = at + size;
  for (; sumsTo_ < end; ++sumsTo_) sums_[sumsTo_ + 1] = OggCrcStep(sums_[sumsTo_], buffer_[sumsTo_]);
  uint32_t sum = sums_[end] ^ OggCrcPastZeros(sums_[at], size);
  // The checksum field counts as zeros.
  uint32_t field = 0;
  for (size_t i = 22; i < 26; ++i) field = OggCrcStep(field, buffer_[at + i]);
  sum ^= OggCrcPastZeros(field, size - 26);
  return sum == carried;
}

bool OggPageWalk::Next(OggPageSpan* page) {
  for (;;) {
    if (have_ - at_ < kHeaderSize) {
      if (!Fill()) return false;
      continue;
    }
    const auto* found = static_cast<const uint8_t*>(std::memchr(buffer_.data() + at_, 'O', have_ - at_ - 3));
    if (!found) {
      at_ = have_ - 3;
      if (!Fill()) return false;
      continue;
    }
    at_ = static_cast<size_t>(found - buffer_.data());
    if (std::memcmp(found, "OggS", 4) != 0) {
      ++at_;
      continue;
    }
    if (have_ - at_ < kHeaderSize) continue;
    const uint8_t* header = buffer_.data() + at_;
    size_t size = kHeaderSize + header[26];
    bool whole = have_ - at_ >= size;
    if (whole) {
      for (int i = 0; i < header[26]; ++i) size += header[kHeaderSize + i];
      whole = have_ - at_ >= size;
    }
    if (!whole) {
      // A page cut short by the end of the source is no page.
      if (!Fill()) ++at_;
      continue;
    }
    if (header[4] != 0 || (header[5] & ~7) != 0 || !ChecksumHolds(at_, size)) {
      ++at_;
      continue;
    }
    page->offset = bufferOffset_ + static_cast<int64_t>(at_);
    page->bytes = buffer_.data() + at_;
    page->headerSize = kHeaderSize + header[26];
    page->size = size;
    at_ += size;
    return true;
  }
}

VorbisLinkFollower::Role VorbisLinkFollower::Take(const OggPageSpan& page) {
  if (page.Begins()) {
    if (!inGroup_) {
      inGroup_ = true;
      groupTaken_ = false;
    }
    const bool vorbis = page.BodySize() >= 7 && std::memcmp(page.Body(), "\x01vorbis", 7) == 0;
    if (groupTaken_ || !vorbis) return Role::Other;
    groupTaken_ = true;
    serial_ = page.Serial();
    live_ = !page.Ends();
    return Role::Opens;
  }
  inGroup_ = false;
  if (!live_ || page.Serial() != serial_) return Role::Other;
  live_ = !page.Ends();
  return Role::Belongs;
}

}  // namespace sv
