// Saving ID3v2: mutagen reads what we write, every frame we do not model
// survives, versions 2.2 and 2.4 are carried over to 2.3, untrustworthy
// headers are refused, and a failure at any step leaves the old file.
#include <gtest/gtest.h>

#include "Id3v2TestTags.h"
#include "TagTestSupport.h"
#include "tags/ID3v2.h"
#include "tags/MemoryFileSystem.h"

namespace sv::tags {
namespace {

using Dump = std::multimap<std::string, std::string>;

// Bytes of the untagged fixture; the tests compare it with what follows the tag of a saved file,
// so a save must leave those bytes unchanged after its own tag.
std::string Audio() { return test::ReadBytes(test::Fixture("base.mp3")); }

// The audio after the tag of `path`.
std::string AudioOf(const std::string& path) {
  // A fresh object is used so that Size comes from this file's header alone.
  TID3v2 t;
  EXPECT_TRUE(t.ReadFromFile(path));
  // Size counts the whole tag, header included: after a save that builds a 4096-byte tag, the
  // audio starts at offset 4096, which is where this substr begins.
  return test::ReadBytes(path).substr(static_cast<std::size_t>(t.Size));
}

// The dump is taken by value so the caller's map stays intact. "version" is always dropped because
// a save may carry 2.2 or 2.4 over to 2.3. Erasing by key on a multimap removes every entry with
// that key.
Dump Without(Dump d, const std::vector<std::string>& keys) {
  d.erase("version");
  for (const auto& k : keys) d.erase(k);
  return d;
}

TEST(ID3v2Write, ACommentAfterALongDescriptionReadsBackWithPictures) {
  // The kept description pushes the new comment past the bytes a read
  // without pictures takes of a frame; a read with pictures takes it whole.
  const std::string described = std::string("\0eng", 4) + std::string(600, 'd') + '\0' + "old";
  MemoryFileSystem mem;
  mem.Put("f.mp3", test::Tag(3, test::Frame23("COMM", described), 64) + "audio");
  TID3v2 tag(mem);
  // The comment can only be checked once the frame has been read whole, so this read includes
  // pictures.
  ASSERT_TRUE(tag.ReadFromFile("f.mp3", true));
  EXPECT_EQ(tag.Comment, "old");
  tag.SetComment("Комментарий");
  ASSERT_TRUE(tag.SaveToFile("f.mp3"));
  TID3v2 back(mem);
  ASSERT_TRUE(back.ReadFromFile("f.mp3", true));
  EXPECT_EQ(back.Comment, "Комментарий");
  TID3v2 titlesOnly(mem);
  // A read without pictures must still see the new comment, even though it sits after the 600-byte
  // description.
  ASSERT_TRUE(titlesOnly.ReadFromFile("f.mp3", false));
  EXPECT_EQ(titlesOnly.Comment, "Комментарий");
}

TEST(ID3v2Write, ALongCommentShownWithoutPicturesIsSavedWhole) {
  // The tag editor shows what a read without pictures gives, and saves
  // through a read with pictures: a long comment must survive that.
  MemoryFileSystem mem;
  // A COMM frame with an empty description and 700 bytes of text, followed by 64 bytes of padding.
  mem.Put("f.mp3", test::Tag(3, test::Frame23("COMM", std::string("\0eng\0", 5) + std::string(700, 'c')), 64) + "audio");
  TID3v2 shown(mem), saving(mem);
  ASSERT_TRUE(shown.ReadFromFile("f.mp3", false));
  ASSERT_TRUE(saving.ReadFromFile("f.mp3", true));
  // The comment shown by the read without pictures is copied into the object that saves; the save
  // must not cut it short.
  saving.SetComment(shown.Comment);
  saving.SetTitle("Edited");
  ASSERT_TRUE(saving.SaveToFile("f.mp3"));
  TID3v2 back(mem);
  ASSERT_TRUE(back.ReadFromFile("f.mp3", true));
  // The full 700 bytes must come back.
  EXPECT_EQ(back.Comment, std::string(700, 'c'));
}

TEST(ID3v2Write, AFileTheObjectDidNotReadIsComparedWithItsOwnValues) {
  // One object for every file, its tag never read (the copy from ID3v1):
  // each field differing from that file's own value is written, each equal
  // one keeps the file's frame as stored.
  const std::string album = test::Frame23("TALB", std::string("\x01\xFF\xFE" "A\0l\0b\0u\0m\0", 13));
  MemoryFileSystem mem;
  mem.Put("a.mp3", test::Tag(3, test::Frame23("TPE1", test::Latin1Text("Old A")) + album, 64) + "audio a");
  mem.Put("b.mp3", test::Tag(3, test::Frame23("TPE1", test::Latin1Text("Old B")) + album +
                                    test::Frame23("TIT2", test::Latin1Text("B title")), 64) + "audio b");
  // The object never reads a tag, so each save compares the object's fields with the values in the
  // target file.
  TID3v2 t(mem);
  for (const char* name : {"a.mp3", "b.mp3"}) {
    // The setters run again in each pass, so both files get the same artist and album.
    t.SetArtist("X");
    t.SetAlbum("Album");
    ASSERT_TRUE(t.SaveToFile(name)) << name;
  }
  for (const char* name : {"a.mp3", "b.mp3"}) {
    SCOPED_TRACE(name);
    TID3v2 back(mem);
    ASSERT_TRUE(back.ReadFromFile(name));
    EXPECT_EQ(back.Artist, "X");
    EXPECT_EQ(back.Album, "Album");
    EXPECT_EQ(back.Title, "");  // the object's empty title differs from B's
    EXPECT_NE(mem.Get(name)->find(album), std::string::npos);  // kept byte for byte
  }
  // Read from one file, saved to another: the other file's values count.
  TID3v2 fromA(mem);
  // fromA already holds "X" and "Album" from a.mp3. Saving to c.mp3 must still write both, because
  // c.mp3 has its own artist and no album.
  ASSERT_TRUE(fromA.ReadFromFile("a.mp3"));
  mem.Put("c.mp3", test::Tag(3, test::Frame23("TPE1", test::Latin1Text("Old C")), 64) + "audio c");
  ASSERT_TRUE(fromA.SaveToFile("c.mp3"));
  TID3v2 c(mem);
  ASSERT_TRUE(c.ReadFromFile("c.mp3"));
  EXPECT_EQ(c.Artist, "X");
  EXPECT_EQ(c.Album, "Album");
}

TEST(ID3v2Write, EditingTheCommentLeavesOtherProgramsDescribedComments) {
  // A comment whose description is "iTunNORM", as another program would store it.
  const std::string described = std::string("\0eng", 4) + "iTunNORM" + '\0' + "00000001 00000002";
  MemoryFileSystem mem;
  mem.Put("f.mp3", test::Tag(3, test::Frame23("COMM", described), 64) + "audio");
  TID3v2 t(mem);
  ASSERT_TRUE(t.ReadFromFile("f.mp3"));
  EXPECT_EQ(t.Comment, "00000001 00000002");  // the only comment there is
  t.SetComment("Mine");
  ASSERT_TRUE(t.SaveToFile("f.mp3"));
  // Setting our comment must leave the described frame byte for byte and add a separate comment.
  EXPECT_NE(mem.Get("f.mp3")->find(test::Frame23("COMM", described)), std::string::npos);
  TID3v2 back(mem);
  ASSERT_TRUE(back.ReadFromFile("f.mp3"));
  EXPECT_EQ(back.Comment, "Mine");
  // The second save must replace the comment written by the first, not add a second one beside it.
  back.SetComment("Mine again");
  ASSERT_TRUE(back.SaveToFile("f.mp3"));
  ASSERT_TRUE(t.ReadFromFile("f.mp3"));
  EXPECT_EQ(t.Comment, "Mine again");
  const std::string& bytes = *mem.Get("f.mp3");
  // "Mine" followed by a zero byte is searched for, because a plain "Mine" would also match inside
  // "Mine again".
  EXPECT_EQ(bytes.find(std::string("Mine\0", 5)), std::string::npos);
  // The described frame survives both saves.
  EXPECT_NE(bytes.find("iTunNORM"), std::string::npos);
}

TEST(ID3v2Write, UntaggedFileGainsA4096ByteTagMutagenReads) {
  test::ScratchDir dir;
  const std::string path = dir.CopyFixture("base.mp3", "new.mp3");
  TID3v2 t;
  // The fixture has no tag, yet the read succeeds, so the same object can then add one.
  ASSERT_TRUE(t.ReadFromFile(path));
  t.SetTitle("Кино 東京 😀");
  t.SetArtist("Café");
  t.SetAlbum("Album");
  t.SetTrack(7);
  t.SetYear("2024");
  t.SetGenre("Rock (live)");
  t.SetComment("Comment é ✓");
  // Composer and Link are assigned directly; no setter is used for them here.
  t.Composer = "Composer";
  t.Link = "http://example.com/";
  t.SetPicture(test::ReadBytes(test::Fixture("cover.jpg")));
  ASSERT_TRUE(t.SaveToFile(path));
  // The new tag is padded out to 4096 bytes.
  EXPECT_EQ(t.Size, 4096);
  const std::string bytes = test::ReadBytes(path);
  // Everything after the 4096-byte tag must be exactly the untagged audio.
  EXPECT_EQ(bytes.substr(4096), Audio());

  TID3v2 back;
  ASSERT_TRUE(back.ReadFromFile(path, true));
  EXPECT_EQ(back.VersionID, 3);
  EXPECT_EQ(back.Title, "Кино 東京 😀");
  EXPECT_EQ(back.Comment, "Comment é ✓");
  EXPECT_EQ(back.Genre, "Rock (live)");
  EXPECT_EQ(back.Link, "http://example.com/");
  EXPECT_EQ(back.Picture, test::ReadBytes(test::Fixture("cover.jpg")));

  // Without Python and mutagen only the in-process checks run. Later tests skip or return at the
  // same point.
  if (!test::OracleAvailable()) return;
  const Dump d = test::Oracle("dump", path);
  EXPECT_EQ(test::OracleValue(d, "version"), "2.3");
  EXPECT_EQ(test::OracleValue(d, "TIT2"), "Кино 東京 😀");
  EXPECT_EQ(test::OracleValue(d, "TPE1"), "Café");
  EXPECT_EQ(test::OracleValue(d, "TRCK"), "7");
  EXPECT_EQ(test::OracleValue(d, "TCON"), "Rock (live)");
  EXPECT_EQ(test::OracleValue(d, "COMM::eng"), "Comment é ✓");
  EXPECT_EQ(test::OracleValue(d, "TCOM"), "Composer");
  EXPECT_EQ(test::OracleValue(d, "WXXX:"), "http://example.com/");
  // Only the first 14 characters of the picture value are compared: the MIME type and the number
  // that follows it.
  EXPECT_EQ(test::OracleValue(d, "APIC:3").substr(0, 14), "image/jpeg 278");
}

TEST(ID3v2Write, ChangingOneFieldKeepsEveryOtherFrame) {
  // Every check in this test needs the oracle, so the test skips rather than passing empty.
  if (!test::OracleAvailable()) GTEST_SKIP() << "needs Python and mutagen";
  test::ScratchDir dir;
  const std::string path = dir.CopyFixture("m_preserve.mp3", "keep.mp3");
  const Dump before = test::Oracle("dump", path);
  // The audio is taken before the save, so the comparison at the end is with this file's own
  // bytes.
  const std::string audio = AudioOf(path);
  TID3v2 t;
  ASSERT_TRUE(t.ReadFromFile(path));
  t.SetTitle("Changed");
  ASSERT_TRUE(t.SaveToFile(path));
  const Dump after = test::Oracle("dump", path);
  EXPECT_EQ(test::OracleValue(after, "TIT2"), "Changed");
  // Apart from the version and the edited title, every frame of the dump must match, including
  // frames the class does not model.
  EXPECT_EQ(Without(after, {"TIT2"}), Without(before, {"TIT2"}));
  EXPECT_EQ(AudioOf(path), audio);
}

TEST(ID3v2Write, ChangedTrackCommentAndPictureReplaceOnlyTheirFrames) {
  if (!test::OracleAvailable()) GTEST_SKIP() << "needs Python and mutagen";
  test::ScratchDir dir;
  const std::string path = dir.CopyFixture("m_preserve.mp3", "edit.mp3");
  const Dump before = test::Oracle("dump", path);
  TID3v2 t;
  ASSERT_TRUE(t.ReadFromFile(path));
  t.SetTrack(4);
  t.SetComment("Новый");
  t.SetPicture(test::ReadBytes(test::Fixture("cover.jpg")));
  ASSERT_TRUE(t.SaveToFile(path));
  const Dump after = test::Oracle("dump", path);
  // Only the track number was set; the "/12" total stored in the old frame is expected to stay.
  EXPECT_EQ(test::OracleValue(after, "TRCK"), "4/12");
  EXPECT_EQ(test::OracleValue(after, "COMM::fra"), "Новый");
  // The described comment in another language is not the one SetComment edits.
  EXPECT_EQ(test::OracleValue(after, "COMM:iTunNORM:eng"), "00000001 00000002");
  EXPECT_EQ(test::OracleValue(after, "APIC:3").substr(0, 14), "image/jpeg 278");
  // A picture of another type is untouched when the cover is replaced.
  EXPECT_EQ(test::OracleValue(after, "APIC:4"), test::OracleValue(before, "APIC:4"));
  // Everything except the three edited entries must be identical.
  EXPECT_EQ(Without(after, {"TRCK", "COMM::fra", "APIC:3"}), Without(before, {"TRCK", "COMM::fra", "APIC:3"}));

  TID3v2 cleared;
  ASSERT_TRUE(cleared.ReadFromFile(path));
  // An empty picture removes the cover frame. The other picture type stays, as the next checks
  // require.
  cleared.SetPicture("");
  ASSERT_TRUE(cleared.SaveToFile(path));
  const Dump noCover = test::Oracle("dump", path);
  EXPECT_EQ(noCover.count("APIC:3"), 0u);
  EXPECT_EQ(test::OracleValue(noCover, "APIC:4"), test::OracleValue(before, "APIC:4"));
}

TEST(ID3v2Write, Version24IsCarriedOverTo23) {
  test::ScratchDir dir;
  const std::string path = dir.CopyFixture("m_v24.mp3", "v24.mp3");
  TID3v2 t;
  ASSERT_TRUE(t.ReadFromFile(path));
  t.SetAlbum("Changed album");
  ASSERT_TRUE(t.SaveToFile(path));
  TID3v2 back;
  ASSERT_TRUE(back.ReadFromFile(path));
  EXPECT_EQ(back.VersionID, 3);
  EXPECT_EQ(back.Title, "Émoji 😀 title");
  EXPECT_EQ(back.Artist, "東京事変");
  EXPECT_EQ(back.Year, "2003");
  EXPECT_EQ(back.Comment, "UTF-8 comment ✓");
  if (!test::OracleAvailable()) return;
  const Dump d = test::Oracle("dump", path);
  EXPECT_EQ(test::OracleValue(d, "version"), "2.3");
  EXPECT_EQ(test::OracleValue(d, "TPE1"), "東京事変");
  EXPECT_EQ(test::OracleValue(d, "TALB"), "Changed album");
  EXPECT_EQ(test::OracleValue(d, "TXXX:note"), "ünïcode");
  EXPECT_EQ(test::OracleValue(d, "COMM::eng"), "UTF-8 comment ✓");
}

TEST(ID3v2Write, Version22FramesOfTheTableAreUpgraded) {
  test::ScratchDir dir;
  const std::string path = dir.CopyFixture("v22.mp3", "v22.mp3");
  TID3v2 t;
  // The read includes pictures so the 2.2 picture can be compared after the upgrade.
  ASSERT_TRUE(t.ReadFromFile(path, true));
  const std::string picture = t.Picture;
  t.SetYear("1999");
  ASSERT_TRUE(t.SaveToFile(path));
  TID3v2 back;
  ASSERT_TRUE(back.ReadFromFile(path, true));
  EXPECT_EQ(back.Title, "Two Two Title");
  EXPECT_EQ(back.Artist, "Артист");
  // TrackString keeps the "4/9" form that the old frame held.
  EXPECT_EQ(back.TrackString, "4/9");
  EXPECT_EQ(back.Year, "1999");
  // The picture bytes read from the 2.2 frame come back unchanged from the 2.3 one.
  EXPECT_EQ(back.Picture, picture);
  if (!test::OracleAvailable()) return;
  const Dump d = test::Oracle("dump", path);
  EXPECT_EQ(test::OracleValue(d, "version"), "2.3");
  // The comment and the user text frame were never edited, yet mutagen still finds them under
  // their 2.3 keys.
  EXPECT_EQ(test::OracleValue(d, "COMM::eng"), "Old comment");
  EXPECT_EQ(test::OracleValue(d, "TXXX:k"), "v");
}

TEST(ID3v2Write, Version22FramesWithoutAFieldAreCarriedOver) {
  test::ScratchDir dir;
  const std::string path = dir.CopyFixture("v22_frames.mp3", "v22.mp3");
  // The audio is captured from the copy before the save.
  const std::string audio = AudioOf(path);
  TID3v2 t;
  ASSERT_TRUE(t.ReadFromFile(path));
  t.SetArtist("New artist");
  ASSERT_TRUE(t.SaveToFile(path));
  EXPECT_EQ(AudioOf(path), audio);
  const std::string bytes = test::ReadBytes(path);
  // 2.3 frame ids expected in the saved bytes, one for each 2.2 frame kept from the fixture.
  for (const char* id : {"TDAT", "TIME", "TXXX", "USLT", "UFID", "TPE2", "TPOS", "POPM"})
    EXPECT_NE(bytes.find(id), std::string::npos) << id;
  EXPECT_EQ(bytes.find("CRM"), std::string::npos);  // no 2.3 form
  if (!test::OracleAvailable()) return;
  const Dump before = test::Oracle("dump", test::Fixture("v22_frames.mp3"));
  const Dump after = test::Oracle("dump", path);
  EXPECT_EQ(test::OracleValue(after, "version"), "2.3");
  EXPECT_EQ(test::OracleValue(after, "TPE1"), "New artist");
  // No key is removed from the fixture's dump, so it must hold no TPE1 entry for the two maps to
  // be equal.
  EXPECT_EQ(Without(after, {"TPE1"}), Without(before, {}));
}

TEST(ID3v2Write, Version24DatesAndShortFramesSuitVersion23Readers) {
  test::ScratchDir dir;
  const std::string path = dir.CopyFixture("v24_dates.mp3", "dates.mp3");
  TID3v2 t;
  ASSERT_TRUE(t.ReadFromFile(path));
  // The 2.4 date reads as a plain year.
  EXPECT_EQ(t.Year, "2003");
  t.SetTitle("Saved as 2.3");
  ASSERT_TRUE(t.SaveToFile(path));
  TID3v2 back;
  ASSERT_TRUE(back.ReadFromFile(path));
  EXPECT_EQ(back.Year, "2003");
  EXPECT_EQ(back.Artist, "After the short frame");
  // No frame of the new tag has size 0: 2.3 readers stop there.
  const std::string bytes = test::ReadBytes(path);
  // The loop walks the new 2.3 tag from just past its 10-byte header. Each frame has a 10-byte
  // header with a 4-byte big-endian size at offsets 4 to 7. The walk stops at the first zero byte,
  // where padding starts, or at the end of the tag. A frame of size 5 moves pos on by 15.
  for (std::size_t pos = 10; pos + 10 <= static_cast<std::size_t>(back.Size) && bytes[pos] != '\0';) {
    const std::uint32_t size = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[pos + 4]) << 24 |
                                                          static_cast<unsigned char>(bytes[pos + 5]) << 16 |
                                                          static_cast<unsigned char>(bytes[pos + 6]) << 8 |
                                                          static_cast<unsigned char>(bytes[pos + 7]));
    // A size of 0 would stop a 2.3 reader at this frame; the frame id is printed on failure.
    EXPECT_GT(size, 0u) << bytes.substr(pos, 4);
    pos += 10 + size;
  }
  // The 2.4 date frame must be gone, replaced by 2.3 date frames.
  EXPECT_EQ(bytes.find("TDRC"), std::string::npos);
  if (!test::OracleAvailable()) return;
  const Dump d = test::Oracle("dump", path);
  EXPECT_EQ(test::OracleValue(d, "version"), "2.3");
  EXPECT_EQ(test::OracleValue(d, "TYER"), "2003");
  // The date that was in the one 2.4 frame is split across TYER, TDAT and TIME.
  EXPECT_EQ(test::OracleValue(d, "TDAT"), "0504");
  EXPECT_EQ(test::OracleValue(d, "TIME"), "0607");
  // The artist after the short frame is still reachable by a 2.3 reader.
  EXPECT_EQ(test::OracleValue(d, "TPE1"), "After the short frame");
  EXPECT_EQ(test::OracleValue(d, "TALB"), "Album");
}

