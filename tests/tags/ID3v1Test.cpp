// ID3v1 record and Lyrics3 v2 block: the stored rules, files written by
// id3v2, lame, eyeD3 and mutagen, our writes read back by mutagen and by the
// independent Lyrics3 parser, malformed blocks, and failures while saving.
#include <gtest/gtest.h>

#include "TagTestSupport.h"
#include "base/Utf.h"
#ifdef _WIN32
#include <windows.h>
#endif
#include "tags/ID3v1.h"
#include "tags/MemoryFileSystem.h"

namespace sv::tags {
namespace {

// Builds MP3 images in memory, or takes fixture files, runs TID3v1 over them, and checks both the
// fields it reads and the bytes it writes. Record lays out the 128-byte record, and Block with
// Field builds the Lyrics3 v2 block that sits before it, so a test can put each byte exactly where
// the format wants it. Each save is checked by a second object that reads the file back, so every
// value crosses a full write and read. kAudio is four header bytes and 300 filler bytes, 304 in
// all, placed before any tag.
const std::string kAudio = std::string("\xFF\xFB\x90\x00", 4) + std::string(300, 'a');

// Lays out "TAG", three 30-byte fields, a 4-byte year, the 30-byte comment area and one genre
// byte: 3 + 90 + 4 + 30 + 1 = 128 bytes, so the comment starts at offset 97 and the genre sits at
// 127. comment30 fills the whole comment area, so a test that wants a track writes the 29th and
// 30th bytes itself. The default genre 255 names no genre.
std::string Record(const std::string& title, const std::string& comment30, std::uint8_t genre = 255) {
  std::string r = "TAG";
  // Cuts a value to n bytes or pads it with zeros up to n; std::min keeps the pad count from
  // wrapping when the value is longer. For example, "Blank" in 30 bytes is 5 letters and 25 zeros,
  // and a 40-letter value keeps 30 letters and no zeros.
  auto put = [&r](const std::string& s, std::size_t n) { r += s.substr(0, n) + std::string(n - std::min(n, s.size()), '\0'); };
  put(title, 30);
  put("Artist", 30);
  put("Album", 30);
  put("2001", 4);
  put(comment30, 30);
  r += static_cast<char>(genre);
  return r;
}

// The size counts the body from LYRICSBEGIN through the last field, written as six zero-padded
// digits and followed by LYRICS200, so the 15 bytes after the body are the block's footer. For
// example, Block(Field("LYR", "x")) has an 11-byte marker plus a 9-byte field, giving "000020".
std::string Block(const std::string& fields) {
  const std::string body = "LYRICSBEGIN" + fields;
  // Seven bytes: six digits plus the terminating zero that snprintf writes within the given size.
  char size[7];
  std::snprintf(size, sizeof size, "%06zu", body.size());
  return body + size + "LYRICS200";
}

// A field is its three-letter ID, its value's length as five zero-padded digits, then the value,
// so Field("IND", "10") is "IND0000210". Five digits bound a value to 99,999 bytes.
std::string Field(const std::string& id, const std::string& value) {
  char len[6];
  std::snprintf(len, sizeof len, "%05zu", value.size());
  return id + len + value;
}

// The file system is static, so it outlives this call and the tag it returns; each call replaces
// the one file f.mp3. A failed read is reported here, and the tag is returned anyway.
TID3v1 ReadMem(const std::string& bytes) {
  static MemoryFileSystem mem;
  mem.Put("f.mp3", bytes);
  TID3v1 tag(mem);
  EXPECT_TRUE(tag.ReadFromFile("f.mp3"));
  return tag;
}

TEST(ID3v1, BlankThenNonBlankMakesVersion11) {
  // The comment area is 28 'x', a blank and 5. A blank 29th byte and a nonzero 30th make this
  // version 1.1 (VersionID 2), with track 5 and the comment cut to its 28 letters; genre 12 is
  // "Other".
  const TID3v1 t = ReadMem(kAudio + Record("Blank", std::string(28, 'x') + " \x05", 12));
  EXPECT_EQ(t.VersionID, 2);
  EXPECT_EQ(t.Track, 5);
  EXPECT_EQ(t.Comment, std::string(28, 'x'));
  EXPECT_EQ(t.GetGenre(), "Other");
  // Here bytes 29 and 30 are both letters, so no track is read: version 1.0 (VersionID 1) keeps
  // all 30 characters.
  const TID3v1 v10 = ReadMem(kAudio + Record("Plain", std::string(29, 'y') + "z"));
  EXPECT_EQ(v10.VersionID, 1);
  EXPECT_EQ(v10.Comment, std::string(29, 'y') + "z");
}

TEST(ID3v1, ThirtyCharacterCommentIsWrittenWholeWithoutATrack) {
  MemoryFileSystem mem;
  mem.Put("f.mp3", kAudio);
  TID3v1 tag(mem);
  ASSERT_TRUE(tag.ReadFromFile("f.mp3"));
  // A blank as the 29th character is text: the comment is stored whole
  // (other readers take only a zero there as the track mark; this reader
  // takes the last character as the track, as the stored rule says).
  tag.SetComment(std::string(28, 'c') + " z");
  ASSERT_TRUE(tag.SaveToFile("f.mp3"));
  // Offset 97 inside the record is the comment area, so these 30 bytes are exactly what was
  // stored.
  EXPECT_EQ(mem.Get("f.mp3")->substr(kAudio.size() + 97, 30), std::string(28, 'c') + " z");
  TID3v1 back(mem);
  ASSERT_TRUE(back.ReadFromFile("f.mp3"));
  EXPECT_EQ(back.Comment, std::string(28, 'c'));
  EXPECT_EQ(back.Track, 'z');
  // A zero there (a Lyrics3 field may carry zeros) would be the track mark
  // for every reader: the comment ends at 28 characters instead.
  tag.SetComment(std::string(28, 'c') + std::string("\0\x80", 2));
  ASSERT_TRUE(tag.SaveToFile("f.mp3"));
  ASSERT_TRUE(back.ReadFromFile("f.mp3"));
  EXPECT_EQ(back.Track, 0);
  EXPECT_EQ(back.Comment, std::string(28, 'c'));
}

TEST(ID3v1, GenreTableKeepsThePublishedSpellings) {
  const std::pair<int, const char*> pinned[] = {
      {12, "Other"},   {17, "Rock"},        {40, "AlternRock"}, {62, "Pop/Funk"},  {67, "Psychadelic"},
      {78, "Rock & Roll"}, {85, "Bebob"},   {123, "A capella"}, {131, "Indie"},    {147, "Synthpop"}};
  // Indices and spellings are checked one by one, so any change to the table's text fails here.
  for (const auto& [index, name] : pinned) EXPECT_EQ(GenreNames[index], name);
  TID3v1 t;
  // Names match whatever their case; a name not in the table sets 255, which reads back as no
  // genre.
  t.SetGenre("rock");
  EXPECT_EQ(t.GenreID, 17);
  t.SetGenre("Not a genre");
  EXPECT_EQ(t.GenreID, 255);
  EXPECT_EQ(t.GetGenre(), "");
  // 148 lies past Synthpop at 147, and GetGenre gives no name for it.
  t.SetGenreID(148);
  EXPECT_EQ(t.GetGenre(), "");
}

TEST(ID3v1, SettersFillOrClearTheLongFields) {
  TID3v1 t;
  // Trailing blanks and tabs go first; the 40 letters left exceed 30, so Title and LongTitle both
  // hold them whole.
  t.SetTitle(std::string(40, 'T') + " \t");
  EXPECT_EQ(t.Title, std::string(40, 'T'));
  EXPECT_EQ(t.LongTitle, std::string(40, 'T'));
  // A title that fits in 30 characters clears LongTitle, so an old long value cannot outlast a new
  // short one.
  t.SetTitle("Short");
  EXPECT_EQ(t.LongTitle, "");
  EXPECT_EQ(t.GetTitle(), "Short");
  // The year is trimmed and then cut to four characters: "19999 " gives "1999".
  t.SetYear("19999 ");
  EXPECT_EQ(t.Year, "1999");
}

TEST(ID3v1, LyricsBlockBeforeTheRecordOverridesShortFields) {
  // Each field checks one rule. An ETT of 20 letters replaces the 30-letter record title and
  // leaves LongTitle empty. An EAR over 30 becomes the long artist. Lyrics lose their outer blanks
  // and turn a lone CR into CR LF, while a lone LF stays. AUT is trimmed, and IMG keeps its
  // blanks.
  const std::string fields = Field("IND", "10") + Field("ETT", std::string(20, 'e')) +
                             Field("EAR", std::string(35, 'r')) + Field("LYR", " a\rb\r\nc\nd ") +
                             Field("AUT", " Author ") + Field("IMG", " img ");
  const TID3v1 t = ReadMem(kAudio + Block(fields) + Record(std::string(30, 't'), "c"));
  EXPECT_TRUE(t.Lyrics3Present);
  EXPECT_EQ(t.Title, std::string(20, 'e'));
  EXPECT_EQ(t.LongTitle, "");
  EXPECT_EQ(t.GetArtist(), std::string(35, 'r'));
  EXPECT_EQ(t.Lyrics, "a\r\nb\r\nc\nd");
  EXPECT_EQ(t.Author, "Author");
  EXPECT_EQ(t.ImageLink, " img ");
  // The 15 bytes are the six-digit size and LYRICS200, which Lyrics3Size leaves out.
  EXPECT_EQ(t.GetLyrics3Size(), t.Lyrics3Size + 15);
}

TEST(ID3v1, ShortFilesHaveNoTagAndSaveCleanly) {
  // 0, 3 and 127 bytes cannot hold a record, and 128 holds exactly one; 142, 143 and 144 sit
  // around 128 + 15, the least that could hold a block footer and a record. The filler letters
  // hold no LYRICS200, so no block is found.
  for (const std::size_t size : {0, 3, 127, 128, 142, 143, 144}) {
    for (const bool tagged : {false, true}) {
      std::string bytes(size, 'A');
      // Writes TAG where a record would start; files under 128 bytes stay untagged.
      if (tagged && size >= 128) bytes.replace(size - 128, 3, "TAG");
      MemoryFileSystem mem;
      mem.Put("f", bytes);
      TID3v1 t(mem);
      EXPECT_TRUE(t.ReadFromFile("f")) << size;
      EXPECT_EQ(t.Exists, tagged && size >= 128);
      EXPECT_FALSE(t.Lyrics3Present);
      t.SetTitle("New");
      ASSERT_TRUE(t.SaveToFile("f"));
      const std::string& now = *mem.Get("f");
      // A save replaces an existing record and otherwise appends one, leaving the bytes before it
      // as they were.
      const std::size_t kept = tagged && size >= 128 ? size - 128 : size;
      EXPECT_EQ(now.size(), kept + 128);
      EXPECT_EQ(now.substr(0, kept), bytes.substr(0, kept));
    }
  }
}

TEST(ID3v1, SavingDecidesTheLyricsBlockByTheStoredRules) {
  MemoryFileSystem mem;
  // Each case starts from untagged audio, saves from a fresh object, and is judged by a second
  // object that reads the file back.
  auto save = [&](auto fill) {
    mem.Put("f", kAudio);
    TID3v1 t(mem);
    fill(t);
    EXPECT_TRUE(t.SaveToFile("f"));
    TID3v1 back(mem);
    EXPECT_TRUE(back.ReadFromFile("f"));
    return back;
  };
  const std::string title40(40, 'L');
  // A long title alone writes no block, so the record keeps only its first 30 characters.
  TID3v1 noBlock = save([&](TID3v1& t) { t.SetTitle(title40); });
  EXPECT_FALSE(noBlock.Lyrics3Present);
  EXPECT_EQ(noBlock.GetTitle(), title40.substr(0, 30));
  // An image link alone writes no block either.
  TID3v1 imageOnly = save([&](TID3v1& t) { t.ImageLink = "cover.jpg"; });
  EXPECT_FALSE(imageOnly.Lyrics3Present);
  // With lyrics present the block is written, and it carries the full 40-character title.
  TID3v1 withLyrics = save([&](TID3v1& t) {
    t.SetTitle(title40);
    t.Lyrics = "words";
  });
  EXPECT_TRUE(withLyrics.Lyrics3Present);
  EXPECT_EQ(withLyrics.GetTitle(), title40);
  EXPECT_EQ(withLyrics.Lyrics, "words");
  // Track 0 leaves the comment area whole: 30 characters, version 1.0.
  TID3v1 track0 = save([&](TID3v1& t) { t.SetComment(std::string(30, 'c')); });
  EXPECT_EQ(track0.VersionID, 1);
  EXPECT_EQ(track0.Comment, std::string(30, 'c'));
  // A nonzero track takes bytes 29 and 30 of the comment area, cutting the comment to 28
  // characters.
  TID3v1 track9 = save([&](TID3v1& t) {
    t.SetComment(std::string(30, 'c'));
    t.SetTrack(9);
  });
  EXPECT_EQ(track9.Track, 9);
  EXPECT_EQ(track9.Comment, std::string(28, 'c'));
}

TEST(ID3v1, LongLyricsAreCappedSoTheBlockStaysValid) {
  MemoryFileSystem mem;
  mem.Put("f", kAudio);
  TID3v1 t(mem);
  // Both values exceed the 99,999 bytes a five-digit field length can state; each comes back cut
  // to exactly that, and the block still reads.
  t.Lyrics = std::string(150'000, 'w');
  t.Author = std::string(120'000, 'a');
  ASSERT_TRUE(t.SaveToFile("f"));
  TID3v1 back(mem);
  ASSERT_TRUE(back.ReadFromFile("f"));
  EXPECT_TRUE(back.Lyrics3Present);
  EXPECT_EQ(back.Lyrics.size(), 99'999u);
  EXPECT_EQ(back.Author.size(), 99'999u);
}

TEST(ID3v1, TextIsInTheAnsiCodePage) {
  MemoryFileSystem mem;
  mem.Put("f", kAudio);
  TID3v1 t(mem);
  t.SetTitle("Café € Zoë");
  t.SetArtist("Кино");
  t.Lyrics = "Песня";
  ASSERT_TRUE(t.SaveToFile("f"));
  const std::string& bytes = *mem.Get("f");
  // size - 125 is offset 3 of the record, the title; in the default code page each accented letter
  // and the euro sign take one byte.
  EXPECT_EQ(bytes.substr(bytes.size() - 125, 10), "Caf\xE9 \x80 Zo\xEB");
  TID3v1 back(mem);
  ASSERT_TRUE(back.ReadFromFile("f"));
  EXPECT_EQ(back.Title, "Café € Zoë");
  // The Cyrillic artist has no bytes in that page, so each of its four letters is stored as a
  // question mark.
  EXPECT_EQ(back.Artist, "????");

  // On a Cyrillic system the same calls store Windows-1251.
  test::AnsiCodePage cyrillic(test::Cp1251LettersCodec());
  mem.Put("f", kAudio);
  ASSERT_TRUE(t.SaveToFile("f"));
  // size - 95 is offset 33, the artist field; the same object, saved again under the installed
  // codec, now writes four letter bytes there instead of question marks.
  EXPECT_EQ(mem.Get("f")->substr(mem.Get("f")->size() - 95, 4), "\xCA\xE8\xED\xEE");
  ASSERT_TRUE(back.ReadFromFile("f"));
  EXPECT_EQ(back.Artist, "Кино");
  EXPECT_EQ(back.Lyrics, "Песня");
}

TEST(ID3v1, DoubleByteCharactersAreNeverCutInHalf) {
  test::AnsiCodePage twoBytes(test::TwoBytesCodec());
  MemoryFileSystem mem;
  mem.Put("f", kAudio);
  TID3v1 t(mem);
  std::u16string wide = u"A";
  for (int i = 0; i < 20; ++i) wide += char16_t(0x4E00 + i);
  t.SetTitle(Utf16ToUtf8(wide));
  ASSERT_TRUE(t.SaveToFile("f"));
  TID3v1 back(mem);
  ASSERT_TRUE(back.ReadFromFile("f"));
  // 1 + 14 * 2 bytes fit the 30 bytes; the 15th character would not.
  EXPECT_EQ(back.Title, Utf16ToUtf8(wide.substr(0, 15)));
}

TEST(ID3v1, RemoveCutsRecordAndBlock) {
  MemoryFileSystem mem;
  mem.Put("f", kAudio + Block(Field("LYR", "x")) + Record("t", "c"));
  TID3v1 t(mem);
  // Removing both the block and the record leaves only the audio.
  ASSERT_TRUE(t.RemoveFromFile("f"));
  EXPECT_EQ(*mem.Get("f"), kAudio);
  EXPECT_FALSE(t.Exists);
  // A second removal finds nothing yet still returns true, with NoTag as its status.
  EXPECT_TRUE(t.RemoveFromFile("f"));
  EXPECT_EQ(t.LastStatus(), TagStatus::NoTag);
}

TEST(ID3v1, MalformedLyricsBlocksAreIgnoredOrCutShort) {
  // Every malformed file read here must still yield its record, so Exists holds for each one.
  for (const std::string& path : test::MalformedInputs("lyrics3_")) {
    SCOPED_TRACE(path);
    TID3v1 t;
    ASSERT_TRUE(t.ReadFromFile(path));
    EXPECT_TRUE(t.Exists);
    const bool atEnd = path.find("field_at_end") != std::string::npos;
    const bool pastEnd = path.find("field_past_end") != std::string::npos;
    // Files whose names mark a bad block size must read as having no block at all.
    if (path.find("lyrics3_size_") != std::string::npos) {
      EXPECT_FALSE(t.Lyrics3Present);
    }
    if (atEnd || pastEnd) {
      EXPECT_TRUE(t.Lyrics3Present);
    }
    // A field that ends exactly at the block's end still yields its value; one that runs past it
    // yields nothing, though the block still counts as present.
    EXPECT_EQ(t.Lyrics, atEnd ? "abc" : "");
    // The same bytes, copied into memory, must also save after an edit, whatever damage the block
    // has.
    MemoryFileSystem mem;
    mem.Put("f", test::ReadBytes(path));
    TID3v1 rewrite(mem);
    ASSERT_TRUE(rewrite.ReadFromFile("f"));
    rewrite.SetTitle("Rewritten");
    EXPECT_TRUE(rewrite.SaveToFile("f"));
  }
}

TEST(ID3v1Fixtures, RecordsWrittenByOtherTools) {
  struct Case {
    const char* file;
    const char* title;
    const char* artist;
    int track;
    const char* genre;
  } cases[] = {{"v1_id3v2.mp3", "Title One", "Artist One", 7, "Rock"},
               {"v1_lame.mp3", "Lame Title", "Lame Artist", 7, "Rock"},
               {"v1_eyed3.mp3", "Eye Title", "Eye Artist", 5, "Jazz"},
               {"m_v1.mp3", "Mutagen v1 title", "Mutagen artist", 11, "Jazz"}};
  // Every tool wrote a version 1.1 record with a track and a genre from the table.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TID3v1 t;
    ASSERT_TRUE(t.ReadFromFile(test::Fixture(c.file)));
    EXPECT_TRUE(t.Exists);
    EXPECT_EQ(t.GetTitle(), c.title);
    EXPECT_EQ(t.GetArtist(), c.artist);
    EXPECT_EQ(t.Track, c.track);
    EXPECT_EQ(t.VersionID, 2);
    EXPECT_EQ(t.GetGenre(), c.genre);
  }
}

TEST(ID3v1Fixtures, BuiltLyricsBlocks) {
  TID3v1 t;
  ASSERT_TRUE(t.ReadFromFile(test::Fixture("lyrics3_v1.mp3")));
  // GetTitle gives the 40-character title from the block, although the record holds only 30.
  EXPECT_EQ(t.GetTitle(), "A title of forty characters, exactly...!");
  EXPECT_EQ(t.GetArtist(), "Short artist");
  EXPECT_EQ(t.LongArtist, "");
  EXPECT_EQ(t.GetComment(), "Info été");
  EXPECT_EQ(t.Lyrics, "line1\r\nline2\r\nline3\nend");
  EXPECT_EQ(t.ImageLink, "cover.jpg||");
  EXPECT_EQ(t.Track, 9);
  EXPECT_EQ(t.Lyrics3Size, 168);

  TID3v1 noRecord;
  ASSERT_TRUE(noRecord.ReadFromFile(test::Fixture("lyrics3_only.mp3")));
  // This block has no record after it: Exists is false, yet the block's fields are still read.
  EXPECT_FALSE(noRecord.Exists);
  EXPECT_TRUE(noRecord.Lyrics3Present);
  EXPECT_EQ(noRecord.Author, "Author");

  TID3v1 unknown;
  // A block with a field ID the reader does not know still gives the Title, while Author stays
  // empty.
  ASSERT_TRUE(unknown.ReadFromFile(test::Fixture("lyrics3_unknown.mp3")));
  EXPECT_EQ(unknown.Title, "Known");
  EXPECT_EQ(unknown.Author, "");
}

TEST(ID3v1Fixtures, EachFieldEndsAtItsFirstNul) {
  TID3v1 t;
  // Bytes after a zero inside a field are ignored, so the garbage stored there never shows in the
  // values.
  ASSERT_TRUE(t.ReadFromFile(test::Fixture("v1_nul_garbage.mp3")));
  EXPECT_EQ(t.Title, "Real title");
  EXPECT_EQ(t.Artist, "Real artist");
  EXPECT_EQ(t.Album, "Album");
  // The year ends at its zero after two digits.
  EXPECT_EQ(t.Year, "19");
  EXPECT_EQ(t.Comment, "Note");
  EXPECT_EQ(t.Track, 3);
  EXPECT_EQ(t.GetGenre(), "Rock");
  // Oracle checks need Python and mutagen; without them only the local expectations run. dumpv1
  // reports the v1 fields under ID3v2 frame names.
  if (test::OracleAvailable()) {
    const auto v1 = test::Oracle("dumpv1", test::Fixture("v1_nul_garbage.mp3"));
    EXPECT_EQ(test::OracleValue(v1, "TIT2"), t.Title);
    EXPECT_EQ(test::OracleValue(v1, "TPE1"), t.Artist);
    EXPECT_EQ(test::OracleValue(v1, "TALB"), t.Album);
    EXPECT_EQ(test::OracleValue(v1, "COMM"), t.Comment);
  }
}

TEST(ID3v1Interop, ABlockHoldingOnlyAnImageLinkIsKept) {
  test::ScratchDir dir;
  // Saved by an object that read the file, and by one that never did (as
  // the copy from ID3v2 does).
  for (const bool readFirst : {true, false}) {
    SCOPED_TRACE(readFirst);
    const std::string path = dir.CopyFixture("lyrics3_imageonly.mp3", readFirst ? "read.mp3" : "unread.mp3");
    TID3v1 t;
    if (readFirst) {
      ASSERT_TRUE(t.ReadFromFile(path));
      EXPECT_EQ(t.ImageLink, "cover.jpg||");
    }
    t.SetTitle("Image only");
    t.SetYear("2010");
    // A fresh save of an image link alone writes no block, but an existing image-only block
    // survives here, whether or not the saving object read it.
    ASSERT_TRUE(t.SaveToFile(path));
    TID3v1 back;
    ASSERT_TRUE(back.ReadFromFile(path));
    EXPECT_TRUE(back.Lyrics3Present);
    EXPECT_EQ(back.ImageLink, "cover.jpg||");
    EXPECT_EQ(back.Year, "2010");
    if (test::OracleAvailable()) {
      const auto block = test::Oracle("lyrics3", path);
      EXPECT_EQ(test::OracleValue(block, "IMG"), "cover.jpg||");
      EXPECT_EQ(test::OracleValue(test::Oracle("dumpv1", path), "TIT2"), "Image only");
    }
  }
}

TEST(ID3v1Interop, OurWritesReadByMutagenAndTheBlockParser) {
  if (!test::OracleAvailable()) GTEST_SKIP() << "needs Python and mutagen";
  test::ScratchDir dir;
  const std::string path = dir.CopyFixture("lyrics3_only.mp3", "out.mp3");
  const std::string audio = test::ReadBytes(test::Fixture("base.mp3"));
  TID3v1 t;
  // The title is not set in this test: it comes from the block's ETT, read here, and goes into
  // both the record and the block on save.
  ASSERT_TRUE(t.ReadFromFile(path));
  t.SetArtist("Zoë Café");
  t.SetAlbum("An album title well over thirty characters");
  t.SetYear("2024");
  t.SetTrack(12);
  t.SetGenre("Synthpop");
  ASSERT_TRUE(t.SaveToFile(path));

  const auto v1 = test::Oracle("dumpv1", path);
  // The record keeps the first 30 characters of the 40-character title read from the block, and of
  // the long album.
  EXPECT_EQ(test::OracleValue(v1, "TIT2"), "A title of forty characters, e");
  EXPECT_EQ(test::OracleValue(v1, "TPE1"), "Zoë Café");
  EXPECT_EQ(test::OracleValue(v1, "TALB"), "An album title well over thirt");
  EXPECT_EQ(test::OracleValue(v1, "TRCK"), "12");
  EXPECT_EQ(test::OracleValue(v1, "TCON"), "147");  // the genre index
  const auto block = test::Oracle("lyrics3", path);
  // The block keeps the full title and gains EAL for the album over 30 characters, while the
  // lyrics read from the file and IND stay as they were.
  EXPECT_EQ(test::OracleValue(block, "ETT"), "A title of forty characters, exactly...!");
  EXPECT_EQ(test::OracleValue(block, "EAL"), "An album title well over thirty characters");
  EXPECT_EQ(test::OracleValue(block, "LYR"), "line1\r\nline2\r\nline3\nend");
  EXPECT_EQ(test::OracleValue(block, "IND"), "10");
  // The bytes before the tags must equal base.mp3 byte for byte.
  EXPECT_EQ(test::ReadBytes(path).substr(0, audio.size()), audio);
}

TEST(ID3v1Interop, StoredLyricsSurviveAnObjectThatNeverReadThem) {
  test::ScratchDir dir;
  const std::string path = dir.CopyFixture("lyrics3_v1.mp3", "copy.mp3");
  TID3v1 t;  // filled from elsewhere, as when copying ID3v2 fields into ID3v1
  t.SetTitle("Copied");
  // The file's Author, Lyrics and ImageLink must survive, although this object holds none of them.
  ASSERT_TRUE(t.SaveToFile(path));
  TID3v1 back;
  ASSERT_TRUE(back.ReadFromFile(path));
  EXPECT_EQ(back.GetTitle(), "Copied");
  EXPECT_EQ(back.Author, "Author");
  EXPECT_EQ(back.Lyrics, "line1\r\nline2\r\nline3\nend");
  EXPECT_EQ(back.ImageLink, "cover.jpg||");
}

TEST(ID3v1Interop, OneObjectForManyFilesKeepsEachFilesOwnBlock) {
  // The tag editor's copy into ID3v1: one object, never read, saved to
  // file after file.
  MemoryFileSystem mem;
  mem.Put("a.mp3", kAudio + Block(Field("IND", "10") + Field("LYR", "A words") + Field("AUT", "A author")) +
                       Record("a", "c"));
  mem.Put("b.mp3", kAudio + Block(Field("IND", "10") + Field("LYR", "B words")) + Record("b", "c"));
  mem.Put("c.mp3", kAudio + Record("c", "c"));
  TID3v1 t(mem);
  // a.mp3 comes twice, so a second pass over the same file shows that nothing from b or c leaked
  // into it.
  for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "a.mp3"}) {
    t.SetTitle(std::string("Copied into ") + name);
    ASSERT_TRUE(t.SaveToFile(name)) << name;
  }
  // Saving never fills the object's lyrics or author from the files it wrote.
  EXPECT_EQ(t.Lyrics, "");
  EXPECT_EQ(t.Author, "");
  TID3v1 back(mem);
  ASSERT_TRUE(back.ReadFromFile("a.mp3"));
  EXPECT_EQ(back.Title, "Copied into a.mp3");
  EXPECT_EQ(back.Lyrics, "A words");
  EXPECT_EQ(back.Author, "A author");
  ASSERT_TRUE(back.ReadFromFile("b.mp3"));
  EXPECT_EQ(back.Title, "Copied into b.mp3");
  EXPECT_EQ(back.Lyrics, "B words");
  // b.mp3 had no AUT, and none came over from a.mp3.
  EXPECT_EQ(back.Author, "");
  ASSERT_TRUE(back.ReadFromFile("c.mp3"));
  EXPECT_EQ(back.Title, "Copied into c.mp3");
  // c.mp3 had no block and still has none.
  EXPECT_FALSE(back.Lyrics3Present);

  // Read from a file, the object's own values are what it saves there.
  TID3v1 edit(mem);
  ASSERT_TRUE(edit.ReadFromFile("a.mp3"));
  edit.Lyrics.clear();
  edit.Author.clear();
  // Clearing the values on an object that read the file removes the block on save.
  ASSERT_TRUE(edit.SaveToFile("a.mp3"));
  ASSERT_TRUE(back.ReadFromFile("a.mp3"));
  EXPECT_FALSE(back.Lyrics3Present);
}

TEST(ID3v1Interop, LongFieldsOnlyBlockIsKeptOnResave) {
  test::ScratchDir dir;
  const std::string path = dir.CopyFixture("lyrics3_longonly.mp3", "long.mp3");
  TID3v1 t;
  ASSERT_TRUE(t.ReadFromFile(path));
  // The block here holds only long fields; changing the year keeps it, so the title stays 40
  // characters.
  t.SetYear("1999");
  ASSERT_TRUE(t.SaveToFile(path));
  TID3v1 back;
  ASSERT_TRUE(back.ReadFromFile(path));
  EXPECT_EQ(back.GetTitle(), "A title of forty characters, exactly...!");
  EXPECT_EQ(back.Year, "1999");
}

TEST(ID3v1Safety, SaveSurvivesAFailureAtEveryStep) {
  for (const char* fixture : {"lyrics3_v1.mp3", "v1_lame.mp3", "base.mp3"}) {
    SCOPED_TRACE(fixture);
    const std::string old = test::ReadBytes(test::Fixture(fixture));
    // The lambda returns whether the whole read, edit and save went through, and a failed read
    // returns false before any write. The check is that the file then holds either its old bytes
    // or the fully saved ones.
    test::ExpectOldOrNewAfterEachFailure("f.mp3", old, [](FileSystem& fs, const std::function<void()>& failFromHere) {
      failFromHere();
      TID3v1 t(fs);
      if (!t.ReadFromFile("f.mp3")) return false;
      // A title over 30 characters plus lyrics makes the save write both a record and a block.
      t.SetTitle("A new title that is longer than thirty characters");
      t.Lyrics = "new words";
      return t.SaveToFile("f.mp3");
    });
  }
}

#ifdef _WIN32
TEST(ID3v1, WindowsCodePagesThroughTheSystemTables) {
  // Without anything installed, the system's ANSI code page is used.
  {
    // An empty AnsiCodec follows the system's ANSI code page, so its decoding of every high byte
    // must match the system table for GetACP.
    test::AnsiCodePage system(AnsiCodec{});
    std::string high;
    for (int b = 0x80; b <= 0xFF; ++b) high += static_cast<char>(b);
    EXPECT_EQ(AnsiToUtf8(high), WindowsCodePageCodec(GetACP()).toUtf8(high));
  }
  struct Case {
    unsigned codePage;
    const char* text;
    // The artist's length in that page: 12 one-byte letters, four two-byte characters, or six
    // one-byte letters.
    std::size_t bytes;
  } cases[] = {{1251, "Кино и песни", 12}, {932, "東京事変", 8}, {1253, "Ελλάδα", 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    test::AnsiCodePage page(WindowsCodePageCodec(c.codePage));
    MemoryFileSystem mem;
    mem.Put("f", kAudio);
    TID3v1 t(mem);
    t.SetArtist(c.text);
    t.Lyrics = c.text;
    ASSERT_TRUE(t.SaveToFile("f"));
    const std::string& bytes = *mem.Get("f");
    EXPECT_EQ(bytes[bytes.size() - 95 + c.bytes], '\0');  // the artist's bytes, no more
    TID3v1 back(mem);
    ASSERT_TRUE(back.ReadFromFile("f"));
    EXPECT_EQ(back.Artist, c.text);
    EXPECT_EQ(back.Lyrics, c.text);
  }
  // A 30-byte field never ends in half a double-byte character.
  test::AnsiCodePage japanese(WindowsCodePageCodec(932));
  MemoryFileSystem mem;
  mem.Put("f", kAudio);
  TID3v1 t(mem);
  t.SetTitle("a東京事変東京事変東京事変東京事変東京事変");
  ASSERT_TRUE(t.SaveToFile("f"));
  TID3v1 back(mem);
  ASSERT_TRUE(back.ReadFromFile("f"));
  // One letter plus 14 two-byte characters is 29 bytes; a 15th would need 31, so it is dropped
  // whole.
  EXPECT_EQ(back.Title, "a東京事変東京事変東京事変東京");
}

TEST(ID3v1Safety, ReadOnlyFileIsSavedAndStaysReadOnly) {
  test::ScratchDir dir;
  const std::string path = dir.CopyFixture("v1_id3v2.mp3", "ro.mp3");
  // The read-only attribute is set through the native file system before the save.
  ASSERT_TRUE(NativeFileSystem().SetAttributes(path, kAttributeReadOnly));
  TID3v1 t;
  ASSERT_TRUE(t.ReadFromFile(path));
  t.SetTitle("Written");
  EXPECT_TRUE(t.SaveToFile(path));
  std::uint32_t attributes = 0;
  ASSERT_TRUE(NativeFileSystem().GetAttributes(path, attributes));
  // After the save the attribute is set again, and the file holds the new title.
  EXPECT_TRUE(attributes & kAttributeReadOnly);
  TID3v1 back;
  ASSERT_TRUE(back.ReadFromFile(path));
  EXPECT_EQ(back.Title, "Written");
}
#endif

}  // namespace
}  // namespace sv::tags
