#include "tags/OggPage.h"

#include <algorithm>
#include <array>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "tags/Bytes.h"

namespace sv::tags {
namespace {

// Eight tables, so the checksum takes eight bytes per step: every title read
// checks the comment pages, a few KB. Table k gives the effect of a byte
// followed by k more bytes.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr CrcTables MakeCrcTables() {
  CrcTables t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t r = i << 24;
    for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
    t[0][i] = r;
  }
  for (std::size_t k = 1; k < t.size(); ++k)
    for (std::size_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
  return t;
}

constexpr CrcTables kCrc = MakeCrcTables();

std::uint32_t TableCrc(const unsigned char* p, std::size_t n, std::uint32_t crc) {
  for (; n >= 8; p += 8, n -= 8) {
    crc ^= std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
    crc = kCrc[7][crc >> 24] ^ kCrc[6][(crc >> 16) & 0xFF] ^ kCrc[5][(crc >> 8) & 0xFF] ^ kCrc[4][crc & 0xFF] ^
          kCrc[3][p[4]] ^ kCrc[2][p[5]] ^ kCrc[1][p[6]] ^ kCrc[0][p[7]];
  }
  for (; n > 0; ++p, --n) crc = (crc << 8) ^ kCrc[0][(crc >> 24) ^ *p];
  return crc;
}

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define SV_OGG_CRC_FOLDS 1

// x to the power n, modulo the checksum's polynomial.
constexpr std::uint64_t PowerOfX(unsigned n) {
  std::uint32_t r = 1;
  for (unsigned i = 0; i < n; ++i) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
  return r;
}

// A title read checks a whole last page, which ffmpeg makes tens of KB
// long: where the processor multiplies without carries, 16 bytes at a time
// are folded into four running remainders, 64 bytes apart. A remainder
// stands for the bytes so far as a polynomial whose first bit is the
// highest; folding it over the next 64 bytes multiplies its two halves by
// x to the 576th and to the 512th power (modulo the polynomial, which
// keeps what the table checksum of the result will be).
#define SV_FOLD_TARGET __attribute__((target("pclmul,ssse3")))

SV_FOLD_TARGET __m128i LoadReversed(const unsigned char* p) {
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                          _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
}

SV_FOLD_TARGET __m128i Fold(__m128i x, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x11), _mm_clmulepi64_si128(x, k, 0x00));
}

SV_FOLD_TARGET std::uint32_t FoldedCrc(const unsigned char* p, std::size_t n, std::uint32_t crc) {
  const __m128i by64 = _mm_set_epi64x(static_cast<long long>(PowerOfX(576)), static_cast<long long>(PowerOfX(512)));
  const __m128i by16 = _mm_set_epi64x(static_cast<long long>(PowerOfX(192)), static_cast<long long>(PowerOfX(128)));
  // The checksum so far enters as the first four bytes, as in the table's
  // step.
  __m128i x[4] = {_mm_xor_si128(LoadReversed(p), _mm_set_epi32(static_cast<int>(crc), 0, 0, 0)),
                  LoadReversed(p + 16), LoadReversed(p + 32), LoadReversed(p + 48)};
  std::size_t at = 64;
  for (; n - at >= 64; at += 64)
    for (int i = 0; i < 4; ++i) x[i] = _mm_xor_si128(Fold(x[i], by64), LoadReversed(p + at + 16 * i));
  __m128i r = x[0];
  for (int i = 1; i < 4; ++i) r = _mm_xor_si128(Fold(r, by16), x[i]);
  for (; n - at >= 16; at += 16) r = _mm_xor_si128(Fold(r, by16), LoadReversed(p + at));
  alignas(16) unsigned char rest[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(rest), r);
  std::reverse(rest, rest + sizeof rest);
  return TableCrc(p + at, n - at, TableCrc(rest, sizeof rest, 0));
}

bool CanFold() {
  static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
  return can;
}
#endif

}  // namespace

std::uint32_t OggCrc(std::string_view bytes, std::uint32_t crc) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
#ifdef SV_OGG_CRC_FOLDS
  constexpr std::size_t kFoldFrom = 256;
  if (bytes.size() >= kFoldFrom && CanFold()) return FoldedCrc(p, bytes.size(), crc);