TEST(ID3v2Write, Version24EncodingsAndCompressionInEveryLayout) {
  test::ScratchDir dir;
  const std::string path = dir.CopyFixture("v24_encodings.mp3", "enc.mp3");
  TID3v2 t;
  ASSERT_TRUE(t.ReadFromFile(path));
  t.SetTitle("Saved");
  ASSERT_TRUE(t.SaveToFile(path));
  // Every text is encoding 0 or 1 now, and the compressed frame keeps its
  // bytes under version 2.3's compression flag and decompressed size.
  const std::string bytes = test::ReadBytes(path);
  for (const char* id : {"APIC", "WXXX", "GEOB"}) {
    // Each of these frames is found by its id. The byte 10 past the id is the first byte after the
    // frame header, its text encoding.
    const std::size_t at = bytes.find(id);
    ASSERT_NE(at, std::string::npos) << id;
    EXPECT_EQ(bytes[at + 10], '\x01') << id;
  }
  const std::size_t tcom = bytes.find("TCOM");
  ASSERT_NE(tcom, std::string::npos);
  // In a 2.3 frame header the byte 9 past the id is the second flag byte; 0x80 there is the
  // compression flag the comment above refers to.
  EXPECT_EQ(bytes[tcom + 9], '\x80');
  TID3v2 back;
  ASSERT_TRUE(back.ReadFromFile(path, true));
  EXPECT_EQ(back.Artist, "After");
  EXPECT_EQ(back.Link, "http://example.com/");
  // The picture is checked only by its first two bytes, enough to show the data was not re-encoded
  // or cut.
  EXPECT_EQ(back.Picture.substr(0, 2), "\xFF\xD8");
  if (!test::OracleAvailable()) return;
  const Dump before = test::Oracle("dump", test::Fixture("v24_encodings.mp3"));
  const Dump after = test::Oracle("dump", path);
  EXPECT_EQ(test::OracleValue(after, "version"), "2.3");
  EXPECT_EQ(test::OracleValue(after, "TIT2"), "Saved");
  // Only the title may differ in mutagen's view of the tag.
  EXPECT_EQ(Without(after, {"TIT2"}), Without(before, {"TIT2"}));
}

