#pragma once
// Which of an MPEG stream's decoded frames play. A stream is made of parts:
// files joined end to end (copy /b, cat) each start with their own gapless
// header frame, whose frame count covers its own part only. A header is
// trusted where the frames that follow it agree with its count: that part
// is trimmed by its encoder delay and padding, as it plays alone. A part
// whose count disagrees (more frames joined on, or a cut file) keeps its
// start trimmed and plays on to the next part or the end. Header frames are
// no sound, yet are decoded: they give out the tail of the part before.
//
// Positions are "raw": output frames as the library decodes every frame,
// header frames included.
#include <cstdint>
#include <vector>

#include "sono/core/MpegSync.h"

namespace sono {

// Where each frame's output starts, in raw positions. The library converts
// a frame at another rate than the output's with a running fraction that
// depends on the frame's number alone (as if every frame before it were of
// its kind), so that a frame's output is known without decoding it, and
// runs of frames of one kind tell where any frame starts.
class MpegFrameClock {
 public:
  explicit MpegFrameClock(uint32_t outputRate) : outputRate_(outputRate) {}

  // Adds the next frame, of `samples` samples at `rate`; returns its output.
  int64_t Add(int64_t samples, int64_t rate);
  // The frame whose output holds raw position `at` (the last one past the
  // end).
  int64_t FrameAt(int64_t at) const;
  // The raw position where the output of `frame` starts.
  int64_t StartOf(int64_t frame) const;

 private:
  struct Run {
    int64_t frame, raw;  // its first frame, and where its output starts
    int64_t step;        // output per frame, in the library's fixed point
  };
  static int64_t Output(int64_t step, int64_t frames);

  uint32_t outputRate_;
  std::vector<Run> runs_;
  int64_t frames_ = 0;
  int64_t raw_ = 0;
};

class MpegParts {
 public:
  // decoderDelay: output frames by which decoding lags the encoder's input.
  explicit MpegParts(int64_t decoderDelay) : delay_(decoderDelay) {}

  // The next frame, which decodes to `frames` output frames; `header` when
  // it is a gapless header frame.
  void Frame(int64_t frames, const GaplessHeader* header);
  // No frame follows the last one given.
  void End();

  enum class Fate { Play, Skip, Undecided };
  // What becomes of the raw frame `at`, and the raw position up to which
  // the same holds. Undecided: the frames after this part's count, which
  // play only if more frames follow.
  Fate At(int64_t at, int64_t& until) const;

  // Frames that play in all (once ended).
  int64_t Played() const { return played_; }
  // Raw position of played frame `frame`, which must be below Played().
  int64_t RawOf(int64_t frame) const;
  // Drops what lies before the raw position `at`, for a stream that never
  // goes back.
  void Forget(int64_t at);

 private:
  struct Span {
    int64_t begin, end;  // raw
    int64_t before;      // frames played before it
  };
  void Close(int64_t end);
  int64_t HoldFrom() const;

  int64_t delay_;
  int64_t raw_ = 0;
  std::vector<Span> spans_;
  int64_t played_ = 0;
  bool ended_ = false;
  // The part being read: where its sound starts, its header's count
  // (0: none) and padding, where its audio starts, its audio frames so far
  // and the output of the first of them.
  int64_t begin_ = 0;
  int64_t count_ = 0;
  int64_t padding_ = 0;
  int64_t audio_ = 0;
  int64_t frames_ = 0;
  int64_t perFrame_ = 0;
};

}  // namespace sono
