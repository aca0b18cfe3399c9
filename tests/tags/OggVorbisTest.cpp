// Ogg Vorbis reading: files from oggenc, vorbiscomment and mutagen checked
// against mutagen; the page checksum against oggenc's; comment decoding;
// hostile packets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "base/Ascii.h"
#include "tags/Bytes.h"
#include "tags/OggChain.h"
#include "tags/FaultyFileSystem.h"
#include "tags/MemoryFileSystem.h"
#include "tags/OggPage.h"
#include "tags/OggVorbis.h"
#include "tags/TextUtil.h"
#include "tags/VorbisComment.h"
#include "tests/tags/FormatTestSupport.h"

namespace sv::tags {
namespace {

using testing::Expectations;
using testing::FixtureBytes;
using testing::FixturePath;

// A reader over one in-memory file.
struct MemoryRead {
  explicit MemoryRead(const std::string& bytes) {
    fs.Put("f.ogg", bytes);
    result = ogg.ReadFromFile("f.ogg");
  }
  MemoryFileSystem fs;
  TOggVorbis ogg{fs};
  bool result = false;
};

TEST(OggVorbis, MutagenSeesWhatWeSee) {
  if (!testing::FixturesAvailable()) GTEST_SKIP() << "fixtures were not built";
  for (const char* name : {"tagged.ogg", "mono.ogg", "ch5.ogg", "ch6.ogg", "multi.ogg", "performer.ogg",
                           "nonascii.ogg", "cover.ogg", "bigcomment.ogg", "longitem.ogg", "ffmpeg.ogg"}) {
    SCOPED_TRACE(name);
    const Expectations e = Expectations::ForFixture(name);
    TOggVorbis ogg;
    ASSERT_TRUE(ogg.ReadFromFile(FixturePath(name)));
    EXPECT_EQ(ogg.LastStatus(), TagStatus::Ok);
    EXPECT_EQ(std::to_string(ogg.ChannelModeID), e["channels"]);
    EXPECT_EQ(std::to_string(ogg.SampleRate), e["rate"]);
    EXPECT_EQ(std::to_string(ogg.Samples), e["samples"]);
    EXPECT_EQ(ogg.Vendor, e["vendor"]);
    EXPECT_EQ(ogg.Title, e["title"]);
    EXPECT_EQ(ogg.Artist, e["artist"].empty() ? e["performer"] : e["artist"]);
    EXPECT_EQ(ogg.Album, e["album"]);
    EXPECT_EQ(ogg.Date, e["date"]);
    EXPECT_EQ(ogg.Genre, e["genre"]);
    const std::string comment = e["comment"].empty() ? e["description"] : e["comment"];
    EXPECT_EQ(ogg.Comment, std::string(Trim(comment.substr(0, 250 - 8))));
    const std::string track = e["tracknumber"];
    EXPECT_EQ(ogg.Track, ParseDecimal(track.substr(0, track.find('/'))) % 256);
    EXPECT_EQ(ogg.FileSize, FixtureBytes(name).size());
    EXPECT_EQ(ogg.ID3v2Size, 0u);
  }
}

TEST(OggVorbis, SpecialValues) {
  if (!testing::FixturesAvailable()) GTEST_SKIP() << "fixtures were not built";
  TOggVorbis ogg;
  ASSERT_TRUE(ogg.ReadFromFile(FixturePath("tagged.ogg")));
  EXPECT_EQ(ogg.Title, "The Title");
  EXPECT_EQ(ogg.Track, 3);
  EXPECT_EQ(ogg.Date, "2004");
  EXPECT_TRUE(ogg.IsValid());
  EXPECT_DOUBLE_EQ(ogg.Duration(), 1.0);
  EXPECT_EQ(ogg.BitRate(), static_cast<std::uint32_t>(std::lround(ogg.FileSize / 1.0 / 125)));
  EXPECT_EQ(ogg.InfoText, "Size : " + std::to_string(ogg.FileSize) +
                              " bytes\r\nChannels : 2\r\nSample Rate : 44100 Hz\r\nBitrate Nominal : " +
                              std::to_string(ogg.BitRateNominal) + " Kbit/s\r\n");

  ASSERT_TRUE(ogg.ReadFromFile(FixturePath("multi.ogg")));
  EXPECT_EQ(ogg.Artist, "Second");  // the last of repeated names
  EXPECT_EQ(ogg.Comment, "The description");
  EXPECT_EQ(ogg.Track, 3);  // "3/12"

  ASSERT_TRUE(ogg.ReadFromFile(FixturePath("performer.ogg")));
  EXPECT_EQ(ogg.Artist, "Only Performer");
  EXPECT_EQ(ogg.Track, 44);  // "300" modulo 256

  ASSERT_TRUE(ogg.ReadFromFile(FixturePath("nonascii.ogg")));
  EXPECT_EQ(ogg.Title, "Café Привет 東京 🎵");

  ASSERT_TRUE(ogg.ReadFromFile(FixturePath("longitem.ogg")));
  EXPECT_EQ(ogg.Comment, std::string(242, 'c'));
  EXPECT_EQ(ogg.Artist, "After Long");

  ASSERT_TRUE(ogg.ReadFromFile(FixturePath("ch5.ogg")));
  EXPECT_FALSE(ogg.IsValid());
  ASSERT_TRUE(ogg.ReadFromFile(FixturePath("ch6.ogg")));
  EXPECT_TRUE(ogg.IsValid());
}

TEST(OggVorbis, Id3v2TagInFrontIsSkipped) {
  if (!testing::FixturesAvailable()) GTEST_SKIP() << "fixtures were not built";
  TOggVorbis ogg;
  ASSERT_TRUE(ogg.ReadFromFile(FixturePath("id3front.ogg")));
  EXPECT_GT(ogg.ID3v2Size, 10u);
  EXPECT_EQ(ogg.Title, "Behind a tag");
  EXPECT_TRUE(ogg.IsValid());
}

// Zeros after the audio hide no page: the pages are walked. Only a stream
// whose pages carry no granule position at all gets the nominal-rate guess.
TEST(OggVorbis, NoGranuleFallsBackToTheNominalRate) {
  if (!testing::FixturesAvailable()) GTEST_SKIP() << "fixtures were not built";
  TOggVorbis ogg;
  ASSERT_TRUE(ogg.ReadFromFile(FixturePath("nogranule.ogg")));
  EXPECT_EQ(std::to_string(ogg.Samples), Expectations::ForFixture("mono.ogg")["samples"]);

  std::string bytes = FixtureBytes("mono.ogg");
  for (std::size_t pos = 0; pos + kOggHeaderSize <= bytes.size();) {
    OggPage page;
    ASSERT_TRUE(ParseOggPageHeader(std::string_view(bytes).substr(pos), page));
    const auto size = static_cast<std::size_t>(page.HeaderSize() + page.BodySize());
    if (page.granule != 0) {
      page.granule = kOggNoGranule;
      bytes.replace(pos, size, BuildOggPage(page, bytes.substr(pos + page.HeaderSize(), page.BodySize())));
    }
    pos += size;
  }
  const MemoryRead read(bytes);
  ASSERT_TRUE(read.result);
  EXPECT_EQ(read.ogg.Samples, 0u);
  ASSERT_GT(read.ogg.BitRateNominal, 0);
  EXPECT_DOUBLE_EQ(read.ogg.Duration(),
                   static_cast<double>(read.ogg.FileSize) / read.ogg.BitRateNominal / 1 / 125 * 2);
}

// A link cut inside a page, with the next link after it, lasts as long as
// its whole pages; a file written twice over itself keeps its serial and
// lasts twice as long.
TEST(OggVorbis, CutPagesAndAStreamBegunAgainUnderItsSerial) {
  if (!testing::FixturesAvailable()) GTEST_SKIP() << "fixtures were not built";
  for (const char* chain : {"chain_cutpage.ogg", "chain_twice.ogg", "noise_twice.ogg"}) {
    SCOPED_TRACE(chain);
    const Expectations e = Expectations::ForFixture(chain);
    TOggVorbis ogg;
    ASSERT_TRUE(ogg.ReadFromFile(FixturePath(chain)));
    EXPECT_NEAR(ogg.Duration(), std::stod(e["seconds"]), 1e-9);
    EXPECT_TRUE(ogg.IsValid());
  }
}

TEST(OggVorbis, AChainedFileLastsAsLongAsItsLinksTogether) {
  if (!testing::FixturesAvailable()) GTEST_SKIP() << "fixtures were not built";
  // Each link restarts its granule positions, and may have its own rate: the
  // length is what sox made for each link, summed. Samples count at the first
  // link's rate; the links made alone are what mutagen counted. The links of
  // chain_cut.ogg start at 0 and at 1,000,000.
  struct Case {
    const char* chain;
    const char* head;
    const char* tail;
  };
  for (const Case c : {Case{"chained.ogg", "chain_head.ogg", "chain_tail.ogg"},
                       Case{"chain_rates.ogg", "rates_head.ogg", "rates_tail.ogg"},
                       Case{"chain_cut.ogg", "chain_head.ogg", "chain_tail.ogg"}}) {
    SCOPED_TRACE(c.chain);
    const Expectations e = Expectations::ForFixture(c.chain);
    const Expectations head = Expectations::ForFixture(c.head);
    const Expectations tail = Expectations::ForFixture(c.tail);
    TOggVorbis ogg;
    ASSERT_TRUE(ogg.ReadFromFile(FixturePath(c.chain)));
    EXPECT_EQ(ogg.Title, head["title"]);
    EXPECT_EQ(std::to_string(ogg.SampleRate), head["rate"]);
    const double seconds = std::stod(e["seconds"]);
    EXPECT_DOUBLE_EQ(ogg.Duration(), seconds);
    const double parts = std::stod(head["samples"]) / std::stod(head["rate"]) +
                         std::stod(tail["samples"]) / std::stod(tail["rate"]);
    EXPECT_DOUBLE_EQ(parts, seconds);
    EXPECT_TRUE(ogg.IsValid());
  }
  // "OggS" of another stream inside the last bytes counts only as a whole
  // page whose checksum holds.
  std::string bytes = FixtureBytes("tagged.ogg");
  const std::string last = bytes.substr(bytes.rfind("OggS"));
  std::string fake = last;
  fake[14] ^= 0x5A;  // another serial, and the checksum no longer holds
  fake[6] = 0x7F;
  MemoryRead read(bytes + fake);
  ASSERT_TRUE(read.result);
  EXPECT_DOUBLE_EQ(read.ogg.Duration(), 1.0);
}

TEST(OggVorbis, PageChecksumsMatchTheEncoder) {
  if (!testing::FixturesAvailable()) GTEST_SKIP() << "fixtures were not built";
  const std::string bytes = FixtureBytes("cover.ogg");
  std::size_t pos = 0, pages = 0;
  while (pos + 27 <= bytes.size()) {
    OggPage page;
    ASSERT_TRUE(ParseOggPageHeader(std::string_view(bytes).substr(pos), page)) << pos;
    const auto size = static_cast<std::size_t>(page.HeaderSize() + page.BodySize());
    std::string copy = bytes.substr(pos, size);
    copy.replace(22, 4, 4, '\0');
    EXPECT_EQ(OggCrc(copy), page.crc) << "page at " << pos;
    pos += size;
    ++pages;
  }
  EXPECT_EQ(pos, bytes.size());
  EXPECT_GT(pages, 4u);
  // Any length, continued from any split, gives what the checksum's
  // bit-by-bit definition gives.
  const auto bitwise = [](std::string_view part) {
    std::uint32_t crc = 0;
    for (const unsigned char c : part) {
      crc ^= std::uint32_t{c} << 24;
      for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
  };
  for (const std::size_t n : {0, 1, 15, 16, 63, 64, 255, 256, 257, 300, 1000, 4099, 65307}) {
    const std::string_view part = std::string_view(bytes).substr(0, n);
    EXPECT_EQ(OggCrc(part), bitwise(part)) << n;
    for (const std::size_t split : {n / 3, n / 2, n - std::min<std::size_t>(n, 300)})
      EXPECT_EQ(OggCrc(part.substr(split), OggCrc(part.substr(0, split))), bitwise(part)) << n << " at " << split;
  }
}

std::string CommentPacket(const std::string& vendor, const std::vector<std::string>& items) {
  std::string p("\x03vorbis", 7);
  AppendLE32(p, static_cast<std::uint32_t>(vendor.size()));
  p += vendor;
  AppendLE32(p, static_cast<std::uint32_t>(items.size()));
  for (const auto& i : items) {
    AppendLE32(p, static_cast<std::uint32_t>(i.size()));
    p += i;
  }
  return p + "\x01";
}

TEST(VorbisComment, Utf8StopsAtTheFirstInvalidSequence) {
  VorbisCommentPacket c;
  ASSERT_EQ(ParseVorbisComment(CommentPacket("v", {"TITLE=ok \xF0\x9F\x8E\xB5 end", "ARTIST=ab\xC3(cd",
                                                   "ALBUM=x\xED\xA0\x80y", "GENRE=\x80lead", "date=\xE6\x9D"}),
                               c),
            TagStatus::Ok);
  const VorbisFields f = DecodeVorbisFields(c);
  EXPECT_EQ(f.values[kTitle], "ok \xF0\x9F\x8E\xB5 end");
  EXPECT_EQ(f.values[kArtist], "ab");
  EXPECT_EQ(f.values[kAlbum], "x");  // an encoded surrogate half is not UTF-8
  EXPECT_EQ(f.values[kGenre], "");
  EXPECT_EQ(f.values[kDate], "");  // names match in any case; a cut sequence ends the text
}

TEST(VorbisComment, ItemWithoutEqualsSignIsTheVendorWhenNoneWasGiven) {
  VorbisCommentPacket c;
  ASSERT_EQ(ParseVorbisComment(CommentPacket("", {"just text", "TITLE=t", "more text"}), c), TagStatus::Ok);
  EXPECT_EQ(DecodeVorbisFields(c).vendor, "just text");
}

TEST(VorbisComment, LengthsAreBoundedByThePacket) {
  VorbisCommentPacket c;
  std::string p = CommentPacket("vendor", {"TITLE=a", "ARTIST=b"});
  std::string huge = p;
  huge.replace(7 + 4 + 6, 4, "\xFF\xFF\xFF\xFF");  // count
  EXPECT_EQ(ParseVorbisComment(huge, c), TagStatus::Malformed);
  EXPECT_EQ(c.items.size(), 2u);  // every real item is still there
  std::string item = p;
  item.replace(7 + 4 + 6 + 4, 4, "\xFF\xFF\xFF\xFF");
  EXPECT_EQ(ParseVorbisComment(item, c), TagStatus::Malformed);
  EXPECT_TRUE(c.items.empty());
  std::string vendor = p;
  vendor.replace(7, 4, "\x00\x00\x00\x80", 4);
  EXPECT_EQ(ParseVorbisComment(vendor, c), TagStatus::Malformed);
  EXPECT_EQ(ParseVorbisComment("\x01vorbis", c), TagStatus::NoTag);
  EXPECT_EQ(ParseVorbisComment(p.substr(0, 12), c), TagStatus::Malformed);
  ASSERT_EQ(ParseVorbisComment(p, c), TagStatus::Ok);
  EXPECT_EQ(BuildVorbisComment(c), p);
}

TEST(VorbisComment, PacketWithoutItemsIsValid) {
  // What an encoder writes when it is given no tags: the file must stay
  // readable and editable.
  VorbisCommentPacket c;
  const std::string p = CommentPacket("vendor", {});
  ASSERT_EQ(ParseVorbisComment(p, c), TagStatus::Ok);
  EXPECT_TRUE(c.items.empty());
  EXPECT_EQ(BuildVorbisComment(c), p);
  std::string oneTooMany = p;
  oneTooMany.replace(7 + 4 + 6, 4, "\x01\x00\x00\x00", 4);
  EXPECT_EQ(ParseVorbisComment(oneTooMany, c), TagStatus::Malformed);
}

// The length counts what plays: a link without audio after its headers,
// with its audio pages damaged (a short one, or 40 s of them first or in
// the middle), or claiming a rate no real file has (4,294,967,295 Hz, 1 Hz)
// is left out, and the first link that plays gives the rate; a stream cut
// inside a page, or whose last page is damaged, ends with its last whole
// page whose checksum holds, also where the last whole pages belong to
// video beside the audio. The last page is found however large (ffmpeg's
// hold a second of audio), behind an APE tag with a cover and an ID3v1
// record, and behind zeros; a stream begun again under its serial after a
// short first part (1.5 s, or 0.5 s before 30 s) is two links; positions that start at 3,600 s count
// from there; a last page on which no packet ends (granule -1 or 0) gives
// no position. The lengths come from the pages and from what sox made.
TEST(OggVorbis, OnlyWhatPlaysCounts) {
  if (!testing::FixturesAvailable()) GTEST_SKIP() << "fixtures were not built";
  for (const char* name : {"chain_gap.ogg", "chain_damaged.ogg", "chain_rate_high.ogg", "chain_rate_low.ogg",
                           "single_rate_high.ogg", "single_rate_low.ogg", "cut_half.ogg", "last_page_damaged.ogg",
                           "ffmpeg_video_cut.ogg", "ffmpeg128.ogg", "ffmpeg192.ogg", "damaged_first.ogg",
                           "damaged_middle.ogg", "ape13k.ogg", "ape300k.ogg", "zeros_after.ogg", "granule_3600.ogg",
                           "restart_short.ogg", "restart_tiny.ogg", "empty_end_minus1.ogg", "empty_end_zero.ogg"}) {
    SCOPED_TRACE(name);
    const double seconds = std::stod(Expectations::ForFixture(name)["seconds"]);
    TOggVorbis ogg;
    ASSERT_TRUE(ogg.ReadFromFile(FixturePath(name)));
    EXPECT_NEAR(ogg.Duration(), seconds, 1e-9);
    EXPECT_EQ(ogg.IsValid(), seconds > 0);
    if (std::string_view(name).substr(0, 6) == "chain_") {
      EXPECT_EQ(ogg.SampleRate, 44100u);
      EXPECT_EQ(ogg.Title, "chain_head");
    }
  }
}

// An ordinary file costs one read at its start and one at its end, whatever
// its size and however large its pages (ffmpeg's hold a second of audio); a
// chain is walked. Counted as calls on the file system: the
// open, the size, then the reads.
TEST(OggVorbis, AnOrdinaryFileIsReadAtItsTwoEnds) {
  if (!testing::FixturesAvailable()) GTEST_SKIP() << "fixtures were not built";
  FaultyFileSystem counted(NativeFileSystem());
  for (const char* name : {"tagged.ogg", "mono.ogg", "ch6.ogg", "ffmpeg.ogg", "noise10.ogg", "cut_half.ogg",
                           "ffmpeg128.ogg", "ffmpeg192.ogg"}) {
    SCOPED_TRACE(name);
    TOggVorbis ogg(counted);
    counted.FailAt(0);
    ASSERT_TRUE(ogg.ReadFromFile(FixturePath(name)));
    EXPECT_LE(counted.Calls(), 4);
  }
  TOggVorbis ogg(counted);
  counted.FailAt(0);
  ASSERT_TRUE(ogg.ReadFromFile(FixturePath("chained.ogg")));
  EXPECT_GT(counted.Calls(), 4);
}

TEST(OggVorbis, HostilePacketsReadWithoutHanging) {
  // Every committed input reads within its bounds; those whose comment
  // packet is broken say so.
  for (const auto& path : test::MalformedInputs("ogg_")) {
    SCOPED_TRACE(path);
    TOggVorbis ogg;
    const bool result = ogg.ReadFromFile(path);
    EXPECT_TRUE(std::isfinite(ogg.Duration()));
    if (path.find("count_ffffffff") != std::string::npos || path.find("item_length") != std::string::npos) {
      EXPECT_TRUE(result);
      EXPECT_EQ(ogg.LastStatus(), TagStatus::Malformed);
    }
    if (path.find("granule_all_minus_1") != std::string::npos) {
      EXPECT_TRUE(result);
      EXPECT_EQ(ogg.Samples, 0u);
    }
    if (path.find("not_vorbis") != std::string::npos) {
      EXPECT_FALSE(result);
    }
  }
}

// Bytes of a string, counting what is read.
class CountedBytes final : public RandomAccessFile {
 public:
  explicit CountedBytes(std::string bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t read = 0;

  bool Size(std::uint64_t& size) override {
    size = bytes_.size();
    return true;
  }
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t& got) override {
    got = offset < bytes_.size() ? std::min<std::size_t>(count, bytes_.size() - offset) : 0;
    if (got > 0) std::memcpy(buffer, bytes_.data() + offset, got);
    read += got;
    return true;
  }
  bool WriteAt(std::uint64_t, const void*, std::size_t) override { return false; }
  bool Truncate(std::uint64_t) override { return false; }
  bool Flush() override { return true; }
  bool Close() override { return true; }

 private:
  std::string bytes_;
};

// Page headers laid every 32 bytes, each claiming thousands of the bytes
// after it (the next headers among them) and none whose checksum holds: a
// walk over the pages looks at each, but what the false ones cost it stays
// within a few times the file, whatever they claim.
TEST(OggVorbis, FalsePageHeadersCostTheWalkABoundedRead) {
  std::string id = std::string("\x01vorbis", 7);
  AppendLE32(id, 0);
  id += '\x02';
  AppendLE32(id, 44100);
  for (int i = 0; i < 3; ++i) AppendLE32(id, 0);
  id += "\xB8\x01";
  const auto pageOf = [](std::uint8_t flags, std::uint64_t granule, std::uint32_t serial, std::uint32_t sequence,
                         const std::string& body) {
    OggPage page;
    page.flags = flags;
    page.granule = granule;
    page.serial = serial;
    page.sequence = sequence;
    page.lacing = {static_cast<std::uint8_t>(body.size())};
    return BuildOggPage(page, body);
  };
  std::string bytes = pageOf(kOggFirstPage, 0, 1, 0, id);
  std::string junk(128 * 1024, '\xFF');
  for (std::size_t at = 0; at + 27 <= junk.size(); at += 32) {
    junk.replace(at, 27, std::string("OggS\0\0", 6) + std::string(21, '\x01'));
    junk[at + 26] = '\xFF';  // 255 lacing values, the next headers among them
  }
  bytes += junk;
  bytes += pageOf(kOggFirstPage, 0, 7, 0, id) + pageOf(0, 1000, 7, 1, "audio");
  CountedBytes file(bytes);
  OggChainLength chain;
  ASSERT_EQ(MeasureOggChain(file, 0, bytes.size(), chain), TagStatus::Ok);
  EXPECT_LE(file.read, 4 * bytes.size() + 2 * 1024 * 1024) << "of " << bytes.size();
}

TEST(OggVorbis, TruncatedAtEveryPageBoundary) {
  if (!testing::FixturesAvailable()) GTEST_SKIP() << "fixtures were not built";
  const std::string bytes = FixtureBytes("cover.ogg");
  std::size_t pos = 0;
  while (pos + 27 <= bytes.size()) {
    OggPage page;
    ASSERT_TRUE(ParseOggPageHeader(std::string_view(bytes).substr(pos), page));
    for (const std::size_t cut : {pos, pos + 13, pos + static_cast<std::size_t>(page.HeaderSize()) + 1}) {
      const MemoryRead read(bytes.substr(0, cut));
      EXPECT_EQ(read.result, cut >= 58) << cut;  // the identification page is 58 bytes
      EXPECT_TRUE(std::isfinite(read.ogg.Duration()));
    }
    pos += static_cast<std::size_t>(page.HeaderSize() + page.BodySize());
  }
}

TEST(OggVorbis, NominalBitRateOfMinusOneIsUnset) {
  if (!testing::FixturesAvailable()) GTEST_SKIP() << "fixtures were not built";
  std::string bytes = FixtureBytes("mono.ogg");
  OggPage first;
  ASSERT_TRUE(ParseOggPageHeader(bytes, first));
  const auto id = static_cast<std::size_t>(first.HeaderSize());
  bytes.replace(id + 20, 4, "\xFF\xFF\xFF\xFF");
  std::string page = bytes.substr(0, id + 30);
  page.replace(22, 4, 4, '\0');
  std::string crc;
  AppendLE32(crc, OggCrc(page));
  bytes.replace(22, 4, crc);
  const MemoryRead read(bytes);
  ASSERT_TRUE(read.result);
  EXPECT_EQ(read.ogg.BitRateNominal, 0);
}

TEST(OggVorbis, FailuresAreStatuses) {
  MemoryFileSystem fs;
  TOggVorbis ogg(fs);
  EXPECT_FALSE(ogg.ReadFromFile("missing.ogg"));
  EXPECT_EQ(ogg.LastStatus(), TagStatus::OpenFailed);
  fs.Put("text.ogg", std::string(500, 't'));
  EXPECT_FALSE(ogg.ReadFromFile("text.ogg"));
  EXPECT_EQ(ogg.LastStatus(), TagStatus::NoTag);
  fs.Put("empty.ogg", "");
  EXPECT_FALSE(ogg.ReadFromFile("empty.ogg"));
}

}  // namespace
}  // namespace sv::tags