TEST(ID3v2Write, EncryptedAndCompressedVersion24FramesKeepTheirBytes) {
  // Flags: grouping (0x40), encryption (0x04), data length (0x01); then
  // compression without the data length version 2.3 needs.
  const std::string secret = std::string("\x07\x81", 2) + test::SyncSafe(5) + "crypt";
  const std::string encrypted = std::string("PRIV") + test::SyncSafe(static_cast<std::uint32_t>(secret.size())) +
                                std::string("\0\x45", 2) + secret;
  MemoryFileSystem mem;
  mem.Put("f", test::Tag(4, encrypted + test::Frame24("TIT2", test::Latin1Text("T")), 32) + "audio");
  TID3v2 t(mem);
  ASSERT_TRUE(t.ReadFromFile("f"));
  t.SetTitle("U");
  ASSERT_TRUE(t.SaveToFile("f"));
  // Version 2.3: encryption then grouping flag (0x40 | 0x20), the method
  // byte before the group byte.
  EXPECT_NE(mem.Get("f")->find(std::string("PRIV\0\0\0\x07\0\x60\x81\x07" "crypt", 17)), std::string::npos);

  // Flag 0x08 is compression with no data length, so no 2.3 decompressed size can be given for it.
  const std::string noLength = test::Frame24("TPE1", "zlib bytes", '\x08');
  mem.Put("g", test::Tag(4, noLength, 32) + "audio");
  const std::string old = *mem.Get("g");
  TID3v2 g(mem);
  ASSERT_TRUE(g.ReadFromFile("g"));
  g.SetTitle("U");
  // The save is refused, the status names the reason, and the file keeps its old bytes.
  EXPECT_FALSE(g.SaveToFile("g"));
  EXPECT_EQ(g.LastStatus(), TagStatus::Unsupported);
  EXPECT_EQ(*mem.Get("g"), old);
}

