// Chained Ogg Vorbis files, their links joined as cat joins them: every link
// plays at its own speed and pitch at the first link's rate, the length is
// what is decoded, and the tag library's length says the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "Signal.h"
#include "sono/core/Decoder.h"
#include "tags/OggVorbis.h"

namespace sono::test {
namespace {

constexpr uint32_t kRate = 44100;

// Frequency by counting upward zero crossings.
double ZeroCrossingFrequency(const std::vector<double>& signal, double rate) {
  size_t first = 0, last = 0, crossings = 0;
  for (size_t i = 1; i < signal.size(); ++i) {
    if (signal[i - 1] < 0 && signal[i] >= 0) {
      if (crossings++ == 0) first = i;
      last = i;
    }
  }
  return crossings < 2 ? 0 : static_cast<double>(crossings - 1) * rate / static_cast<double>(last - first);
}

struct Link {
  double seconds;    // where it starts and ends in the output
  double end;
  double frequency;  // of its tone
};

// 2 s of 440 Hz at 44.1 kHz stereo, 1 s of 1000 Hz at 8 kHz mono, 1.5 s of
// 660 Hz at 32 kHz in six channels.
constexpr Link kLinks[] = {{0, 2, 440}, {2, 3, 1000}, {3, 4.5, 660}};

TEST(VorbisChain, EveryLinkPlaysAtItsOwnSpeedAndPitch) {
  for (bool seekable : {true, false}) {
    SCOPED_TRACE(seekable);
    auto decoder = OpenStreamDecoder(OpenMemorySource(ReadBytes(Fixture("rates.ogg")), seekable));
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->Format().rate, kRate);
    EXPECT_EQ(decoder->Format().channels, 2u);
    const auto samples = DecodeAll(*decoder);
    const auto frames = static_cast<int64_t>(samples.size() / 2);
    if (seekable) {
      EXPECT_EQ(decoder->LengthFrames(), static_cast<int64_t>(4.5 * kRate));
      EXPECT_EQ(frames, decoder->LengthFrames());
    } else {
      // Without the end of each link known, a link's last frames may differ.
      EXPECT_EQ(decoder->LengthFrames(), -1);
      EXPECT_LE(std::abs(frames - static_cast<int64_t>(4.5 * kRate)), 4096);
    }
    for (const Link& link : kLinks) {
      SCOPED_TRACE(link.frequency);
      const double quarter = (link.end - link.seconds) / 4;
      const auto begin = static_cast<size_t>((link.seconds + quarter) * kRate);
      const auto end = static_cast<size_t>((link.end - quarter) * kRate);
      for (unsigned channel = 0; channel < 2; ++channel) {
        const auto middle = Channel(samples, 2, channel, begin, end);
        EXPECT_NEAR(ZeroCrossingFrequency(middle, kRate), link.frequency, link.frequency * 0.01);
        EXPECT_TRUE(Dominates(middle, link.frequency, kRate));
        EXPECT_NEAR(Rms(middle), 0.354, 0.05);
      }
    }
  }
}

// Also into a stream begun again under its serial after a 1 s part.
TEST(VorbisChain, SeekingIntoALaterLinkLandsWhereDecodingFromTheStartWould) {
  for (const char* file : {"rates.ogg", "restart-short.ogg"}) {
    SCOPED_TRACE(file);
    auto decoder = OpenStreamDecoder(Fixture(file));
    ASSERT_TRUE(decoder);
    const auto whole = DecodeAll(*decoder);
    for (const size_t target : {size_t{2 * kRate + 5513}, size_t{3 * kRate + 12345}, size_t{2 * kRate}}) {
      SCOPED_TRACE(target);
      ASSERT_TRUE(decoder->Seek(target));
      std::vector<int16_t> part(1024 * 2);
      ASSERT_EQ(decoder->Read(part.data(), 1024), 1024u);
      int worst = 0;
      for (size_t i = 0; i < part.size(); ++i) worst = std::max(worst, std::abs(part[i] - whole[target * 2 + i]));
      EXPECT_LE(worst, 64);
    }
    ASSERT_TRUE(decoder->Seek(static_cast<uint64_t>(decoder->LengthFrames()) - 100));
    EXPECT_EQ(DecodeAll(*decoder).size(), 100u * 2);
  }
}

// The loudest sample a table file may hold: every source is made at half
// scale, and lossy coding adds a little. A link decoded with another link's
// headers comes out at full scale.
constexpr int kLoudest = 32768 * 6 / 10;

int Peak(const std::vector<int16_t>& samples) {
  int peak = 0;
  for (int16_t sample : samples) peak = std::max(peak, std::abs(static_cast<int>(sample)));
  return peak;
}

// A link cut inside a page, with the next link after it, one file written
// twice under one serial, and links that cannot play: the decoder plays
// every whole page of every link that can, the radio path plays the same
// samples, and both lengths count what it plays.
TEST(VorbisChain, DecoderAndTagLibraryLengthsAgreeWithWhatIsDecoded) {
  struct Case {
    const char* file;
    double least;  // seconds played at the least, and at the most
    double most;
    double lastTone = 0;  // the tone of the last link, when it must play
  };
  // Links left out as unplayable (a rate past what is played, headers
  // alone, an audio page that fails its checksum) count in neither length.
  // A stream begun again under its serial is a link of its own; a page
  // that fails its checksum inside a link plays as silence. Bytes after
  // the audio, and pages of a stream after its end, are no part of it; a
  // page gives a position only where a packet ends on it, and never a
  // negative one. Of two streams side by side, the first plays. A position
  // that leaps with no page lost is damage: what the packets decode plays;
  // one that leaps after a lost page plays the leap as silence.
  for (const Case& c : {Case{"rates.ogg", 4.5, 4.5}, Case{"cutlink.ogg", 1 + 1, 1 + 4}, Case{"twice.ogg", 4, 4},
                        Case{"mid-hollow.ogg", 3.5, 3.5}, Case{"mid-damaged.ogg", 3.5, 3.5},
                        Case{"mid-hz0.ogg", 3.5, 3.5}, Case{"mid-hz1.ogg", 3.5, 3.5},
                        Case{"mid-hz4294967295.ogg", 3.5, 3.5}, Case{"first-hz4294967295.ogg", 3.5, 3.5},
                        Case{"mid-hz1000.ogg", 11.5, 11.5}, Case{"restart-half.ogg", 4.5, 4.5},
                        Case{"restart-before-long.ogg", 10.5, 10.5},
                        Case{"restart-short.ogg", 5, 5}, Case{"restart-long.ogg", 5, 5},
                        Case{"restart-rate.ogg", 5.5, 5.5}, Case{"fftwice.ogg", 8, 8}, Case{"overwritten.ogg", 2, 2},
                        Case{"late.ogg", 4, 4},
                        Case{"ffnoise.ogg", 4, 4}, Case{"tail13k.ogg", 4, 4}, Case{"tail300k.ogg", 4, 4},
                        Case{"first-damaged.ogg", 2, 2}, Case{"damaged-page.ogg", 4, 4},
                        Case{"cutpast.ogg", 89792.0 / 44100 + 1, 89792.0 / 44100 + 1, 1000},
                        Case{"empty-eos.ogg", 4, 4}, Case{"unended-eos.ogg", 4, 4},
                        Case{"negative-last.ogg", 141888.0 / 44100, 141888.0 / 44100}, Case{"zeros.ogg", 2, 2}, Case{"random.ogg", 3, 3, 1000},
                        Case{"headers.ogg", 3, 3, 1000}, Case{"headers-inside.ogg", 4, 4},
                        Case{"side-by-side.ogg", 3, 3, 440}, Case{"hollow-restart.ogg", 10, 10, 440},
                        Case{"leap.ogg", 4, 4.05}, Case{"hole-jump10.ogg", 20, 20.05}}) {
    SCOPED_TRACE(c.file);
    auto decoder = OpenStreamDecoder(Fixture(c.file));
    ASSERT_TRUE(decoder);
    const auto samples = DecodeAll(*decoder);
    const unsigned channels = decoder->Format().channels;
    const uint32_t rate = decoder->Format().rate;
    const auto frames = static_cast<int64_t>(samples.size() / channels);
    EXPECT_EQ(decoder->LengthFrames(), frames);
    const double played = static_cast<double>(frames) / rate;
    EXPECT_GE(played, c.least - 0.001);
    EXPECT_LE(played, c.most + 0.001);
    EXPECT_LE(Peak(samples), kLoudest);
    if (c.lastTone > 0) {
      EXPECT_TRUE(Dominates(Channel(samples, channels, 0, frames - rate * 3 / 4, frames - rate / 4), c.lastTone, rate));
    }

    auto radio = OpenStreamDecoder(OpenMemorySource(ReadBytes(Fixture(c.file)), false));
    EXPECT_TRUE(radio);
    if (radio) {
      EXPECT_EQ(radio->Format().rate, rate);
      const auto streamed = DecodeAll(*radio);
      EXPECT_EQ(static_cast<int64_t>(streamed.size() / channels), frames);
      EXPECT_TRUE(streamed == samples);
    }

    sv::tags::TOggVorbis tag;
    ASSERT_TRUE(tag.ReadFromFile(Fixture(c.file)));
    // Each link's length is rounded to whole output frames.
    EXPECT_NEAR(tag.Duration(), played, 0.001);
  }
}

// Counts what is read through it.
class CountingSource final : public ByteSource {
 public:
  explicit CountingSource(std::unique_ptr<ByteSource> source, int64_t* read) : source_(std::move(source)), read_(read) {}
  size_t Read(void* buffer, size_t size) override {
    const size_t got = source_->Read(buffer, size);
    *read_ += static_cast<int64_t>(got);
    return got;
  }
  bool CanSeek() const override { return source_->CanSeek(); }
  bool Seek(int64_t offset) override { return source_->Seek(offset); }
  int64_t Tell() const override { return source_->Tell(); }
  int64_t Size() const override { return source_->Size(); }

 private:
  std::unique_ptr<ByteSource> source_;
  int64_t* read_;
};

// A file that ends in a megabyte of zeros, as a download stopped in a file
// made at its full size: the open reads it about once, however the zeros
// fall against the reads.
TEST(VorbisChain, OpeningAFileEndingInZerosReadsItAboutOnce) {
  const auto bytes = ReadBytes(Fixture("zeros.ogg"));
  int64_t read = 0;
  auto decoder = OpenStreamDecoder(std::make_unique<CountingSource>(OpenMemorySource(bytes), &read));
  ASSERT_TRUE(decoder);
  EXPECT_EQ(decoder->LengthFrames(), 2 * kRate);
  EXPECT_LE(read, 2 * static_cast<int64_t>(bytes.size()));
}

}  // namespace
}  // namespace sono::test
