#include "sono/core/OggPages.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace sono {
namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7;
constexpr size_t kHeaderSize = 27;
// The largest page there is: a full segment table of full segments.
constexpr size_t kLargestPage = kHeaderSize + 255 + 255 * 255;

struct Tables {
  std::array<uint32_t, 256> bytes{};
  // slices[k][i]: byte i followed by k zero bytes, for eight bytes a step.
  std::array<std::array<uint32_t, 256>, 8> slices{};
};

// A register carried past 2^k zero bytes, a byte of it at a time:
// skips[k][j][b] for byte b at byte place j.
struct Skips {
  static constexpr size_t kPowers = 17;  // past any page
  std::array<std::array<std::array<uint32_t, 256>, 4>, kPowers> tables{};
};

uint32_t MultiplyModulo(uint32_t a, uint32_t b) {
  uint32_t product = 0;
  for (int bit = 31; bit >= 0; --bit) {
    product = (product << 1) ^ ((product & 0x80000000u) ? kPolynomial : 0);
    if ((a >> bit) & 1) product ^= b;
  }
  return product;
}

const Tables& TheTables() {
  static const Tables tables = [] {
    Tables t;
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ kPolynomial : r << 1;
      t.bytes[i] = r;
    }
    t.slices[0] = t.bytes;
    for (size_t k = 1; k < t.slices.size(); ++k) {
      for (size_t i = 0; i < 256; ++i) {
        const uint32_t before = t.slices[k - 1][i];
        t.slices[k][i] = (before << 8) ^ t.bytes[before >> 24];
      }
    }
    return t;
  }();
  return tables;
}

// Built on the first false page: whole files never need it.
const Skips& TheSkips() {
  static const Skips skips = [] {
    Skips s;
    uint32_t power = 0x100;  // x^8: past one byte
    for (size_t k = 0; k < Skips::kPowers; ++k) {
      for (size_t j = 0; j < 4; ++j) {
        for (uint32_t b = 0; b < 256; ++b) s.tables[k][j][b] = MultiplyModulo(b << (8 * j), power);
      }
      power = MultiplyModulo(power, power);
    }
    return s;
  }();
  return skips;
}

uint32_t Step(uint32_t sum, uint8_t byte) { return (sum << 8) ^ TheTables().bytes[(sum >> 24) ^ byte]; }

uint32_t Big32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

// The register carried over `size` bytes, eight at a time.
uint32_t Sum(uint32_t sum, const uint8_t* bytes, size_t size) {
  const auto& s = TheTables().slices;
  for (; size >= 8; bytes += 8, size -= 8) {
    const uint32_t one = sum ^ Big32(bytes);
    const uint32_t two = Big32(bytes + 4);
    sum = s[7][one >> 24] ^ s[6][(one >> 16) & 0xFF] ^ s[5][(one >> 8) & 0xFF] ^ s[4][one & 0xFF] ^
          s[3][two >> 24] ^ s[2][(two >> 16) & 0xFF] ^ s[1][(two >> 8) & 0xFF] ^ s[0][two & 0xFF];
  }
  for (; size > 0; ++bytes, --size) sum = Step(sum, *bytes);
  return sum;
}

// The register `sum` carried past `count` zero bytes (less than 2^17).
uint32_t PastZeros(uint32_t sum, size_t count) {
  const auto& skips = TheSkips().tables;
  for (size_t k = 0; count != 0; ++k, count >>= 1) {
    if (count & 1) {
      const auto& t = skips[k];
      sum = t[0][sum & 0xFF] ^ t[1][(sum >> 8) & 0xFF] ^ t[2][(sum >> 16) & 0xFF] ^ t[3][sum >> 24];
    }
  }
  return sum;
}

uint32_t Little32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

uint32_t OggPage::Serial() const { return Little32(bytes + 14); }
uint32_t OggPage::Sequence() const { return Little32(bytes + 18); }
int64_t OggPage::Granule() const {
  return static_cast<int64_t>(uint64_t{Little32(bytes + 6)} | uint64_t{Little32(bytes + 10)} << 32);
}

uint32_t OggChecksum(const uint8_t* page, size_t size) {
  static constexpr uint8_t kZeros[4] = {};
  return Sum(Sum(Sum(0, page, 22), kZeros, 4), page + 26, size - 26);
}

// Room for a page past where the search stands, and as much again, so
// that the bytes kept are moved down only after as many were passed.
OggPageReader::OggPageReader(ByteSource& source, size_t chunk)
    : source_(source), chunk_(chunk), bufferOffset_(source.Tell()), buffer_(2 * kLargestPage + chunk) {}

// Makes room and reads more; false once the source has ended.
bool OggPageReader::Fill() {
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
  const size_t got = source_.Read(buffer_.data() + have_, std::min(chunk_, buffer_.size() - have_));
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
bool OggPageReader::ChecksumHolds(size_t at, size_t size) {
  const uint32_t carried = Little32(buffer_.data() + at + 22);
  if (at >= sumsTo_ && OggChecksum(buffer_.data() + at, size) == carried) return true;
  if (sums_.empty()) sums_.resize(buffer_.size() + 1);
  if (at >= sumsTo_ || at < sumsFrom_) {
    sumsFrom_ = sumsTo_ = at;
    sums_[at] = 0;
  }
  const size_t end = at + size;
  for (; sumsTo_ < end; ++sumsTo_) sums_[sumsTo_ + 1] = Step(sums_[sumsTo_], buffer_[sumsTo_]);
  uint32_t sum = sums_[end] ^ PastZeros(sums_[at], size);
  // The checksum field counts as zeros.
  uint32_t field = 0;
  for (size_t i = 22; i < 26; ++i) field = Step(field, buffer_[at + i]);
  sum ^= PastZeros(field, size - 26);
  return sum == carried;
}

bool OggPageReader::Next(OggPage* page) {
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

}  // namespace sono