TEST(ID3v2Write, Version24WithPlainFrameSizesKeepsEveryFrame) {
  test::ScratchDir dir;
  const std::string path = dir.CopyFixture("v24_plain_sizes.mp3", "plain.mp3");
  const std::string audio = AudioOf(path);
  TID3v2 t;
  // A read with pictures so the picture can be compared after the save.
  ASSERT_TRUE(t.ReadFromFile(path, true));
  const std::string picture = t.Picture;
  t.SetTitle("Edited");
  ASSERT_TRUE(t.SaveToFile(path));
  EXPECT_EQ(AudioOf(path), audio);
  TID3v2 back;
  ASSERT_TRUE(back.ReadFromFile(path, true));
  EXPECT_EQ(back.Title, "Edited");
  EXPECT_EQ(back.Picture, picture);
  EXPECT_EQ(back.Artist, "Plain artist");
  EXPECT_EQ(back.Album, "Plain album");
  EXPECT_EQ(back.TrackString, "5/9");
  EXPECT_EQ(back.Year, "2011");
  EXPECT_EQ(back.Genre, "Jazz");
  // A 295-byte comment must survive the save whole.
  EXPECT_EQ(back.Comment, std::string(295, 'c'));
  if (!test::OracleAvailable()) return;
  const Dump before = test::Oracle("dump", test::Fixture("v24_plain_sizes.mp3"));
  const Dump after = test::Oracle("dump", path);
  EXPECT_EQ(test::OracleValue(after, "APIC:3"), test::OracleValue(before, "APIC:3"));
  EXPECT_EQ(test::OracleValue(after, "TYER"), "2011");
  // Across the save the 2.4 TDRC entry turns into TYER, so each side drops its own date key before
  // comparing.
  EXPECT_EQ(Without(after, {"TIT2", "TYER"}), Without(before, {"TIT2", "TDRC"}));
}

