#pragma once
// The pages of an Ogg stream read from a byte source, as the title read
// finds them too.
#include <cstddef>
#include <cstdint>

#include "base/OggPageWalk.h"
#include "sono/core/ByteSource.h"

namespace sono {

using OggPage = sv::OggPageSpan;

class OggPageReader {
 public:
  // Reads from where the source stands, `chunk` bytes at a time.
  explicit OggPageReader(ByteSource& source, size_t chunk = 65536)
      : walk_(source.Tell(), [&source](uint8_t* buffer, size_t size) { return source.Read(buffer, size); }, chunk) {}

  // The next page whose checksum holds; false at the end of the source.
  bool Next(OggPage* page) { return walk_.Next(page); }

 private:
  sv::OggPageWalk walk_;
};

}  // namespace sono
