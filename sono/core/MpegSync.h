#pragma once
// Recognises MPEG audio by its frame headers, for choosing a decoder, and
// reads the gapless header frame an encoder puts before a file's audio.
#include <cstddef>
#include <cstdint>

namespace sono {

// Frame length in bytes of the 4-byte header at p, or 0 when it is not a
// valid layer I-III header with a known bit rate.
size_t MpegFrameLength(const uint8_t* p);

// Offset of the first MPEG audio frame in data (after an ID3v2 tag): the
// first of framesInARow frames in a row with the same version, layer and
// sample rate, or, when data is complete (not the start of a longer
// stream), of the frames that make up all of a shorter data; the end of the
// tag when it runs past the data. -1 when there is none.
// A lone header turns up by chance every few kilobytes of other data, and
// even two in a row now and then; three in a row that agree seldom do, and
// more are needed the further one looks.
int64_t FindMpegAudio(const uint8_t* data, size_t size, int framesInARow = 3, bool complete = true);

// What a gapless header frame (the "Info" or "Xing" frame an encoder writes
// before a file's audio) says of the audio frames after it.
struct GaplessHeader {
  int64_t frames = 0;   // how many there are; 0 when not given
  int64_t delay = 0;    // samples of encoder delay at their start
  int64_t padding = 0;  // samples of padding at their end
};

// Whether the frame with this valid 4-byte header and body (the bytes after
// the header) is a layer III gapless header frame rather than audio; fills
// `out` when it is.
bool ReadGaplessHeader(const uint8_t header[4], const uint8_t* body, size_t bodySize, GaplessHeader& out);

}  // namespace sono