TEST(ID3v2Write, AWalkThatStopsShortOfTheTagIsRefused) {
  // Bytes that are not a frame, and a frame running past the tag: what
  // follows them cannot be carried over, so nothing is written.
  const std::string title = test::Frame23("TIT2", test::Latin1Text("T"));
  const std::string artist = test::Frame23("TPE1", test::Latin1Text("A"));
  // Two tags that cannot be walked to the end: bytes starting with 0x01 are not padding, and the
  // TALB frame claims 400 bytes inside a tag padded by only 64.
  for (const std::string& frames : {title + "\x01garbage!" + artist, title + test::Frame23("TALB", "x", 400) + artist}) {
    MemoryFileSystem mem;
    mem.Put("f", test::Tag(3, frames, 64) + "audio");
    const std::string old = *mem.Get("f");
    TID3v2 t(mem);
    // The read still succeeds and gives the title that comes before the bad spot.
    ASSERT_TRUE(t.ReadFromFile("f"));
    EXPECT_EQ(t.Title, "T");
    t.SetTitle("New");
    // The save fails with Malformed, and the bytes stay exactly as they were.
    EXPECT_FALSE(t.SaveToFile("f"));
    EXPECT_EQ(t.LastStatus(), TagStatus::Malformed);
    EXPECT_EQ(*mem.Get("f"), old);
  }
  // A tag running past the end of the file stays refused too.
  const std::string cut = test::ReadBytes(test::Fixture("v23_past_end.mp3"));
  MemoryFileSystem mem;
  mem.Put("f", cut);
  TID3v2 t(mem);
  // The read succeeds even though the tag runs past the end of the file, yet the save must leave
  // every byte in place.
  ASSERT_TRUE(t.ReadFromFile("f"));
  t.SetTitle("New");
  EXPECT_FALSE(t.SaveToFile("f"));
  EXPECT_EQ(*mem.Get("f"), cut);
}

