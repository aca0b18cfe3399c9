// Ogg Vorbis files damaged as they are found: a link that claims a rate no
// real file has, a link with nothing to decode, video beside the audio in a
// cut file. What can be played plays, as much as it holds and no more; what
// cannot is left out of both the sound and the length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "Signal.h"
#include "sono/core/Decoder.h"
#include "sono/core/RateConverter.h"

namespace sono::test {
namespace {

constexpr uint32_t kRate = 44100;
// The links around the damaged one, in output frames: 2 s at 44.1 kHz and
// 1.5 s at 32 kHz.
constexpr int64_t kFirstFrames = 2 * kRate;
constexpr int64_t kLastFrames = 3 * kRate / 2;
// The damaged link's own frames (1 s at 8 kHz).
constexpr uint64_t kMiddleFrames = 8000;

struct Middle {
  const char* file;
  uint32_t rate;  // what the link says; 0: it is not played at any rate
  bool plays;
};

// Played rates run from 1 kHz to 384 kHz; past them a link is left out,
// as is a link with no audio page or none whose checksum holds. The
// library itself refuses a rate of 0 (and, where a long has 32 bits, one
// past 2^31).
const Middle kMiddles[] = {
    {"mid-hz4294967295.ogg", 4294967295u, false}, {"mid-hz2147483647.ogg", 2147483647u, false},
    {"mid-hz0.ogg", 0, false},                    {"mid-hz1.ogg", 1, false},
    {"mid-hz999.ogg", 999, false},
    {"mid-hz1000.ogg", 1000, true},               {"mid-hz384000.ogg", 384000, true},
    {"mid-hz384001.ogg", 384001, false},          {"mid-hollow.ogg", 0, false},
    {"mid-damaged.ogg", 0, false},
};

// Largest difference between neighbouring samples of one channel, over
// frames [begin, end).
int LargestStep(const std::vector<int16_t>& samples, unsigned channels, size_t begin, size_t end) {
  int largest = 0;
  end = std::min(end, samples.size() / channels);
  for (size_t f = std::max<size_t>(begin, 1); f < end; ++f) {
    for (unsigned c = 0; c < channels; ++c) {
      largest = std::max(largest, std::abs(samples[f * channels + c] - samples[(f - 1) * channels + c]));
    }
  }
  return largest;
}

void ExpectLeftOutUnlessPlayed(const Middle& middle, bool seekable) {
  int64_t expected = kFirstFrames + kLastFrames;
  if (middle.plays) expected += static_cast<int64_t>(RateConverter::OutputFrames(kMiddleFrames, middle.rate, kRate));
  auto decoder = OpenStreamDecoder(OpenMemorySource(ReadBytes(Fixture(middle.file)), seekable));
  ASSERT_TRUE(decoder);
  ASSERT_EQ(decoder->Format().rate, kRate);
  // A length beyond reason is not decoded to find out.
  ASSERT_EQ(decoder->LengthFrames(), seekable ? expected : -1);
  const auto samples = DecodeAll(*decoder, static_cast<size_t>(expected) + 8192);
  const auto frames = static_cast<int64_t>(samples.size() / 2);
  if (seekable) {
    EXPECT_EQ(frames, expected);
  } else {
    EXPECT_LE(std::abs(frames - expected), 4096);
  }
  // The last link plays its tone after whatever came before it.
  const auto last = Channel(samples, 2, 0, static_cast<size_t>(frames - kLastFrames * 3 / 4),
                            static_cast<size_t>(frames - kLastFrames / 4));
  EXPECT_TRUE(Dominates(last, 660, kRate));
}

TEST(DamagedChain, ALinkThatCannotPlayIsLeftOutOfTheSoundAndTheLength) {
  for (const Middle& middle : kMiddles) {
    SCOPED_TRACE(middle.file);
    for (bool seekable : {true, false}) {
      SCOPED_TRACE(seekable);
      ExpectLeftOutUnlessPlayed(middle, seekable);
    }
  }
}

TEST(DamagedChain, AFirstLinkThatCannotPlayDoesNotSetTheRate) {
  for (bool seekable : {true, false}) {
    SCOPED_TRACE(seekable);
    auto decoder = OpenStreamDecoder(OpenMemorySource(ReadBytes(Fixture("first-hz4294967295.ogg")), seekable));
    if (!seekable && !decoder) continue;  // radio may refuse a stream that starts so
    ASSERT_TRUE(decoder);
    ASSERT_EQ(decoder->Format().rate, kRate);
    if (seekable) {
      ASSERT_EQ(decoder->LengthFrames(), kFirstFrames + kLastFrames);
    }
    const auto samples = DecodeAll(*decoder, static_cast<size_t>(kFirstFrames + kLastFrames) + 8192);
    EXPECT_LE(std::abs(static_cast<int64_t>(samples.size() / 2) - (kFirstFrames + kLastFrames)), 4096);
  }
}

// A file with Theora video beside its Vorbis audio, whole and cut: the file
// path plays what a stream read from the start plays, from the start and
// again after a seek back to it.
TEST(DamagedChain, AudioBesideVideoPlaysWholeAndCut) {
  for (const char* file : {"video.ogg", "video-cut.ogg"}) {
    SCOPED_TRACE(file);
    auto stream = OpenStreamDecoder(OpenMemorySource(ReadBytes(Fixture(file)), false));
    ASSERT_TRUE(stream);
    const auto streamed = DecodeAll(*stream);
    const unsigned channels = stream->Format().channels;
    ASSERT_GT(streamed.size() / channels, kRate / 2);

    auto decoder = OpenStreamDecoder(Fixture(file));
    ASSERT_TRUE(decoder);
    ASSERT_EQ(decoder->Format().channels, channels);
    const auto played = DecodeAll(*decoder);
    const size_t frames = played.size() / channels;
    EXPECT_EQ(static_cast<int64_t>(frames), decoder->LengthFrames());
    EXPECT_EQ(played.size(), streamed.size());
    EXPECT_TRUE(Dominates(Channel(played, channels, 0, kRate / 8, frames - kRate / 8), 440, kRate));
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(decoder->Seek(0));
      EXPECT_EQ(DecodeAll(*decoder), played);
    }
  }
}

// On the radio path the links follow each other as they come: at each
// change of rate, the old link's last frames still play before the new
// link's first, so the radio plays what the file path plays, joins and all.
TEST(DamagedChain, RadioJoinsLinksOfOtherRatesAsTheFilePathDoes) {
  for (const char* file : {"rates.ogg", "chain.ogg", "mid-hz1000.ogg", "mid-damaged.ogg"}) {
    SCOPED_TRACE(file);
    auto radio = OpenStreamDecoder(OpenMemorySource(ReadBytes(Fixture(file)), false));
    auto path = OpenStreamDecoder(Fixture(file));
    ASSERT_TRUE(radio && path);
    const auto streamed = DecodeAll(*radio);
    const auto played = DecodeAll(*path);
    const size_t frames = played.size() / 2;
    EXPECT_EQ(streamed.size(), played.size());
    EXPECT_LE(LargestStep(streamed, 2, 0, frames), LargestStep(played, 2, 0, frames));
    EXPECT_TRUE(streamed == played);
  }
}

// A position that leaps after a damaged page is damage, not lost audio:
// 10 s of audio with a page lost and a last page 2^40 frames on play for
// no longer than the longest gap filled with silence, and for as long as
// the length says.
TEST(DamagedChain, APositionThatLeapsAfterAHoleCostsAtMostTheLongestGap) {
  auto decoder = OpenStreamDecoder(Fixture("hole-leap.ogg"));
  ASSERT_TRUE(decoder);
  const int64_t most = (10 + 60 + 1) * int64_t{kRate};
  EXPECT_LE(decoder->LengthFrames(), most);
  const auto samples = DecodeAll(*decoder, static_cast<size_t>(most) + 8192);
  EXPECT_EQ(static_cast<int64_t>(samples.size() / 2), std::min(decoder->LengthFrames(), most + 8192));
}

// Every ratio the converter meets keeps its kernel small and gives the
// frames its length promises, with the tone at its pitch.
TEST(DamagedChain, ConverterGivesItsLengthAtExtremeRatios) {
  struct Ratio {
    uint32_t in;
    uint32_t out;
    double frequency;
  };
  for (const Ratio& r : {Ratio{384000, 1000, 100}, Ratio{1000, 384000, 100}, Ratio{4294967295u, 44100, 0},
                         Ratio{1, 1000, 0}}) {
    SCOPED_TRACE(r.in);
    RateConverter converter(r.in, r.out, 1);
    const uint64_t inFrames = std::min<uint64_t>(r.in, 200000);
    std::vector<int16_t> in(static_cast<size_t>(inFrames));
    for (size_t i = 0; i < in.size(); ++i) {
      const double phase = 2 * std::numbers::pi * r.frequency * static_cast<double>(i) / r.in;
      in[i] = static_cast<int16_t>(16384 * std::sin(phase));
    }
    const uint64_t promised = RateConverter::OutputFrames(inFrames, r.in, r.out);
    ASSERT_LE(promised, 1u << 20);  // what the test below can hold, not a limit of the converter
    ASSERT_EQ(converter.Restart(0), 0u);
    converter.Push(in.data(), in.size());
    std::vector<int16_t> out(static_cast<size_t>(promised) + 16);
    size_t got = 0;
    for (size_t step; (step = converter.Pull(out.data() + got, std::min<size_t>(4096, out.size() - got), true)) > 0;) {
      got += step;
    }
    EXPECT_EQ(got, promised);
    if (r.frequency > 0) {
      std::vector<double> tone;
      for (size_t i = got / 4; i < got * 3 / 4; ++i) tone.push_back(out[i] / 32768.0);
      EXPECT_TRUE(Dominates(tone, r.frequency, r.out));
    }
  }
}

}  // namespace
}  // namespace sono::test
