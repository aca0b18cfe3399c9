#pragma once
// Where the links of a chained Ogg Vorbis file lie, found by one forward
// walk of its pages. Every Vorbis stream that begins anew starts a link,
// whether or not it keeps the serial of the one before (a file written twice
// over itself has one serial and two links). Only pages whose checksum holds
// count; pages of a stream after its end, and of a stream never begun, are
// no audio.
#include <cstdint>
#include <memory>
#include <vector>

#include "sono/core/ByteSource.h"
#include "sono/core/OggPages.h"

namespace sono {

struct ByteRange {
  int64_t begin = 0;
  int64_t end = 0;
};

// Rates real files use, with room to spare; past them a link's rate is
// taken for damage, not played.
constexpr uint32_t kLeastVorbisRate = 1000;
constexpr uint32_t kMostVorbisRate = 384000;

constexpr int64_t kMostGapSeconds = sv::kOggMostGapSeconds;

using VorbisLinkFollower = sv::VorbisLinkFollower;

struct VorbisLink {
  // From its opening page to the end of its last page that carries a
  // granule position: what the library is given of it.
  ByteRange bytes;
  uint32_t rate = 0;
  uint32_t channels = 0;
  // What it decodes to, as its granule positions say, within what its
  // packets and its gaps can hold.
  int64_t frames = 0;
  // Bytes within it that are no whole page (false page headers, damaged or
  // cut pages), in order: given to the library as zeros, which it passes
  // over at once, where a false header costs it a checksum of all the
  // bytes the header claims.
  std::vector<ByteRange> junk;
};

// Walks the whole source from its start, reading each byte about once.
// Only links that can play are given: headers that the library takes, a
// rate that is played, and audio after them.
std::vector<VorbisLink> WalkVorbisLinks(ByteSource& source);

// A stream that cannot seek, given on as its Vorbis links alone, each told
// from the one before so that the library starts it with its own headers:
// a stream begun again under its serial gets another one, pages that are no
// part of a link are left out, and so is a link at a rate that is not
// played or one that ends before its audio. A last page without a position
// marks the page before it as the last. `lastPosition` is kept at the last
// granule position given on of the link being given on (-1 before its
// first); it must outlive the stream.
std::unique_ptr<ByteSource> OpenVorbisLinkStream(std::unique_ptr<ByteSource> source, int64_t* lastPosition);

}  // namespace sono