TEST(ID3v2Write, AnInvalidUtf8TextIsWrittenBackAsItWasRead) {
  // A version 2.3 frame keeps its bytes when another field changes; a
  // version 2.4 one is carried into version 2.3 with the text as read,
  // whether or not anything changed.
  test::ScratchDir dir;
  const std::string v23 = dir.CopyFixture("v23_bad_utf8.mp3", "v23.mp3");
  // A UTF-8 TIT2 frame (encoding byte 3) whose text is not valid UTF-8.
  const std::string frame = test::Frame23("TIT2", "\x03\xFFran d\xC3\xAD" "a");
  ASSERT_NE(test::ReadBytes(v23).find(frame), std::string::npos);
  TID3v2 t;
  ASSERT_TRUE(t.ReadFromFile(v23));
  t.SetArtist("Otro");
  ASSERT_TRUE(t.SaveToFile(v23));
  // The artist changed but the title did not, so the title frame must appear byte for byte.
  EXPECT_NE(test::ReadBytes(v23).find(frame), std::string::npos) << "the frame as stored";
  for (const bool edit : {false, true}) {
    SCOPED_TRACE(edit ? "another field edited" : "nothing edited");
    const std::string v24 = dir.CopyFixture("m_bad_utf8.mp3", edit ? "edited.mp3" : "same.mp3");
    // The same object reads each copy in turn, so its fields come only from the latest read.
    ASSERT_TRUE(t.ReadFromFile(v24));
    if (edit) t.SetArtist("Otro");
    ASSERT_TRUE(t.SaveToFile(v24));
    // Reading and saving twice more shows the text read stays the same after repeated saves.
    for (int i = 0; i < 2; ++i) {
      TID3v2 back;
      ASSERT_TRUE(back.ReadFromFile(v24));
      EXPECT_EQ(back.VersionID, 3);
      EXPECT_EQ(back.Title, "ÿran día");
      EXPECT_EQ(back.Album, "Álbum");
      ASSERT_TRUE(back.SaveToFile(v24)) << "saved again, it stays";
    }
    if (!test::OracleAvailable()) continue;
    const Dump d = test::Oracle("dump", v24);
    EXPECT_EQ(test::OracleValue(d, "TIT2"), "ÿran día");
    // The artist changes only in the pass that edited it.
    EXPECT_EQ(test::OracleValue(d, "TPE1"), edit ? "Otro" : "Artista");
    EXPECT_EQ(test::OracleValue(d, "TALB"), "Álbum");
  }
  // Bytes of a double-byte code page, several values in one frame: the
  // text carried into version 2.3 is the text read.
  test::AnsiCodePage twoBytes(test::TwoBytesCodec());
  const std::string dbcs = dir.Path("dbcs.mp3");
  // Two 2.4 frames with encoding byte 3: a title with two values split by a zero byte, and an
  // album with mixed bytes. Both go through the double-byte code page.
  test::WriteBytes(dbcs, test::Tag(4, test::Frame24("TIT2", std::string("\x03\x83\x5C and \x81\x41\0\x81\x81", 13)) +
                                           test::Frame24("TALB", "\x03" "caf\xC3\xA9 \x81\x42")) +
                             Audio());
  ASSERT_TRUE(t.ReadFromFile(dbcs));
  // Only the first of the title's two values appears in Title.
  EXPECT_EQ(t.Title, "亜 and 丁");
  ASSERT_TRUE(t.SaveToFile(dbcs));
  TID3v2 back;
  ASSERT_TRUE(back.ReadFromFile(dbcs));
  EXPECT_EQ(back.VersionID, 3);
  EXPECT_EQ(back.Title, "亜 and 丁");
  EXPECT_EQ(back.Album, "café 丂");
  if (!test::OracleAvailable()) return;
  const Dump d = test::Oracle("dump", dbcs);
  EXPECT_EQ(test::OracleValue(d, "TALB"), "café 丂");
  // mutagen shows both title values, joined by "/".
  EXPECT_EQ(test::OracleValue(d, "TIT2"), "亜 and 丁/乁");
}

TEST(ID3v2Write, StaleBytesInThePaddingAreNoFrames) {
  // After the last frame, a zero byte where a frame would start begins the
  // padding for the reader and the writer alike, whatever follows it; the
  // file keeps its audio and mutagen reads what was saved. Before any frame
  // such bytes are no padding: the tag stays unreadable and unwritten.
  test::ScratchDir dir;
  for (const char* fixture : {"m_stale_padding_v23.mp3", "m_stale_padding_v24.mp3"}) {
    SCOPED_TRACE(fixture);
    const std::string path = dir.CopyFixture(fixture, fixture);
    const std::string audio = AudioOf(path);
    // With no oracle the map stays empty and the dump comparison is skipped.
    const Dump before = test::OracleAvailable() ? test::Oracle("dump", path) : Dump{};
    TID3v2 t;
    ASSERT_TRUE(t.ReadFromFile(path, true));
    EXPECT_EQ(t.LastStatus(), TagStatus::Ok);
    EXPECT_EQ(t.Title, "Stale title");
    // A save with nothing edited must succeed before the album is changed.
    ASSERT_TRUE(t.SaveToFile(path)) << "nothing edited";
    t.SetAlbum("Fresh album");
    ASSERT_TRUE(t.SaveToFile(path));
    EXPECT_EQ(AudioOf(path), audio);
    TID3v2 back;
    ASSERT_TRUE(back.ReadFromFile(path, true));
    EXPECT_EQ(back.Title, "Stale title");
    EXPECT_EQ(back.Artist, "Stale artist");
    EXPECT_EQ(back.Album, "Fresh album");
    EXPECT_FALSE(back.Picture.empty());
    // The stale bytes after the padding's first zero are not carried into the new tag.
    EXPECT_EQ(test::ReadBytes(path).find("junk"), std::string::npos);
    if (!test::OracleAvailable()) continue;
    const Dump after = test::Oracle("dump", path);
    EXPECT_EQ(test::OracleValue(after, "TALB"), "Fresh album");
    // Only the album may differ from the fixture's dump.
    EXPECT_EQ(Without(after, {"TALB"}), Without(before, {}));
  }
  // A tag that begins with zero bytes followed by "junk": here the stale bytes come before any
  // frame.
  const std::string stale = std::string("\0\0\0junk\x01\x02", 10) + std::string(40, '\0');
  MemoryFileSystem mem;
  mem.Put("f", test::Tag(3, stale) + "audio");
  TID3v2 t(mem);
  // With no frame before them, the read fails as Malformed.
  EXPECT_FALSE(t.ReadFromFile("f"));
  EXPECT_EQ(t.LastStatus(), TagStatus::Malformed);
  t.SetTitle("New");
  EXPECT_FALSE(t.SaveToFile("f"));
  // The save after a failed read leaves the file exactly as it was.
  EXPECT_EQ(*mem.Get("f"), test::Tag(3, stale) + "audio");
}

