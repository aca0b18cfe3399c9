#pragma once
// The Ogg page checksum: CRC-32, polynomial 0x04C11DB7, initial value 0,
// not reflected, no final XOR. Shared by the tag reader and the decoder, so
// both judge a page alike.
#include <cstddef>
#include <cstdint>

namespace sv {

// The checksum of `size` bytes; `crc` continues an earlier run.
uint32_t OggCrc(const void* bytes, size_t size, uint32_t crc = 0);

// The checksum a whole page's header must carry: over its bytes with the
// checksum field taken as zero.
uint32_t OggPageCrc(const uint8_t* page, size_t size);

// One byte more, for registers kept byte by byte.
uint32_t OggCrcStep(uint32_t crc, uint8_t byte);

// The register carried past `count` zero bytes (less than 2^17), in a few
// table look-ups whatever the count.
uint32_t OggCrcPastZeros(uint32_t crc, size_t count);

}  // namespace sv
