#pragma once
// The length of an Ogg Vorbis file as it plays: the last page of an
// ordinary file, or the links of a chained one (streams that follow each
// other, each restarting its granule positions, each at its own rate).
// Only what plays counts: a link whose identification header gives no
// channel or a rate outside 1,000 to 384,000 Hz, whose three headers are not
// all there, or that has no page of audio after its headers adds nothing,
// as the player's decoder leaves such a link out.
#include <cstdint>
#include <string>
#include <string_view>

#include "tags/FileAccess.h"
#include "tags/Status.h"

namespace sv::tags {

// Whether an identification header (its first 30 bytes or more) gives a
// channel count and a rate that real files use.
bool VorbisIdPlays(std::string_view id);

// What the bytes at the end of a file tell.
struct OggTail {
  // The last page with a granule position that lies whole before the end and
  // whose checksum holds: a page cut short or damaged at the end gives way
  // to the one before it.
  bool found = false;
  std::uint64_t offset = 0;
  std::uint32_t serial = 0;
  std::uint32_t sequence = 0;
  std::uint64_t granule = 0;
  // The bytes read show more than one stream after another: a page that
  // opens a stream, the first stream's positions going back before the last
  // page, or more bytes before the last page than its sequence number lets
  // its stream fill.
  bool showsChain = false;
  // More bytes lie before the last page than its sequence number accounts
  // for at the size of the pages at the end: its stream may have begun again
  // under its serial (a file written twice over itself).
  bool mayRestart = false;
};

// A file this small is read whole at a title read.
constexpr std::uint64_t kOggSmallFile = 16384;

// Looks at the last 6 KB of the file, then at its last 12,060 bytes, and
// when they hold a page header but no page found whole, at up to the two
// largest pages there are; a small file is looked at whole. Only what is
// looked at can show a chain. Bytes before `offset`, where the first
// stream's opening page ends, are not looked at: that page opens a stream
// too.
TagStatus ReadOggTail(RandomAccessFile& file, std::uint64_t offset, std::uint64_t size, OggTail& tail);

// The links of a chain, found by walking every page from `offset`.
struct OggChainLength {
  double seconds = 0;  // the playing links' lengths summed
  std::string id;      // the identification header of the first link that plays; empty when none does
};

// A link starts at every first page that carries a Vorbis identification
// header, whether or not it keeps the serial of the link before; it lasts
// from the position its first sample carries to its last granule position,
// at its own rate. Only pages whose checksum holds are taken: bytes that are
// no page and pages cut short (whose header claims bytes of what follows)
// are passed over up to the next page that checks, as a decoder
// resynchronises; pages of other streams are passed over too. Memory stays
// bounded by the largest header kept, whatever the number of links.
TagStatus MeasureOggChain(RandomAccessFile& file, std::uint64_t offset, std::uint64_t size, OggChainLength& chain);

// Whether a stream whose last page `last` shares the first page's serial
// began again under it. Pages of that serial looked up at a few evenly
// spread places must each carry larger sequence numbers and granule
// positions than the one before, none beyond the last page's, and none may
// open a stream. This costs a few pages where the whole walk would read the
// whole file; a link much shorter than the spacing can go unseen.
TagStatus OggSerialRestarts(RandomAccessFile& file, std::uint64_t offset, std::uint64_t size, const OggTail& last,
                            bool& restarts);

}  // namespace sv::tags