#endif
  return TableCrc(p, bytes.size(), crc);
}

std::uint64_t OggPage::BodySize() const {
  std::uint64_t sum = 0;
  for (const auto v : lacing) sum += v;
  return sum;
}

bool OggPageHasPosition(const OggPage& page) {
  return page.granule != kOggNoGranule &&
         std::any_of(page.lacing.begin(), page.lacing.end(), [](std::uint8_t v) { return v < 255; });
}

bool ParseOggPageHeader(std::string_view bytes, OggPage& page) {
  if (bytes.size() < kOggHeaderSize || bytes.substr(0, 4) != "OggS" || bytes[4] != 0) return false;
  const char* p = bytes.data();
  const auto flags = static_cast<std::uint8_t>(p[5]);
  if (flags & ~(kOggContinued | kOggFirstPage | kOggLastPage)) return false;
  const std::size_t segments = static_cast<unsigned char>(p[26]);
  if (bytes.size() < kOggHeaderSize + segments) return false;
  page.flags = flags;
  page.granule = LoadLE64(p + 6);
  page.serial = LoadLE32(p + 14);
  page.sequence = LoadLE32(p + 18);
  page.crc = LoadLE32(p + 22);
  page.lacing.assign(p + kOggHeaderSize, p + kOggHeaderSize + segments);
  return true;
}

std::string OggPageHeaderBytes(const OggPage& page, std::uint32_t crc) {
  std::string h = "OggS";
  h += '\0';
  h += static_cast<char>(page.flags);
  AppendLE64(h, page.granule);
  AppendLE32(h, page.serial);
  AppendLE32(h, page.sequence);
  AppendLE32(h, crc);
  h += static_cast<char>(page.lacing.size());
  for (const auto v : page.lacing) h += static_cast<char>(v);
  return h;
}

std::string BuildOggPage(const OggPage& page, std::string_view body) {
  std::string bytes = OggPageHeaderBytes(page, 0);
  bytes.append(body);
  const std::uint32_t crc = OggCrc(bytes);
  std::string field;
  AppendLE32(field, crc);
  bytes.replace(22, 4, field);
  return bytes;
}

TagStatus ReadOggPage(RandomAccessFile& file, std::uint64_t offset, std::uint64_t fileSize, OggPage& page) {
  if (offset > fileSize || fileSize - offset < kOggHeaderSize) return TagStatus::Malformed;
  std::string header;
  const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(fileSize - offset, kOggHeaderSize + kOggMaxSegments));
  if (!ReadUpTo(file, offset, want, header)) return TagStatus::IoError;
  if (!ParseOggPageHeader(header, page)) return TagStatus::Malformed;
  page.offset = offset;
  if (page.HeaderSize() + page.BodySize() > fileSize - offset) return TagStatus::Malformed;
  return TagStatus::Ok;
}

TagStatus ReadOggPageBody(RandomAccessFile& file, const OggPage& page, std::string& body) {
  const auto size = static_cast<std::size_t>(page.BodySize());
  body.resize(size);
  return ReadExact(file, page.offset + page.HeaderSize(), body.data(), size) ? TagStatus::Ok : TagStatus::IoError;
}

bool OggPageCrcValid(const OggPage& page, std::string_view body) {
  return OggCrc(body, OggCrc(OggPageHeaderBytes(page, 0))) == page.crc;
}

bool OggPageScanner::Hold(std::uint64_t at, std::size_t count) {
  // Reads come in pieces of at least this much, so that a walk over small
  // pages does not read each on its own.
  constexpr std::size_t kPiece = 32 * 1024;
  const std::uint64_t want = std::min<std::uint64_t>(count, size_ - std::min(at, size_));
  const std::uint64_t heldEnd = heldAt_ + held_.size();
  if (at >= heldAt_ && at + want <= heldEnd) return true;
  // Only what lies from `at` on is kept: the places asked for go forwards.
  if (at < heldAt_ || at > heldEnd) {
    held_.clear();
  } else {
    held_.erase(0, static_cast<std::size_t>(at - heldAt_));
  }
  heldAt_ = at;
  const std::uint64_t from = heldAt_ + held_.size();
  const std::uint64_t more = std::min(std::max<std::uint64_t>(want - held_.size(), kPiece), size_ - from);
  const std::size_t had = held_.size();
  held_.resize(had + static_cast<std::size_t>(more));
  std::size_t got = 0;
  if (!file_.ReadAt(from, held_.data() + had, static_cast<std::size_t>(more), got)) return false;
  held_.resize(had + got);
  return true;
}

