#include "sono/core/MpegParts.h"

#include <algorithm>
#include <limits>

namespace sono {
namespace {

constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
// Frames held back at most: a header's padding and a few frames.
constexpr int64_t kMostHeld = 16 * 1152;

// The library's fixed-point unit for rate conversion.
constexpr int64_t kUnit = 32768;

}  // namespace

int64_t MpegFrameClock::Output(int64_t step, int64_t frames) { return (kUnit / 2 + frames * step) / kUnit; }

int64_t MpegFrameClock::Add(int64_t samples, int64_t rate) {
  const int64_t step = rate > 0 && samples > 0 ? samples * (int64_t{outputRate_} * kUnit / rate) : 0;
  if (runs_.empty() || runs_.back().step != step) runs_.push_back({frames_, raw_, step});
  const int64_t output = Output(step, frames_ + 1) - Output(step, frames_);
  ++frames_;
  raw_ += output;
  return output;
}

int64_t MpegFrameClock::FrameAt(int64_t at) const {
  const auto after = std::partition_point(runs_.begin(), runs_.end(), [at](const Run& r) { return r.raw <= at; });
  if (after == runs_.begin()) return 0;
  const Run& run = *(after - 1);
  const int64_t end = after == runs_.end() ? frames_ : after->frame;
  // The last frame of the run that starts at or before `at`.
  int64_t low = run.frame, high = std::max(run.frame, end - 1);
  while (low < high) {
    const int64_t middle = low + (high - low + 1) / 2;
    if (StartOf(middle) <= at) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return low;
}

int64_t MpegFrameClock::StartOf(int64_t frame) const {
  const auto after =
      std::partition_point(runs_.begin(), runs_.end(), [frame](const Run& r) { return r.frame <= frame; });
  if (after == runs_.begin()) return 0;
  const Run& run = *(after - 1);
  return run.raw + Output(run.step, frame) - Output(run.step, run.frame);
}

void MpegParts::Frame(int64_t frames, const GaplessHeader* header) {
  if (ended_) return;
  if (header) {
    // This frame's output still carries the last part's tail.
    Close(raw_ + delay_);
    audio_ = raw_ + frames;
    count_ = header->frames;
    padding_ = header->padding;
    // Without a count the header trims nothing, as the library's own
    // gapless decoding does.
    begin_ = audio_ + (count_ > 0 ? delay_ + header->delay : 0);
    frames_ = 0;
    perFrame_ = 0;
  } else {
    if (perFrame_ == 0) perFrame_ = frames;
    ++frames_;
  }
  raw_ += frames;
}

void MpegParts::End() {
  if (ended_) return;
  Close(raw_);
  ended_ = true;
}

void MpegParts::Close(int64_t end) {
  if (frames_ == 0) return;
  if (count_ > 0 && frames_ == count_) end = std::min(end, raw_ + delay_ - padding_);
  if (end <= begin_) return;
  spans_.push_back({begin_, end, played_});
  played_ += end - begin_;
}

// Where the part being read would end if its count held: from there on
// (a frame early, should frames differ in size) it is not yet known whether
// the frames play.
// A stream's frames that decode to nothing, or shrink, must not make it
// hold back without bound.
int64_t MpegParts::HoldFrom() const {
  if (ended_ || count_ == 0 || frames_ > count_) return kNever;
  int64_t from = audio_ + delay_ + (count_ - 1) * perFrame_ - padding_;
  if (frames_ == count_) from = raw_ + delay_ - padding_;
  if (frames_ == 0) from = begin_;
  return std::max(from, raw_ - kMostHeld);
}

MpegParts::Fate MpegParts::At(int64_t at, int64_t& until) const {
  const auto span = std::partition_point(spans_.begin(), spans_.end(), [at](const Span& s) { return s.end <= at; });
  if (span != spans_.end()) {
    until = span->begin <= at ? span->end : span->begin;
    return span->begin <= at ? Fate::Play : Fate::Skip;
  }
  until = kNever;
  if (ended_) return Fate::Skip;
  if (at < begin_) {
    until = begin_;
    return Fate::Skip;
  }
  const int64_t hold = HoldFrom();
  if (at < hold) {
    until = hold;
    return Fate::Play;
  }
  return Fate::Undecided;
}

int64_t MpegParts::RawOf(int64_t frame) const {
  const auto span = std::partition_point(spans_.begin(), spans_.end(),
                                         [frame](const Span& s) { return s.before + s.end - s.begin <= frame; });
  return span == spans_.end() ? raw_ : span->begin + frame - span->before;
}

void MpegParts::Forget(int64_t at) {
  const auto done = std::partition_point(spans_.begin(), spans_.end(), [at](const Span& s) { return s.end <= at; });
  spans_.erase(spans_.begin(), done);
}

}  // namespace sono
