#include "sono/core/RateConverter.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <numbers>

namespace sono {
namespace {

// A windowed sinc: this many zero crossings on each side, sampled this
// finely (and interpolated between), cut a little below the lower of the
// two Nyquist rates so that nothing folds back. The table is kept in zero
// crossings, not input frames, so that its size is the same at any ratio.
constexpr int kZeroCrossings = 16;
constexpr int kPhases = 256;  // table steps per zero crossing
constexpr double kCutoff = 0.92;
// Input frames on each side of an output frame at the most. Past the ratio
// where the zero crossings above need more, the kernel keeps this width and
// spans fewer crossings: a frame costs the same whatever the two rates.
constexpr int kMostHalfWidth = 1024;
// Weights worked out ahead for every place an output frame can stand, at
// the most (256 KiB); past it they are worked out for each frame.
constexpr uint64_t kMostBankWeights = 65536;

// The input frame at or before output frame `frame`, and the remainder
// (over outRate) that tells how far past it the output stands.
uint64_t InputAt(uint64_t frame, uint32_t inRate, uint32_t outRate, uint64_t* remainder = nullptr) {
  const uint64_t whole = frame / outRate;
  const uint64_t part = frame % outRate * inRate;
  if (remainder) *remainder = part % outRate;
  return whole * inRate + part / outRate;
}

// The weighted sum of `taps` frames of N channels, for the usual channel
// counts, whose loops the compiler can then unroll.
template <unsigned N>
void Accumulate(const float* weights, const int16_t* in, size_t taps, float* acc) {
  float sum[N] = {};
  for (size_t t = 0; t < taps; ++t, in += N) {
    for (unsigned c = 0; c < N; ++c) sum[c] += weights[t] * static_cast<float>(in[c]);
  }
  for (unsigned c = 0; c < N; ++c) acc[c] += sum[c];
}

}  // namespace

RateConverter::RateConverter(uint32_t inRate, uint32_t outRate, unsigned channels)
    : inRate_(inRate), outRate_(outRate), channels_(channels) {
  if (inRate_ == outRate_) return;
  cutoff_ = kCutoff * std::min(1.0, static_cast<double>(outRate_) / inRate_);
  halfWidth_ = static_cast<int>(std::min<double>(std::ceil(kZeroCrossings / cutoff_), kMostHalfWidth));
  const double crossings = halfWidth_ * cutoff_;
  table_.resize(static_cast<size_t>(std::ceil(crossings * kPhases)) + 2);
  for (size_t i = 0; i < table_.size(); ++i) {
    const double y = static_cast<double>(i) / kPhases;  // in zero crossings
    if (y >= crossings) break;
    const double arg = std::numbers::pi * y;
    const double sinc = i == 0 ? 1.0 : std::sin(arg) / arg;
    const double u = std::numbers::pi * y / crossings;
    const double window = 0.42 + 0.5 * std::cos(u) + 0.08 * std::cos(2 * u);  // Blackman
    table_[i] = static_cast<float>(sinc * window);
  }
  // Unity gain: a kernel cut short of its crossings passes less than the
  // whole sinc would.
  double sum = 0;
  for (int k = 1 - halfWidth_; k <= halfWidth_; ++k) sum += Kernel(std::abs(k));
  if (sum > 0) {
    for (float& weight : table_) weight = static_cast<float>(weight / sum);
  }
  // The output stands at one of outRate / gcd places between two input
  // frames, over and over: where they are few, each one's weights are
  // worked out here once.
  const auto taps = static_cast<size_t>(2 * halfWidth_);
  row_.resize(taps);
  phaseStep_ = std::gcd(inRate_, outRate_);
  const uint64_t places = outRate_ / phaseStep_;
  if (places * taps <= kMostBankWeights) {
    bank_.resize(static_cast<size_t>(places) * taps);
    for (uint64_t p = 0; p < places; ++p) {
      const double fraction = static_cast<double>(p * phaseStep_) / outRate_;
      for (int k = 1 - halfWidth_; k <= halfWidth_; ++k) {
        bank_[p * taps + static_cast<size_t>(k + halfWidth_ - 1)] = Kernel(std::abs(k - fraction));
      }
    }
  }
}

uint64_t RateConverter::OutputFrames(uint64_t inFrames, uint32_t inRate, uint32_t outRate) {
  if (inRate == 0) return 0;
  const uint64_t part = inFrames % inRate * outRate;
  return inFrames / inRate * outRate + (part + inRate - 1) / inRate;
}

uint64_t RateConverter::Restart(uint64_t frame) {
  input_.clear();
  next_ = frame;
  const uint64_t at = InputAt(frame, inRate_, outRate_);
  const auto reach = static_cast<uint64_t>(std::max(halfWidth_ - 1, 0));
  base_ = at > reach ? at - reach : 0;
  return base_;
}

void RateConverter::Push(const int16_t* in, size_t frames) { input_.insert(input_.end(), in, in + frames * channels_); }

float RateConverter::Kernel(double distance) const {
  const double at = distance * cutoff_ * kPhases;
  const auto i = static_cast<size_t>(at);
  if (i + 1 >= table_.size()) return 0.0f;
  const auto f = static_cast<float>(at - static_cast<double>(i));
  return table_[i] + (table_[i + 1] - table_[i]) * f;
}

const float* RateConverter::Weights(uint64_t remainder) {
  const auto taps = static_cast<size_t>(2 * halfWidth_);
  if (!bank_.empty()) return bank_.data() + remainder / phaseStep_ * taps;
  const double fraction = static_cast<double>(remainder) / outRate_;
  for (int k = 1 - halfWidth_; k <= halfWidth_; ++k) {
    row_[static_cast<size_t>(k + halfWidth_ - 1)] = Kernel(std::abs(k - fraction));
  }
  return row_.data();
}

float RateConverter::Sample(uint64_t frame, unsigned channel) const {
  if (frame < base_) return 0.0f;
  const uint64_t i = (frame - base_) * channels_ + channel;
  return i < input_.size() ? input_[i] : 0.0f;
}

size_t RateConverter::Pull(int16_t* out, size_t maxFrames, bool ended) {
  const uint64_t end = base_ + input_.size() / channels_;
  size_t written = 0;
  if (halfWidth_ == 0) {
    written = static_cast<size_t>(std::min<uint64_t>(maxFrames, end - next_));
    std::copy_n(input_.begin(), written * channels_, out);
    input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(written * channels_));
    next_ += written;
    base_ = next_;
    return written;
  }
  const auto taps = static_cast<size_t>(2 * halfWidth_);
  float acc[8];
  for (; written < maxFrames; ++written, ++next_) {
    uint64_t remainder = 0;
    const uint64_t centre = InputAt(next_, inRate_, outRate_, &remainder);
    if (ended ? centre >= end : centre + static_cast<uint64_t>(halfWidth_) >= end) break;
    const float* weights = Weights(remainder);
    std::fill(acc, acc + channels_, 0.0f);
    // Taps run over input frames centre + 1 - halfWidth to centre + halfWidth.
    const uint64_t reach = static_cast<uint64_t>(halfWidth_ - 1);
    if (centre >= base_ + reach && centre + static_cast<uint64_t>(halfWidth_) < end) {
      const int16_t* in = input_.data() + (centre - reach - base_) * channels_;
      if (channels_ == 2) {
        Accumulate<2>(weights, in, taps, acc);
      } else if (channels_ == 1) {
        Accumulate<1>(weights, in, taps, acc);
      } else {
        for (size_t t = 0; t < taps; ++t, in += channels_) {
          for (unsigned c = 0; c < channels_; ++c) acc[c] += weights[t] * in[c];
        }
      }
    } else {
      for (int k = 1 - halfWidth_; k <= halfWidth_; ++k) {
        if (k < 0 && centre < static_cast<uint64_t>(-k)) continue;  // before the start: silence
        const float weight = weights[k + halfWidth_ - 1];
        const uint64_t frame = centre + static_cast<uint64_t>(static_cast<int64_t>(k));
        for (unsigned c = 0; c < channels_; ++c) acc[c] += weight * Sample(frame, c);
      }
    }
    for (unsigned c = 0; c < channels_; ++c) {
      out[written * channels_ + c] = static_cast<int16_t>(std::lrint(std::clamp(acc[c], -32768.0f, 32767.0f)));
    }
  }
  // Frames no later output reaches are let go.
  const uint64_t centre = InputAt(next_, inRate_, outRate_);
  const uint64_t keep = centre >= static_cast<uint64_t>(halfWidth_ - 1) ? centre - (halfWidth_ - 1) : 0;
  if (keep > base_) {
    const uint64_t drop = std::min(keep, end) - base_;
    input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(drop * channels_));
    base_ += drop;
  }
  return written;
}

}  // namespace sono