std::string_view OggPageScanner::Held(std::uint64_t at) const {
  return std::string_view(held_).substr(static_cast<std::size_t>(at - heldAt_));
}

TagStatus OggPageScanner::Next(std::uint64_t offset, std::uint64_t reach, OggPage& page, std::string_view& body) {
  const std::uint64_t stop = offset + std::min(reach, size_ - std::min(offset, size_));
  for (std::uint64_t at = offset; at < stop;) {
    if (!Hold(at, kOggHeaderSize + kOggMaxSegments)) return TagStatus::IoError;
    if (ParseOggPageHeader(Held(at), page)) {
      page.offset = at;
      const std::uint64_t length = page.HeaderSize() + page.BodySize();
      if (length <= size_ - at) {
        if (!Hold(at, static_cast<std::size_t>(length))) return TagStatus::IoError;
        if (Held(at).size() < length) return TagStatus::IoError;
        body = Held(at).substr(static_cast<std::size_t>(page.HeaderSize()), static_cast<std::size_t>(page.BodySize()));
        if (budget_ < length) return TagStatus::Malformed;
        if (OggPageCrcValid(page, body)) return TagStatus::Ok;
        budget_ -= length;
      }
    }
    // The next "OggS" in what is held, else in what follows; the pattern
    // may begin in the last three bytes held.
    for (;;) {
      const std::string_view rest = Held(at);
      const std::size_t found = rest.find("OggS", 1);
      if (found != std::string_view::npos) {
        at += found;
        break;
      }
      const std::uint64_t next = at + std::max<std::size_t>(rest.size(), 4) - 3;
      if (next + 3 >= size_ || next >= stop) return TagStatus::Malformed;
      at = next;
      if (!Hold(at, kOggHeaderSize + kOggMaxSegments)) return TagStatus::IoError;
    }
  }
  return TagStatus::Malformed;
}

TagStatus ReadOggPacket(RandomAccessFile& file, std::uint64_t offset, std::uint64_t fileSize,
                        std::size_t maxBytes, bool keepBodies, OggPacket& packet, bool checkCrc) {
  packet = OggPacket{};
  std::uint64_t pos = offset;
  for (;;) {
    OggPage page;
    if (const TagStatus s = ReadOggPage(file, pos, fileSize, page); s != TagStatus::Ok) return s;
    const bool first = packet.pages.empty();
    if (first ? (page.flags & kOggContinued) != 0
              : ((page.flags & kOggContinued) == 0 || page.serial != packet.pages.front().serial))
      return TagStatus::Malformed;
    // Only the segments that belong to this packet are gathered.
    std::size_t take = 0, length = 0;
    bool ends = false;
    while (take < page.lacing.size() && !ends) {
      length += page.lacing[take];
      ends = page.lacing[take++] < 255;
    }
    if (length > maxBytes - packet.bytes.size()) return TagStatus::Unsupported;
    std::string body;
    if (const TagStatus s = ReadOggPageBody(file, page, body); s != TagStatus::Ok) return s;
    packet.bytes.append(body, 0, length);
    if (checkCrc) packet.crcValid = packet.crcValid && OggPageCrcValid(page, body);
    if (keepBodies) packet.bodies.push_back(std::move(body));
    pos = page.End();
    packet.pages.push_back(std::move(page));
    if (ends) {
      packet.endSegment = take;
      return TagStatus::Ok;
    }
    // A page with no lacing values carries nothing; the packet still has to
    // end within the cap, which bounds the walk by the file's size.
    if (pos >= fileSize) return TagStatus::Malformed;
  }
}

}  // namespace sv::tags
