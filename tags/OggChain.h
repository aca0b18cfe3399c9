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

// Where a stream's audio starts, from the page headers after its
// identification page.
struct OggStart {
  // A page of audio with a granule position was found.
  bool found = false;
  // The first page that carries audio, its sequence number and length.
  std::uint64_t audio = 0;
  std::uint32_t sequence = 0;
  std::uint64_t pageSize = 0;
  // The position of the first sample: what the first page with a position
  // gives, less what the packets up to it decode.
  std::uint64_t position = 0;
  // The most a packet of the stream decodes: half its long block.
  std::uint64_t halfLong = 0;
};

// Reads the page headers of the stream whose identification page is at
// `offset` (`id` its packet) up to its first page of audio with a position. The packets'
// bodies are read only when that position is more than its packets can
// decode: the stream then starts above 0, and they tell exactly where.
TagStatus ReadOggStart(RandomAccessFile& file, std::uint64_t offset, std::uint64_t size, std::string_view id,
                       OggStart& start);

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
  // opens a stream or ends the last page's stream before it, the first
  // stream's positions going back before the last page, or more bytes before
  // the last page than its sequence number lets its stream fill.
  bool showsChain = false;
  // More bytes lie before the last page than its sequence number accounts
  // for at the size of the stream's pages: its stream may have begun again
  // under its serial (a file written twice over itself, files joined end to
  // end). A first part shorter than that margin goes unseen.
  bool mayRestart = false;
  // The last position lies past what the pages up to it can decode: it is
  // damage, and only a walk tells what plays.
  bool leaps = false;
};

// A file this small is read whole at a title read.
constexpr std::uint64_t kOggSmallFile = 16384;

// Looks at the bytes before the tags that end the file (APE, Lyrics3,
// ID3v1): first at `window` of them (at least 6 KB; a caller that knows how
// large the stream's pages are asks for one of them and a little more),
// then, when no page is found whole there, at twice the largest page there
// is; a small file is looked at whole. Only what is looked at can show a
// chain. Bytes before `start.audio`, where the first stream's audio starts,
// are not looked at.
TagStatus ReadOggTail(RandomAccessFile& file, const OggStart& start, std::uint64_t size, std::uint64_t window,
                      OggTail& tail);

// The links of a chain, found by walking every page from `offset`.
struct OggChainLength {
  double seconds = 0;  // the playing links' lengths summed
  std::string id;      // the identification header of the first link that plays; empty when none does
  bool measured = false;  // some page of audio carried a position
};

// A link starts at every first page that carries a Vorbis identification
// header, whether or not it keeps the serial of the link before, and of
// streams opened side by side only the first counts, as the decoder plays
// it; it lasts
// from the position its first sample carries to its last granule position,
// at its own rate, and ends at its end-of-stream page: pages of its serial
// after that are no audio. Only pages whose checksum holds are taken, found
// as the decoder finds them: a link whose audio pages are all damaged plays
// nothing, and bytes that are no page (false headers included) cost the walk
// what they cross, so that the links after them still count. Pages of other
// streams are passed over. Memory stays bounded by the largest header kept,
// whatever the number of links.
TagStatus MeasureOggChain(RandomAccessFile& file, std::uint64_t offset, std::uint64_t size, OggChainLength& chain);

}  // namespace sv::tags