TEST(ID3v2Write, UnsynchronisedTagIsRewrittenPlain) {
  test::ScratchDir dir;
  const std::string path = dir.CopyFixture("v23_unsync.mp3", "u.mp3");
  TID3v2 t;
  // The unsynchronised tag is read with pictures so the picture bytes can be compared.
  ASSERT_TRUE(t.ReadFromFile(path, true));
  const std::string picture = t.Picture;
  t.SetAlbum("Album");
  ASSERT_TRUE(t.SaveToFile(path));
  TID3v2 back;
  ASSERT_TRUE(back.ReadFromFile(path, true));
  // The title must read the same from the plain tag as it did from the unsynchronised one.
  EXPECT_EQ(back.Title, "ÿ unsync ÿ");
  EXPECT_EQ(back.Picture, picture);
  if (!test::OracleAvailable()) return;
  EXPECT_EQ(test::OracleValue(test::Oracle("dump", path), "TIT2"), "ÿ unsync ÿ");
}

TEST(ID3v2Write, InPlaceUpTo4096BytesElseRebuiltTo4096) {
  test::ScratchDir dir;
  const std::string small = dir.CopyFixture("v23_4096.mp3", "small.mp3");
  // The size of the whole file, not just the tag: an in-place save must not change it.
  const std::size_t size = test::ReadBytes(small).size();
  const std::string audio = AudioOf(small);
  TID3v2 t;
  ASSERT_TRUE(t.ReadFromFile(small));
  t.SetTitle("In place");
  ASSERT_TRUE(t.SaveToFile(small));
  EXPECT_EQ(test::ReadBytes(small).size(), size);
  EXPECT_EQ(AudioOf(small), audio);

  const std::string big = dir.CopyFixture("v23_5000.mp3", "big.mp3");
  ASSERT_TRUE(t.ReadFromFile(big));
  t.SetTitle("Rebuilt");
  ASSERT_TRUE(t.SaveToFile(big));
  // The 5000-byte tag does not fit 4096, so it is rebuilt and padded back down to 4096 bytes.
  EXPECT_EQ(t.Size, 4096);
  EXPECT_EQ(AudioOf(big), audio);
  if (test::OracleAvailable()) {
    // The rebuilt tag holds the PRIV frame once.
    EXPECT_EQ(test::Oracle("dump", big).count("PRIV"), 1u);
  }

  MemoryFileSystem mem;
  // The padding makes the whole tag exactly tagSize bytes: 10 for the header, the frame, and the
  // rest as padding. 4096 fits and is rewritten in place; 4097 is rebuilt. Both end up at 4096.
  for (const std::size_t tagSize : {4096u, 4097u}) {
    const std::string frames = test::Frame23("TIT2", test::Latin1Text("x"));
    mem.Put("f", test::Tag(3, frames, tagSize - 10 - frames.size()) + audio);
    TID3v2 m(mem);
    ASSERT_TRUE(m.ReadFromFile("f"));
    m.SetTitle("y");
    ASSERT_TRUE(m.SaveToFile("f"));
    EXPECT_EQ(m.Size, 4096) << tagSize;
    EXPECT_EQ(mem.Get("f")->substr(4096), audio);
  }
}

TEST(ID3v2Write, FooterFlagOnVersion23DoesNotEatAudio) {
  test::ScratchDir dir;
  const std::string path = dir.CopyFixture("v23_footer_flag.mp3", "f.mp3");
  TID3v2 t;
  ASSERT_TRUE(t.ReadFromFile(path));
  t.SetTitle("Saved");
  ASSERT_TRUE(t.SaveToFile(path));
  // The footer flag on a 2.3 tag must not lead the save to count audio bytes as part of the tag.
  EXPECT_EQ(AudioOf(path), Audio());
}

TEST(ID3v2Write, UntrustworthyHeadersAreRefused) {
  for (const char* name : {"unknown_version", "syncsafe_high_bits", "size_past_file", "v22_compressed",
                           "ext_header_huge", "9_bytes"}) {
    SCOPED_TRACE(name);
    // Only the first file of each malformed input set is used.
    const std::string old = test::ReadBytes(test::MalformedInputs(std::string("id3v2_") + name).at(0));
    MemoryFileSystem mem;
    mem.Put("f", old);
    TID3v2 t(mem);
    // The read's result is ignored; several of these inputs fail to read.
    t.ReadFromFile("f");
    t.SetTitle("x");
    const bool saved = t.SaveToFile("f");
    if (std::string(name) == "9_bytes") {
      EXPECT_TRUE(saved);  // not a tag: the bytes are kept as audio
      // The 9-byte file is not a tag, so the save puts a new 4096-byte tag in front and keeps all
      // nine bytes after it.
      EXPECT_EQ(mem.Get("f")->substr(4096), old);
    } else {
      EXPECT_FALSE(saved);
      EXPECT_EQ(*mem.Get("f"), old);
    }
    // However the save ends, no extra file is left beside the original.
    EXPECT_EQ(mem.FileCount(), 1u);
  }
}

