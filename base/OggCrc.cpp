#include "base/OggCrc.h"

#include <algorithm>
#include <array>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <immintrin.h>
#define SV_OGG_CRC_FOLDS 1
#endif

namespace sv {
namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7;

// Eight tables, so the table checksum takes eight bytes per step. Table k
// gives the effect of a byte followed by k more bytes.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr CrcTables MakeCrcTables() {
  CrcTables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t r = i << 24;
    for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ kPolynomial : r << 1;
    t[0][i] = r;
  }
  for (size_t k = 1; k < t.size(); ++k)
    for (size_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
  return t;
}

constexpr CrcTables kCrc = MakeCrcTables();

uint32_t TableCrc(const unsigned char* p, size_t n, uint32_t crc) {
  for (; n >= 8; p += 8, n -= 8) {
    crc ^= uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    crc = kCrc[7][crc >> 24] ^ kCrc[6][(crc >> 16) & 0xFF] ^ kCrc[5][(crc >> 8) & 0xFF] ^ kCrc[4][crc & 0xFF] ^
          kCrc[3][p[4]] ^ kCrc[2][p[5]] ^ kCrc[1][p[6]] ^ kCrc[0][p[7]];
  }
  for (; n > 0; ++p, --n) crc = (crc << 8) ^ kCrc[0][(crc >> 24) ^ *p];
  return crc;
}

uint32_t MultiplyModulo(uint32_t a, uint32_t b) {
  uint32_t product = 0;
  for (int bit = 31; bit >= 0; --bit) {
    product = (product << 1) ^ ((product & 0x80000000u) ? kPolynomial : 0);
    if ((a >> bit) & 1) product ^= b;
  }
  return product;
}

// A register carried past 2^k zero bytes, a byte of it at a time:
// tables[k][j][b] for byte b at byte place j. Built on first use: only
// false pages that overlap need it.
struct Skips {
  static constexpr size_t kPowers = 17;  // past any page
  std::array<std::array<std::array<uint32_t, 256>, 4>, kPowers> tables{};
};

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

#ifdef SV_OGG_CRC_FOLDS
// x to the power n, modulo the polynomial.
constexpr uint64_t PowerOfX(unsigned n) {
  uint32_t r = 1;
  for (unsigned i = 0; i < n; ++i) r = (r & 0x80000000u) ? (r << 1) ^ kPolynomial : r << 1;
  return r;
}

// Where the processor multiplies without carries, 16 bytes at a time are
// folded into four running remainders, 64 bytes apart. A remainder stands
// for the bytes so far as a polynomial whose first bit is the highest;
// folding it over the next 64 bytes multiplies its two halves by x to the
// 576th and to the 512th power (modulo the polynomial, which keeps what the
// table checksum of the result will be).
#define SV_FOLD_TARGET __attribute__((target("pclmul,ssse3")))

SV_FOLD_TARGET __m128i LoadReversed(const unsigned char* p) {
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                          _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
}

SV_FOLD_TARGET __m128i Fold(__m128i x, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x11), _mm_clmulepi64_si128(x, k, 0x00));
}

SV_FOLD_TARGET uint32_t FoldedCrc(const unsigned char* p, size_t n, uint32_t crc) {
  const __m128i by64 = _mm_set_epi64x(static_cast<long long>(PowerOfX(576)), static_cast<long long>(PowerOfX(512)));
  const __m128i by16 = _mm_set_epi64x(static_cast<long long>(PowerOfX(192)), static_cast<long long>(PowerOfX(128)));
  // The checksum so far enters as the first four bytes, as in the table's
  // step.
  __m128i x[4] = {_mm_xor_si128(LoadReversed(p), _mm_set_epi32(static_cast<int>(crc), 0, 0, 0)),
                  LoadReversed(p + 16), LoadReversed(p + 32), LoadReversed(p + 48)};
  size_t at = 64;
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

uint32_t OggCrc(const void* bytes, size_t size, uint32_t crc) {
  const auto* p = static_cast<const unsigned char*>(bytes);
#ifdef SV_OGG_CRC_FOLDS
  constexpr size_t kFoldFrom = 256;
  if (size >= kFoldFrom && CanFold()) return FoldedCrc(p, size, crc);
#endif
  return TableCrc(p, size, crc);
}

uint32_t OggPageCrc(const uint8_t* page, size_t size) {
  static constexpr uint8_t kZeros[4] = {};
  return OggCrc(page + 26, size - 26, OggCrc(kZeros, 4, OggCrc(page, 22)));
}

uint32_t OggCrcStep(uint32_t crc, uint8_t byte) { return (crc << 8) ^ kCrc[0][(crc >> 24) ^ byte]; }

uint32_t OggCrcPastZeros(uint32_t crc, size_t count) {
  const auto& skips = TheSkips().tables;
  for (size_t k = 0; count != 0; ++k, count >>= 1) {
    if (count & 1) {
      const auto& t = skips[k];
      crc = t[0][crc & 0xFF] ^ t[1][(crc >> 8) & 0xFF] ^ t[2][(crc >> 16) & 0xFF] ^ t[3][crc >> 24];
    }
  }
  return crc;
}

}  // namespace sv