TEST(ID3v2Write, MalformedTagsSaveSafely) {
  for (const std::string& path : test::MalformedInputs("id3v2_")) {
    SCOPED_TRACE(path);
    const std::string old = test::ReadBytes(path);
    MemoryFileSystem mem;
    mem.Put("f", old);
    TID3v2 t(mem);
    t.ReadFromFile("f");
    t.SetArtist("New artist");
    // A refused save must leave the old bytes. An accepted one must read back with the new artist.
    if (!t.SaveToFile("f")) {
      EXPECT_EQ(*mem.Get("f"), old);
      continue;
    }
    TID3v2 back(mem);
    ASSERT_TRUE(back.ReadFromFile("f"));
    EXPECT_EQ(back.Artist, "New artist");
  }
}

TEST(ID3v2Write, ExistingTildeFileIsLeftAlone) {
  test::ScratchDir dir;
  const std::string path = dir.CopyFixture("untagged.mp3", "song.mp3");
  // A file with the same name plus "~" already exists, and its contents belong to no save.
  test::WriteBytes(path + "~", "someone else's");
  TID3v2 t;
  // No read comes first, so the title is saved into a file that has no tag yet.
  t.SetTitle("x");
  ASSERT_TRUE(t.SaveToFile(path));
  EXPECT_EQ(test::ReadBytes(path + "~"), "someone else's");
  // Only song.mp3 and the "~" file remain: the save leaves no file of its own behind.
  EXPECT_EQ(dir.Files().size(), 2u);
}

TEST(ID3v2Write, UnchangedSaveKeepsTheFrames) {
  for (const char* fixture : {"eyed3_utf16-be.mp3", "eyed3_utf16.mp3", "v23_id3v2.mp3", "lame_cover.mp3"}) {
    SCOPED_TRACE(fixture);
    MemoryFileSystem mem;
    mem.Put("f", test::ReadBytes(test::Fixture(fixture)));
    TID3v2 t(mem);
    // The read includes pictures so the picture survives a save with nothing changed.
    ASSERT_TRUE(t.ReadFromFile("f", true));
    ASSERT_TRUE(t.SaveToFile("f"));
    TID3v2 back(mem);
    ASSERT_TRUE(back.ReadFromFile("f", true));
    EXPECT_EQ(back.Title, t.Title);
    EXPECT_EQ(back.Artist, t.Artist);
    EXPECT_EQ(back.TrackString, t.TrackString);
    EXPECT_EQ(back.Comment, t.Comment);
    EXPECT_EQ(back.Genre, t.Genre);
    EXPECT_EQ(back.Picture, t.Picture);
  }
}

TEST(ID3v2Safety, SaveSurvivesAFailureAtEveryStep) {
  for (const char* fixture : {"base.mp3", "v23_4096.mp3", "m_preserve.mp3", "v22.mp3", "m_v24.mp3"}) {
    SCOPED_TRACE(fixture);
    const std::string old = test::ReadBytes(test::Fixture(fixture));
    // failFromHere is called before the read, so a failure can strike during any step of the read
    // or the save. The lambda reports whether the read and the save both succeeded.
    test::ExpectOldOrNewAfterEachFailure("f.mp3", old, [](FileSystem& fs, const std::function<void()>& failFromHere) {
      failFromHere();
      TID3v2 t(fs);
      if (!t.ReadFromFile("f.mp3")) return false;
      t.SetTitle("Новое");
      return t.SaveToFile("f.mp3");
    });
  }
}

#ifdef _WIN32
TEST(ID3v2Safety, FileOpenElsewhereIsLeftIntact) {
  test::ScratchDir dir;
  const std::string path = dir.CopyFixture("m_preserve.mp3", "playing.mp3");
  const std::string old = test::ReadBytes(path);
  // The handle opened with DenyWrite stays open until the reset below, so the save meets a file
  // that is still in use.
  auto player = NativeFileSystem().OpenRead(path, ReadSharing::DenyWrite);
  TID3v2 t;
  ASSERT_TRUE(t.ReadFromFile(path));
  t.SetTitle(std::string(5000, 'x'));  // forces a rebuild
  // The rebuild cannot replace the open file, so the save reports failure.
  EXPECT_FALSE(t.SaveToFile(path));
  player.reset();
  // The handle is closed first, so the file can be read to check its bytes.
  EXPECT_EQ(test::ReadBytes(path), old);
  // The failed save leaves no file beside the original.
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"playing.mp3"});
}

TEST(ID3v2Safety, ReadOnlyFileIsSavedAndStaysReadOnly) {
  test::ScratchDir dir;
  const std::string path = dir.CopyFixture("m_preserve.mp3", "ro.mp3");
  // The copy is marked read-only before the save.
  ASSERT_TRUE(NativeFileSystem().SetAttributes(path, kAttributeReadOnly));
  TID3v2 t;
  ASSERT_TRUE(t.ReadFromFile(path));
  t.SetTitle(std::string(5000, 'x'));
  // The 5000-byte title needs a rebuild, and the save succeeds despite the read-only attribute.
  EXPECT_TRUE(t.SaveToFile(path));
  std::uint32_t attributes = 0;
  ASSERT_TRUE(NativeFileSystem().GetAttributes(path, attributes));
  // After the save the file is read-only again.
  EXPECT_TRUE(attributes & kAttributeReadOnly);
}
#endif

}  // namespace
}  // namespace sv::tags
