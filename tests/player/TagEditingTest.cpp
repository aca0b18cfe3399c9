// The tag editor's file work on files made by lame, id3v2, oggenc and
// mutagen: which files it takes, what its columns show, and what saving and
// the two copies leave in each file, read back with mutagen where it runs
// and with our readers everywhere.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "player/TagEditing.h"
#include "tags/APETag.h"
#include "tags/FaultyFileSystem.h"
#include "tags/ID3v1.h"
#include "tags/ID3v2.h"
#include "tags/MemoryFileSystem.h"
#include "tags/OggVorbis.h"
#include "tags/Unit_SongTagInfos.h"
#include "tests/tags/FormatTestSupport.h"
#include "tests/tags/Id3v2TestTags.h"

namespace player {
namespace {

namespace t = sv::tags::test;
namespace ft = sv::tags::testing;

// Each path is checked against all five extension lists. The expectations show that matching
// ignores case (a.MP2 and a.Wv match) and looks only at the file name's last dot-extension.
// "C:\m.mp3\a" has .mp3 only on a directory, "C:\m\mp3" has no dot, and ".mp" does not match as a
// prefix of ".mp3", so these three are in no list.
TEST(TagEditing, ExtensionListsAndTrackTexts) {
  struct Case {
    const char* path;
    // The list memberships expected for the path, in the order the five InTagList calls below
    // check them.
    bool taggable, id3v1, mpeg, ogg, ape;
  };
  const Case cases[] = {
      {"C:\\m\\a.mp3", true, true, true, false, false},  {"C:\\m\\a.MP2", true, true, true, false, false},
      {"C:\\m\\a.mpc", true, true, false, false, true},  {"C:\\m\\a.ogg", true, false, false, true, false},
      {"C:\\m\\a.Wv", true, false, false, false, true},   {"C:\\m\\a.mac", true, false, false, false, true},
      {"C:\\m\\a.mp", false, false, false, false, false}, {"C:\\m\\a.wav", false, false, false, false, false},
      {"C:\\m.mp3\\a", false, false, false, false, false}, {"C:\\m\\mp3", false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(InTagList(kTaggableExtensions, c.path), c.taggable);
    EXPECT_EQ(InTagList(kId3v1Extensions, c.path), c.id3v1);
    EXPECT_EQ(InTagList(kMpegExtensions, c.path), c.mpeg);
    EXPECT_EQ(InTagList(kOggExtensions, c.path), c.ogg);
    EXPECT_EQ(InTagList(kApeExtensions, c.path), c.ape);
  }
  // A track text and whether ParseTrackText with a limit of 0xFFFF takes it. If it does, the
  // number it gives is listed too.
  struct Track {
    const char* text;
    bool number;
    std::uint32_t value;
  };
  // Spaces around the digits are trimmed (" 3 " gives 3), leading zeros are accepted ("07" gives
  // 7) and zero is a track. Empty text, letters, a sign, a "/total" part and a value over the
  // limit (70000 > 65535) are all refused.
  const Track tracks[] = {{"07", true, 7}, {" 3 ", true, 3}, {"0", true, 0},   {"", false, 0},
                          {"a1", false, 0}, {"-1", false, 0}, {"1/2", false, 0}, {"70000", false, 0}};
  for (const Track& track : tracks) {
    // The value starts at 99, so a parse that reports success but never stores its result would
    // fail the check, even for "0".
    std::uint32_t value = 99;
    EXPECT_EQ(ParseTrackText(track.text, 0xFFFF, value), track.number) << track.text;
    if (track.number) {
      EXPECT_EQ(value, track.value) << track.text;
    }
  }
}

// Each test works in its own scratch directory (dir_), filled with copies of fixtures, so the
// fixture files themselves are never changed.
class TagEditingFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP in SetUp also skips the test body, so no test here runs without the built
    // fixtures.
    if (!ft::FixturesAvailable()) GTEST_SKIP() << "the format fixtures were not built";
  }
  // Three MP3 files with the same ID3v2 tag (pictures, frames no field
  // models) and ID3v1 records that share the album but not the artist.
  std::vector<std::string> ThreeMp3s() {
    // song1.mp3 to song3.mp3 are byte copies of one fixture, so before the records are written
    // their ID3v2 tags are identical.
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) {
      const std::string path = dir_.CopyFixture("m_preserve.mp3", "song" + std::to_string(i + 1) + ".mp3");
      sv::tags::TID3v1 v1;
      v1.SetArtist("Artist " + std::to_string(i + 1));
      v1.SetAlbum("Shared album");
      v1.SetTitle("Song " + std::to_string(i + 1));
      // Tracks 20, 21 and 22 differ from file to file and from the 1, 2, 3 that auto-numbering
      // writes later, so each outcome can be told apart.
      v1.SetTrack(static_cast<std::uint8_t>(20 + i));
      // Lyrics are stored beside the record, and the later checks expect each file to keep its own
      // after saves and copies.
      v1.Lyrics = "Words " + std::to_string(i + 1);
      // EXPECT rather than ASSERT, because an ASSERT cannot return from a function that returns a
      // value; a failed save is still reported and the path is still returned.
      EXPECT_TRUE(v1.SaveToFile(path));
      paths.push_back(path);
    }
    return paths;
  }
  // Format fixtures are written under the given name. The name's extension, not the content,
  // decides which lists the copy falls into: apev2.mp3 copied as a.mpc is handled as an APE file
  // with an ID3v1 record.
  std::string CopyFormat(const std::string& fixture, const std::string& name) {
    const std::string path = dir_.Path(name);
    ft::WriteBytes(path, ft::FixtureBytes(fixture));
    return path;
  }
  // A file of make_editor_fixtures.sh, copied in (under its own name).
  std::string CopyEditor(const std::string& fixture, const std::string& name = {}) {
    // With no name given, the copy keeps the fixture's file name.
    const std::string path = dir_.Path(name.empty() ? fixture : name);
    // SV_EDITOR_FIXTURES is the directory of the editor fixtures, joined to the name with "/".
    ft::WriteBytes(path, t::ReadBytes(std::string(SV_EDITOR_FIXTURES) + "/" + fixture));
    return path;
  }
  // Everything mutagen reads from a file's tags, as lines; empty where it
  // does not run.
  static std::string OracleView(const std::string& path) {
    // When either oracle is unavailable the view is empty, so a before/after comparison of two
    // views passes without checking anything.
    if (!ft::OraclesAvailable() || !t::OracleAvailable()) return {};
    std::string view;
    // The lines come from a multimap, so repeated keys such as two frames of one id each add a
    // line and are all compared.
    const auto add = [&](const std::multimap<std::string, std::string>& lines, const char* kind) {
      for (const auto& [key, value] : lines) view += std::string(kind) + " " + key + "=" + value + "\n";
    };
    // Same as add, but for the dump helper's key/value pairs.
    const auto addPairs = [&](const ft::Expectations& dump, const char* kind) {
      for (const auto& [key, value] : dump.Pairs()) view += std::string(kind) + " " + key + "=" + value + "\n";
    };
    // The tags read depend on the extension. MPEG files dump both their ID3v2 tag and their ID3v1
    // record, and Ogg files their comments. Everything else dumps its APE tag, plus the record
    // only for extensions in the ID3v1 list (.mpc yes, .wv no, per the first test).
    if (InTagList(kMpegExtensions, path)) {
      add(t::Oracle("dump", path), "id3v2");
      add(t::Oracle("dumpv1", path), "id3v1");
    } else if (InTagList(kOggExtensions, path)) {
      addPairs(ft::OracleDump("ogg", path), "ogg");
    } else {
      addPairs(ft::OracleDump("ape", path), "ape");
      if (InTagList(kId3v1Extensions, path)) add(t::Oracle("dumpv1", path), "id3v1");
    }
    return view;
  }
  t::ScratchDir dir_;
};

// The loader fills two columns: column 1 from ID3v1 records, column 2 from the ID3v2, Ogg or APE
// tag. Text holds the first file's value. A field stays ticked only while every later file has the
// same value.
TEST_F(TagEditingFiles, SelectionIsCollectedAndMergedIntoTheColumns) {
  std::vector<std::string> mp3s = ThreeMp3s();
  const std::string ogg = CopyFormat("tagged.ogg", "tagged.ogg");
  const std::string wav = dir_.Path("tone.wav");
  // A four-byte "RIFF" file is enough: CollectTagFiles refuses it by its .wav extension, whatever
  // it holds.
  ft::WriteBytes(wav, "RIFF");
  const std::string partial = dir_.Path("odd.mp");
  // MP3 bytes under an .mp name, to show that content does not rescue a file whose extension is in
  // no list.
  ft::WriteBytes(partial, t::ReadBytes(mp3s[0]));
  // The result keeps input order and drops files with an untaggable extension (tone.wav, odd.mp)
  // and files that do not exist (gone.mp3).
  EXPECT_EQ(CollectTagFiles({mp3s[0], wav, partial, dir_.Path("gone.mp3"), ogg}),
            (std::vector<std::string>{mp3s[0], ogg}));

  TagSelectionLoader loader;
  for (const std::string& path : mp3s) loader.Add(path);
  EXPECT_EQ(loader.Count(), 3);
  // The text still shows the first file's artist even though the field is unticked.
  EXPECT_EQ(loader.Column1.Text[FieldArtist], "Artist 1");
  EXPECT_FALSE(loader.Column1.Ticked[FieldArtist]) << "the artists differ";
  EXPECT_FALSE(loader.Column1.Ticked[FieldTitle]);
  EXPECT_FALSE(loader.Column1.Ticked[FieldTrack]);
  EXPECT_TRUE(loader.Column1.Ticked[FieldAlbum]);
  EXPECT_EQ(loader.Column1.Text[FieldAlbum], "Shared album");
  // The first record's track, 20, shown as plain digits.
  EXPECT_EQ(loader.Column1.Text[FieldTrack], "20");
  // Column 2: the shared ID3v2 tag, all alike.
  EXPECT_EQ(loader.Column2.Text[FieldTitle], "Keep Title");
  // The ID3v2 track shows as the two-digit "03". The oracle check in the next test shows the
  // stored value also carries a "/12" total that the column leaves out.
  EXPECT_EQ(loader.Column2.Text[FieldTrack], "03");
  EXPECT_EQ(loader.Column2.Text[FieldYear], "1987");
  for (bool ticked : loader.Column2.Ticked) EXPECT_TRUE(ticked);

  // An Ogg file after an MP3: its comments go into column 2 and untick
  // what differs; an ID3v1-less file leaves column 1 alone.
  TagSelectionLoader mixed;
  // An MP3 followed by an Ogg file: the Ogg comments are merged into column 2 against the MP3's
  // ID3v2 tag.
  mixed.Add(mp3s[0]);
  mixed.Add(ogg);
  EXPECT_FALSE(mixed.Column2.Ticked[FieldTitle]);
  // The Ogg file has no record, so it is not compared in column 1 and the artist stays ticked,
  // even though it is the only file with a record.
  EXPECT_TRUE(mixed.Column1.Ticked[FieldArtist]);
  // The first file counts as first even without a tag of that column.
  TagSelectionLoader oggFirst;
  // A file copied from cbr128.mp3, expected here to have no column-2 tag. It still sets column 2's
  // values, all empty, so the Ogg file's title and comment differ from them and untick.
  oggFirst.Add(CopyFormat("cbr128.mp3", "bare.mp3"));
  oggFirst.Add(ogg);
  EXPECT_EQ(oggFirst.Column2.Text[FieldTitle], "");
  EXPECT_FALSE(oggFirst.Column2.Ticked[FieldTitle]);
  EXPECT_FALSE(oggFirst.Column2.Ticked[FieldComment]);

  TagSelectionLoader single;
  single.Add(ogg);
  EXPECT_EQ(single.Column2.Text[FieldArtist], "The Artist");
  EXPECT_EQ(single.Column2.Text[FieldTrack], "03");
  EXPECT_EQ(single.Column2.Text[FieldYear], "2004");
  // TagInfoText joins its lines with "\r\n", so any line break at all shows that the Ogg stream
  // gave information.
  EXPECT_NE(TagInfoText(ogg, sv::tags::PlainTimeOfDay, '.').find("\r\n"), std::string::npos);
  EXPECT_NE(TagInfoText(mp3s[0], sv::tags::PlainTimeOfDay, '.').find("MPEG 2.0 Layer 3\r\n"), std::string::npos);
  // x.mpc was never created; for a file that cannot be read the text is just "...".
  EXPECT_EQ(TagInfoText(dir_.Path("x.mpc"), sv::tags::PlainTimeOfDay, '.'), "...");
}

TEST_F(TagEditingFiles, SaveWritesTickedFieldsAndAutoNumbersKeepingTheRest) {
  const std::vector<std::string> mp3s = ThreeMp3s();
  std::string picture;
  {
    sv::tags::TID3v2 before;
    // The picture is read before the save so that the save can be shown to leave it byte for byte
    // the same.
    ASSERT_TRUE(before.ReadFromFile(mp3s[1], true));
    picture = before.Picture;
    ASSERT_FALSE(picture.empty());
  }
  TagSelectionLoader loader;
  for (const std::string& path : mp3s) loader.Add(path);
  // Copies of the loaded columns, edited as a user would before saving.
  TagColumn c1 = loader.Column1, c2 = loader.Column2;
  c1.Ticked[FieldTrack] = true;
  // With AutoTrack, a ticked track is numbered from the index passed to Write plus one:
  // Write(path, 0) writes 1 and Write(path, 2) writes 3, replacing 20, 21 and 22 in the records.
  c1.AutoTrack = true;
  c1.Ticked[FieldGenre] = true;
  c1.Text[FieldGenre] = "jazz";  // by name, whatever its place in a sorted list
  // The album was ticked because all three records share it, so the new text goes into every
  // record.
  c1.Text[FieldAlbum] = "New album";
  // Column 2's track is ticked already (the shared tag is all alike), so AutoTrack numbers the
  // ID3v2 tracks too. The "/12" total is kept.
  c2.AutoTrack = true;
  // An unticked field's text is never written: every file keeps its ID3v2 comment.
  c2.Ticked[FieldComment] = false;
  c2.Text[FieldComment] = "not written";
  c2.Text[FieldArtist] = "Band";
  // One writer serves the whole batch. The index passed with each file is what auto-numbering
  // uses.
  TagFileWriter writer(TagWriteMode::Save, c1, c2);
  for (int i = 0; i < 3; ++i) {
    const TagFileWriter::Outcome outcome = writer.Write(mp3s[static_cast<std::size_t>(i)], i);
    EXPECT_TRUE(outcome.Written);
    // Steps is 2 for each of these MP3 saves; the .mpc saves later report 4 and a copy on an Ogg
    // file 0.
    EXPECT_EQ(outcome.Steps, 2);
  }
  for (int i = 0; i < 3; ++i) {
    const std::string& path = mp3s[static_cast<std::size_t>(i)];
    SCOPED_TRACE(path);
    sv::tags::TID3v1 v1;
    ASSERT_TRUE(v1.ReadFromFile(path));
    EXPECT_EQ(v1.GetArtist(), "Artist " + std::to_string(i + 1)) << "unticked: each file keeps its own";
    EXPECT_EQ(v1.GetTitle(), "Song " + std::to_string(i + 1));
    EXPECT_EQ(v1.Album, "New album");
    EXPECT_EQ(v1.Track, i + 1);
    // The genre was typed in lower case and is stored by matching its name, so it reads back with
    // the name's own capitals.
    EXPECT_EQ(v1.GetGenre(), "Jazz");
    // The lyrics block kept beside the record survives the record being rewritten.
    EXPECT_EQ(v1.Lyrics, "Words " + std::to_string(i + 1));
    sv::tags::TID3v2 v2;
    ASSERT_TRUE(v2.ReadFromFile(path, true));
    EXPECT_EQ(v2.Artist, "Band");
    EXPECT_EQ(v2.Track, i + 1);
    EXPECT_EQ(v2.Comment, "Vrai commentaire é");
    EXPECT_EQ(v2.Picture, picture);
    if (t::OracleAvailable()) {
      const auto dump = t::Oracle("dump", path);
      EXPECT_EQ(t::OracleValue(dump, "TRCK"), std::to_string(i + 1) + "/12") << "the total stays";
      EXPECT_EQ(t::OracleValue(dump, "TPE1"), "Band");
      EXPECT_EQ(t::OracleValue(dump, "TXXX:replaygain_track_gain"), "-6.5 dB");
      // Both pictures of the fixture are still there after the ID3v2 save.
      EXPECT_EQ(dump.count("APIC:3") + dump.count("APIC:4"), 2u) << "both pictures stay";
      const auto v1dump = t::Oracle("dumpv1", path);
      EXPECT_EQ(t::OracleValue(v1dump, "TCON"), "8") << "Jazz";
      EXPECT_EQ(t::OracleValue(v1dump, "TRCK"), std::to_string(i + 1));
    }
  }

  // An empty track text saves track 0; one that is no number leaves it.
  TagColumn none = loader.Column1, bad = loader.Column1;
  for (TagColumn* c : {&none, &bad}) c->Ticked.fill(false), c->Ticked[FieldTrack] = true;
  none.Text[FieldTrack] = "";
  bad.Text[FieldTrack] = "x1";
  // A column with nothing ticked, so these saves leave the ID3v2 tags alone.
  TagColumn off;
  off.Ticked.fill(false);
  EXPECT_TRUE(TagFileWriter(TagWriteMode::Save, none, off).Write(mp3s[0], 0).Written);
  EXPECT_TRUE(TagFileWriter(TagWriteMode::Save, bad, off).Write(mp3s[1], 1).Written);
  sv::tags::TID3v1 first, second;
  ASSERT_TRUE(first.ReadFromFile(mp3s[0]));
  ASSERT_TRUE(second.ReadFromFile(mp3s[1]));
  EXPECT_EQ(first.Track, 0);
  // "x1" does not parse, so the track stays as the first save left it: song2.mp3 had index 1, and
  // auto-numbering wrote 1 + 1 = 2.
  EXPECT_EQ(second.Track, 2);
}

TEST_F(TagEditingFiles, CopiesReplaceOnlyTheSevenFields) {
  const std::vector<std::string> mp3s = ThreeMp3s();
  const std::string ogg = CopyFormat("cover.ogg", "cover.ogg");
  const std::string oggBefore = t::ReadBytes(ogg);
  // The picture before the copy, to compare with after it.
  const std::string pictureBefore = [&] {
    sv::tags::TID3v2 v2;
    v2.ReadFromFile(mp3s[0], true);
    return v2.Picture;
  }();

  // A copy takes its values from the file's other tag, so it is given empty columns.
  TagFileWriter v1ToV2(TagWriteMode::Id3v1ToId3v2, {}, {});
  EXPECT_TRUE(v1ToV2.Write(mp3s[0], 0).Written);
  // On an Ogg file the ID3 copy changes nothing, yet it reports written with zero steps.
  const TagFileWriter::Outcome oggOutcome = v1ToV2.Write(ogg, 1);
  EXPECT_TRUE(oggOutcome.Written);
  EXPECT_EQ(oggOutcome.Steps, 0);
  EXPECT_EQ(t::ReadBytes(ogg), oggBefore) << "\"v1 -> v2\" leaves an Ogg file as it was";
  sv::tags::TID3v2 v2;
  ASSERT_TRUE(v2.ReadFromFile(mp3s[0], true));
  // The title, artist and track now come from song1's record ("Song 1", "Artist 1", 20), replacing
  // the shared tag's values.
  EXPECT_EQ(v2.Title, "Song 1");
  EXPECT_EQ(v2.Artist, "Artist 1");
  EXPECT_EQ(v2.Track, 20);
  EXPECT_EQ(v2.Picture, pictureBefore);
  if (t::OracleAvailable()) {
    const auto dump = t::Oracle("dump", mp3s[0]);
    EXPECT_EQ(dump.count("APIC:3") + dump.count("APIC:4"), 2u);
    // Frames outside the seven fields, the two-part disc number and the lyrics, are left in the
    // ID3v2 tag.
    EXPECT_EQ(t::OracleValue(dump, "TPOS"), "1/2") << "a frame no field models";
    EXPECT_EQ(t::OracleValue(dump, "USLT::eng"), "Слова\nlyrics");
  }

  // v2 -> v1: the genre by name without regard to case, a track past 255
  // as no track, the Lyrics3 block kept.
  sv::tags::TID3v2 edit;
  // The ID3v2 tag is edited directly to set up the copy's edge cases: a lower-case genre, a track
  // past one byte, and a title longer than a record's title field.
  ASSERT_TRUE(edit.ReadFromFile(mp3s[1], true));
  edit.SetGenre("rock");
  edit.SetTrack(300);
  edit.SetTitle("A title far longer than thirty characters");
  ASSERT_TRUE(edit.SaveToFile(mp3s[1]));
  TagFileWriter v2ToV1(TagWriteMode::Id3v2ToId3v1, {}, {});
  EXPECT_TRUE(v2ToV1.Write(mp3s[1], 1).Written);
  sv::tags::TID3v1 v1;
  ASSERT_TRUE(v1.ReadFromFile(mp3s[1]));
  EXPECT_EQ(v1.GetGenre(), "Rock");
  // 300 does not fit the record's one-byte track, so the record gets track 0.
  EXPECT_EQ(v1.Track, 0);
  // The full title reads back although it is longer than 30 characters. The oracle check below
  // finds it in the ETT field of the lyrics block.
  EXPECT_EQ(v1.GetTitle(), "A title far longer than thirty characters");
  EXPECT_EQ(v1.Year, "1987");
  EXPECT_EQ(v1.Lyrics, "Words 2");
  if (t::OracleAvailable()) {
    const auto lyrics = t::Oracle("lyrics3", mp3s[1]);
    EXPECT_EQ(t::OracleValue(lyrics, "LYR"), "Words 2");
    EXPECT_EQ(t::OracleValue(lyrics, "ETT"), "A title far longer than thirty characters");
  }
}

TEST_F(TagEditingFiles, OggAndApeFilesTakeColumnTwo) {
  const std::string ogg = CopyFormat("tagged.ogg", "a.ogg");
  // The same APE-tagged bytes are copied twice under .mpc names, so the two files have identical
  // APE tags and each also takes an ID3v1 record.
  const std::string mpc1 = CopyFormat("apev2.mp3", "a.mpc");
  const std::string mpc2 = CopyFormat("apev2.mp3", "b.mpc");
  TagSelectionLoader loader;
  for (const std::string& path : {mpc1, mpc2}) loader.Add(path);
  // Unlike ID3v2 and Ogg tracks, an APE track is shown as stored, total included.
  EXPECT_EQ(loader.Column2.Text[FieldTrack], "7/12") << "APE tracks as stored";
  TagColumn c1 = loader.Column1, c2 = loader.Column2;
  // Column 1 writes only the genre, into a record the files may not have yet.
  c1.Ticked.fill(false);
  c1.Ticked[FieldGenre] = true;
  c1.Text[FieldGenre] = "Blues";
  // Column 2's fields are ticked because both files are alike, so auto-numbering renumbers them
  // and the shared title is written.
  c2.AutoTrack = true;
  c2.Text[FieldTitle] = "Shared title";
  TagFileWriter writer(TagWriteMode::Save, c1, c2);
  for (int i = 0; i < 2; ++i) {
    const TagFileWriter::Outcome outcome = writer.Write(i == 0 ? mpc1 : mpc2, i);
    EXPECT_TRUE(outcome.Written);
    EXPECT_EQ(outcome.Steps, 4) << "its ID3v1 record and its APE tag";
  }
  for (int i = 0; i < 2; ++i) {
    const std::string& path = i == 0 ? mpc1 : mpc2;
    sv::tags::TAPETag ape;
    ASSERT_TRUE(ape.ReadFromFile(path));
    // The APE tracks are written with two digits: index 0 gives "01", index 1 gives "02".
    EXPECT_EQ(ape.GetField("Track"), i == 0 ? "01" : "02");
    EXPECT_EQ(ape.GetField("Title"), "Shared title");
    sv::tags::TID3v1 v1;
    ASSERT_TRUE(v1.ReadFromFile(path));
    EXPECT_EQ(v1.GetGenre(), "Blues");
    if (ft::OraclesAvailable()) {
      const ft::Expectations dump = ft::OracleDump("ape", path);
      EXPECT_EQ(dump["Track"], i == 0 ? "01" : "02");
      // An APE binary item is not one of the fields and is kept as it was.
      EXPECT_EQ(dump["Cover Art (Front)"], "<binary 2058>") << "the binary item stays";
      // The multi-valued artists item is left as stored.
      EXPECT_EQ(dump["Artists"], "One|Two");
    }
  }

  // A column that writes only the track, auto-numbered, and the album. Column 1 is left default,
  // and an Ogg file has no record for it anyway.
  TagColumn oggColumn;
  oggColumn.Ticked.fill(false);
  oggColumn.Ticked[FieldTrack] = true;
  oggColumn.AutoTrack = true;
  oggColumn.Ticked[FieldAlbum] = true;
  oggColumn.Text[FieldAlbum] = "Other album";
  // Index 4 gives track 4 + 1 = 5.
  EXPECT_TRUE(TagFileWriter(TagWriteMode::Save, {}, oggColumn).Write(ogg, 4).Written);
  sv::tags::TOggVorbis back;
  ASSERT_TRUE(back.ReadFromFile(ogg));
  EXPECT_EQ(back.Track, 5);
  EXPECT_EQ(back.Album, "Other album");
  // The unticked title, and below the genre, keep the file's own values.
  EXPECT_EQ(back.Title, "The Title");
  if (ft::OraclesAvailable()) {
    const ft::Expectations dump = ft::OracleDump("ogg", ogg);
    EXPECT_EQ(dump["tracknumber"], "5");
    EXPECT_EQ(dump["album"], "Other album");
    EXPECT_EQ(dump["genre"], "Rock");
  }

  // A repeated field shows its first value, in an Ogg file (two ARTIST
  // items) as in an ID3v2.4 frame of several values: the two files agree.
  sv::tags::MemoryFileSystem mem;
  mem.Put("multi.ogg", ft::FixtureBytes("multi.ogg"));
  // The frame's text holds two values separated by a NUL byte. The explicit length of 13 (1 + 5 +
  // 1 + 6) is needed because building the string from the literal alone would stop at that NUL.
  mem.Put("multi.mp3", t::Tag(4, t::Frame24("TPE1", std::string("\x03" "First\0Second", 13))));
  for (const char* first : {"multi.ogg", "multi.mp3"}) {
    SCOPED_TRACE(first);
    // This loader reads through the in-memory file system that holds both files.
    TagSelectionLoader repeated(mem);
    repeated.Add(first);
    // Each file is loaded first in turn. Both orders must agree on the first value and keep the
    // field ticked.
    repeated.Add(first == std::string("multi.ogg") ? "multi.mp3" : "multi.ogg");
    EXPECT_EQ(repeated.Column2.Text[FieldArtist], "First");
    EXPECT_TRUE(repeated.Column2.Ticked[FieldArtist]);
  }
}

TEST_F(TagEditingFiles, AnApeSaveAddsNoEmptyItemsAndReportsASizeItCannotTrust) {
  // Saved without an edit, a tag keeps its items and gains no empty ones
  // and no track "0". A footer whose size its items do not fill is not cut
  // at: the file is reported as not written and left as it was.
  const std::string tagged = CopyFormat("ape_header_tag.mpc", "a.wv");
  // The fixture's footer declares a size of 200 and an item count of 0.
  const std::string untrusted = CopyFormat("ape_claims200_count0.mp3", "b.wv");
  const std::string taggedBefore = ft::ReadBytes(tagged);
  const std::string untrustedBefore = ft::ReadBytes(untrusted);
  TagSelectionLoader loader;
  loader.Add(tagged);
  // The columns come from loading the file, unedited, so this is a save without edits.
  TagFileWriter writer(TagWriteMode::Save, loader.Column1, loader.Column2);
  EXPECT_TRUE(writer.Write(tagged, 0).Written);
  // An unedited save must give back the very same bytes, not just the same items.
  EXPECT_EQ(ft::ReadBytes(tagged), taggedBefore);
  if (ft::OraclesAvailable()) {
    EXPECT_EQ(ft::OracleDump("ape", tagged).Pairs(), ft::Expectations::ForFixture("ape_header_tag.mpc").Pairs());
  }
  // The same writer refuses the untrusted tag, and the file's bytes are unchanged.
  EXPECT_FALSE(writer.Write(untrusted, 1).Written);
  EXPECT_EQ(ft::ReadBytes(untrusted), untrustedBefore);
  // Items that fill the size exactly are trusted, whatever the footer's
  // count or the header's size.
  for (const char* name : {"ape_count_plus1.mp3", "ape_header_size_off.mp3"})
    EXPECT_TRUE(writer.Write(CopyFormat(name, std::string(name) + ".wv"), 2).Written) << name;
}

// Each pair: a file with the second column's tag and one of the same kind
// of column without it, or with comments the stream check once hid. In
// either order no field may stay ticked, and a save without edits leaves
// the second file's tags as they were.
TEST_F(TagEditingFiles, AFileWithoutTheColumnsTagNeverTakesAnotherFilesValues) {
  struct Pair {
    const char* tagged;
    const char* other;
  };
  // Each pair holds a file with the column-2 tag and one lacking it, copied under their own names.
  // In the last pair the Ogg file stands for comments that must count as present.
  const Pair pairs[] = {{"v2only.mp3", "v1only.mp3"}, {"v2only.mp3", "plain.mp3"}, {"tagged.wv", "plain.wv"},
                        {"tagged.mpc", "plain.ape"},  {"v2only.mp3", "short.ogg"}};
  for (const Pair& pair : pairs) {
    SCOPED_TRACE(std::string(pair.tagged) + " and " + pair.other);
    const std::string tagged = CopyEditor(pair.tagged), other = CopyEditor(pair.other);
    // The pair is loaded in both orders, since a file that lacks the tag must untick every field
    // whether it comes first or second.
    TagSelectionLoader reversed;
    reversed.Add(other);
    reversed.Add(tagged);
    TagSelectionLoader loader;
    loader.Add(tagged);
    loader.Add(other);
    // kTagFields is the number of fields in a column; the index is cast because the arrays are
    // indexed by size_t.
    for (int f = 0; f < kTagFields; ++f) {
      EXPECT_FALSE(reversed.Column2.Ticked[static_cast<std::size_t>(f)]) << "field " << f;
      EXPECT_FALSE(loader.Column2.Ticked[static_cast<std::size_t>(f)]) << "field " << f;
    }
    const std::string otherBefore = OracleView(other);
    TagFileWriter writer(TagWriteMode::Save, loader.Column1, loader.Column2);
    EXPECT_TRUE(writer.Write(tagged, 0).Written);
    // With nothing ticked, the save must not copy the tagged file's values into the other file,
    // whose tags are then compared with the view taken before.
    EXPECT_TRUE(writer.Write(other, 1).Written);
    EXPECT_EQ(OracleView(other), otherBefore);
    TagSelectionLoader after;
    after.Add(tagged);
    // The tagged file's own values are still what a fresh load shows.
    EXPECT_EQ(after.Column2.Text, loader.Column2.Text) << "the first file keeps its own";
    if (std::string(pair.other) == "v1only.mp3") {
      sv::tags::TID3v2 v2;
      ASSERT_TRUE(v2.ReadFromFile(other));
      EXPECT_FALSE(v2.Exists) << "no tag that would hold nothing is added";
    }
  }
}

// A Vorbis stream the stream check refuses (0.05 s long, or 5 channels)
// still shows its comments, and a save keeps them.
TEST_F(TagEditingFiles, CommentsOfAStreamTheCheckRefusesAreShownAndKept) {
  struct Case {
    const char* name;
    const char* title;
    const char* artist;
    const char* track;
  };
  const Case cases[] = {{"short.ogg", "Short title", "Short artist", "03"},
                        {"five.ogg", "Five title", "Five artist", "04"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture is copied under its own name, short.ogg or five.ogg.
    const std::string ogg = CopyEditor(c.name);
    sv::tags::TOggVorbis stream;
    ASSERT_TRUE(stream.ReadFromFile(ogg));
    // The case is meaningful only if the reader refuses the stream, so an unexpected pass stops
    // this case here.
    ASSERT_FALSE(stream.IsValid()) << "the fixture must fail the stream check";
    EXPECT_EQ(TagInfoText(ogg, sv::tags::PlainTimeOfDay, '.'), "...") << "no information from a refused stream";
    // The oracle's view of the file before any save.
    const std::string before = OracleView(ogg);
    TagSelectionLoader loader;
    loader.Add(ogg);
    EXPECT_EQ(loader.Column2.Text[FieldTitle], c.title);
    EXPECT_EQ(loader.Column2.Text[FieldArtist], c.artist);
    EXPECT_EQ(loader.Column2.Text[FieldTrack], c.track);
    // Every field of a single file is ticked, so the column's texts are all written.
    TagColumn column = loader.Column2;
    EXPECT_TRUE(TagFileWriter(TagWriteMode::Save, loader.Column1, column).Write(ogg, 0).Written);
    EXPECT_EQ(OracleView(ogg), before) << "a save without edits";
    // The album text is changed in the ticked column, so this second save writes it while keeping
    // the other comments.
    column.Text[FieldAlbum] = "New album";
    EXPECT_TRUE(TagFileWriter(TagWriteMode::Save, loader.Column1, column).Write(ogg, 0).Written);
    sv::tags::TOggVorbis back;
    ASSERT_TRUE(back.ReadFromFile(ogg));
    EXPECT_EQ(back.Title, c.title);
    EXPECT_EQ(back.Album, "New album");
    if (ft::OraclesAvailable()) {
      const ft::Expectations dump = ft::OracleDump("ogg", ogg);
      EXPECT_EQ(dump["title"], c.title);
      EXPECT_EQ(dump["artist"], c.artist);
      EXPECT_EQ(dump["album"], "New album");
      EXPECT_NE(dump["date"], "");
      EXPECT_NE(dump["genre"], "");
      EXPECT_NE(dump["comment"], "");
      // The column showed the track with a leading zero that the file does not store: "03" is
      // saved as "3", and "04" as "4".
      EXPECT_EQ(dump["tracknumber"], std::string(c.track).substr(1));
    }
  }
  // A stream the check accepts still gives information, including the channel line.
  EXPECT_NE(TagInfoText(CopyEditor("long.ogg"), sv::tags::PlainTimeOfDay, '.').find("Channels : 2\r\n"),
            std::string::npos);
}

// A copy whose source tag the file lacks leaves the file as it was and
// says so; a source that exists replaces the seven fields only.
TEST_F(TagEditingFiles, ACopyFromAMissingTagSkipsTheFile) {
  struct Skip {
    const char* name;
    TagWriteMode mode;
  };
  // Every copy whose source tag the file lacks: v1 to v2 without a record, v2 to v1 without an
  // ID3v2 tag, and both directions on a file with neither.
  const Skip skips[] = {{"v2only.mp3", TagWriteMode::Id3v1ToId3v2},
                        {"v1only.mp3", TagWriteMode::Id3v2ToId3v1},
                        {"plain.mp3", TagWriteMode::Id3v1ToId3v2},
                        {"plain.mp3", TagWriteMode::Id3v2ToId3v1}};
  for (const Skip& skip : skips) {
    SCOPED_TRACE(std::string(skip.name) + (skip.mode == TagWriteMode::Id3v1ToId3v2 ? " v1 -> v2" : " v2 -> v1"));
    const std::string path = CopyEditor(skip.name);
    const std::string before = t::ReadBytes(path);
    // No columns are needed, since a copy reads only the file's own tags.
    const TagFileWriter::Outcome outcome = TagFileWriter(skip.mode, {}, {}).Write(path, 0);
    EXPECT_TRUE(outcome.Skipped);
    EXPECT_FALSE(outcome.Written);
    // A skipped file names no saved tag, and its bytes stay the same.
    EXPECT_TRUE(outcome.Saved.empty());
    EXPECT_EQ(t::ReadBytes(path), before);
  }

  // Files that do have the source tag: v1only and both for a v1 to v2 copy, v2only for v2 to v1.
  const std::string v1only = CopyEditor("v1only.mp3"), both = CopyEditor("both.mp3"),
                    v2only = CopyEditor("v2only.mp3");
  const std::string bothBefore = OracleView(both);
  for (const std::string& path : {v1only, both}) {
    const TagFileWriter::Outcome outcome = TagFileWriter(TagWriteMode::Id3v1ToId3v2, {}, {}).Write(path, 0);
    EXPECT_TRUE(outcome.Written) << path;
    EXPECT_FALSE(outcome.Skipped) << path;
    // Saved names the one tag the copy wrote.
    EXPECT_EQ(outcome.Saved, std::vector<std::string>{"ID3 v2"}) << path;
  }
  const TagFileWriter::Outcome v2ToV1 = TagFileWriter(TagWriteMode::Id3v2ToId3v1, {}, {}).Write(v2only, 0);
  EXPECT_TRUE(v2ToV1.Written);
  EXPECT_EQ(v2ToV1.Saved, std::vector<std::string>{"ID3 v1"});
  if (t::OracleAvailable()) {
    const auto fromRecord = t::Oracle("dump", v1only);
    EXPECT_EQ(t::OracleValue(fromRecord, "TIT2"), "Song B");
    EXPECT_EQ(t::OracleValue(fromRecord, "TPE1"), "Artist B");
    EXPECT_EQ(t::OracleValue(fromRecord, "TALB"), "Album B");
    // The record's track 2 becomes a plain "2" in the new ID3v2 tag.
    EXPECT_EQ(t::OracleValue(fromRecord, "TRCK"), "2");
    const auto copied = t::Oracle("dump", both);
    EXPECT_EQ(t::OracleValue(copied, "TIT2"), "Record C");
    EXPECT_EQ(t::OracleValue(copied, "TPE1"), "Record artist C");
    EXPECT_EQ(t::OracleValue(copied, "TPOS"), "1/2") << "another program's frame stays";
    EXPECT_EQ(t::OracleValue(copied, "TXXX:replaygain_track_gain"), "-6.5 dB");
    EXPECT_EQ(copied.count("APIC:3"), 1u) << "the picture stays";
    // Fields of the existing ID3v2 tag were replaced by the record's.
    EXPECT_NE(OracleView(both), bothBefore);
    const auto record = t::Oracle("dumpv1", v2only);
    EXPECT_EQ(t::OracleValue(record, "TIT2"), "Song A");
    EXPECT_EQ(t::OracleValue(record, "TPE1"), "Artist A");
    EXPECT_EQ(t::OracleValue(record, "TRCK"), "1");
    EXPECT_EQ(t::OracleValue(record, "TCON"), "17") << "Rock";
  }
}

// A source tag that is there but holds no field to copy is skipped like a
// missing one, one file after the other with the same writer: the other
// files of the batch still fill. A record of zeros or of blanks with genre
// 255; an ID3v2 tag of padding only, or of frames no field models.
TEST_F(TagEditingFiles, ACopyFromATagThatHoldsNothingSkipsTheFile) {
  struct File {
    const char* name;
    bool skipped;
  };
  // Each batch puts a file that must be copied between two that must be skipped.
  const std::pair<TagWriteMode, std::vector<File>> batches[] = {
      {TagWriteMode::Id3v1ToId3v2, {{"blankv1.mp3", true}, {"v1only.mp3", false}, {"spacev1.mp3", true}}},
      {TagWriteMode::Id3v2ToId3v1, {{"padv2.mp3", true}, {"v2only.mp3", false}, {"otherv2.mp3", true}}}};
  for (const auto& [mode, files] : batches) {
    // One writer per batch, so a skipped file must leave no state that stops the next file from
    // being filled.
    TagFileWriter writer(mode, {}, {});
    for (std::size_t i = 0; i < files.size(); ++i) {
      SCOPED_TRACE(files[i].name);
      const std::string path = CopyEditor(files[i].name);
      const std::string before = t::ReadBytes(path);
      const TagFileWriter::Outcome outcome = writer.Write(path, static_cast<int>(i));
      EXPECT_EQ(outcome.Skipped, files[i].skipped);
      EXPECT_EQ(outcome.Written, !files[i].skipped);
      if (files[i].skipped) {
        EXPECT_TRUE(outcome.Saved.empty());
        EXPECT_TRUE(t::ReadBytes(path) == before) << "left as it was";
      } else {
        EXPECT_EQ(outcome.Saved.size(), 1u);
      }
    }
  }
  sv::tags::TID3v2 v2;
  // A skipped file keeps the ID3v2 tag it already had: blankv1.mp3's own title and genre.
  ASSERT_TRUE(v2.ReadFromFile(dir_.Path("blankv1.mp3")));
  EXPECT_EQ(v2.Title, "Song D");
  EXPECT_EQ(v2.Genre, "Jazz");
  ASSERT_TRUE(v2.ReadFromFile(dir_.Path("v1only.mp3")));
  EXPECT_EQ(v2.Title, "Song B") << "the file between the skipped ones is filled";
  sv::tags::TID3v1 v1;
  // Likewise padv2.mp3 keeps the record it already had.
  ASSERT_TRUE(v1.ReadFromFile(dir_.Path("padv2.mp3")));
  EXPECT_EQ(v1.Title, "Record F");
  ASSERT_TRUE(v1.ReadFromFile(dir_.Path("v2only.mp3")));
  EXPECT_EQ(v1.Title, "Song A");
  if (t::OracleAvailable()) {
    for (const char* name : {"blankv1.mp3", "spacev1.mp3"}) {
      const auto dump = t::Oracle("dump", dir_.Path(name));
      EXPECT_NE(t::OracleValue(dump, "TIT2"), "") << name;
      EXPECT_NE(t::OracleValue(dump, "TPE1"), "") << name;
      EXPECT_NE(t::OracleValue(dump, "COMM::eng"), "") << name;
      EXPECT_EQ(dump.count("TRCK"), 1u) << name;
      // Each skipped file's own genre stays in its ID3v2 tag.
      EXPECT_EQ(t::OracleValue(dump, "TCON"), std::string(name) == "blankv1.mp3" ? "Jazz" : "Folk") << name;
    }
    // Both skipped files' records still hold their own fixture values.
    for (const char* name : {"padv2.mp3", "otherv2.mp3"}) {
      const auto record = t::Oracle("dumpv1", dir_.Path(name));
      EXPECT_EQ(t::OracleValue(record, "TIT2"), "Record F") << name;
      EXPECT_EQ(t::OracleValue(record, "TPE1"), "Record artist F") << name;
      EXPECT_EQ(t::OracleValue(record, "TRCK"), "6") << name;
      EXPECT_EQ(t::OracleValue(record, "TCON"), "24") << name;
    }
  }
}

// Which ID3v1 records hold something to copy: a text, a track, or a genre
// other than 255, genre 0 only beside a text (zero-filled records hold it).
TEST_F(TagEditingFiles, ARecordOfBlanksHasNothingToCopy) {
  // Builds a 128-byte ID3v1 record: "TAG", the title, then fill up to byte 124. A nonzero track
  // goes in the ID3v1.1 way, a zero at byte 125 and the track at byte 126; the genre is byte 127.
  // The title must be at most 125 bytes.
  const auto record = [](const std::string& title, char fill, std::uint8_t track, std::uint8_t genre) {
    std::string r = "TAG" + title + std::string(125 - title.size(), fill);
    if (track != 0) r[125] = '\0', r[126] = static_cast<char>(track);
    r[127] = static_cast<char>(genre);
    return r;
  };
  struct Case {
    std::string record;
    bool skipped;
    const char* title;
    std::uint16_t track;
    const char* genre;
  };
  // Skipped: all-zero or all-blank records with no track and genre 255 or 0, a record with genre
  // 200, and a title of tab and space only. Copied: genre 17 alone, genre 0 beside a title ("T"
  // with genre Blues), a track alone, and a title with genre 255.
  const Case cases[] = {
      {record("", '\0', 0, 0), true, "", 0, ""},         {record("", ' ', 0, 255), true, "", 0, ""},
      {record("", ' ', 0, 0), true, "", 0, ""},          {record("", '\0', 0, 255), true, "", 0, ""},
      {record("", '\0', 0, 200), true, "", 0, ""},       {record("\t ", ' ', 0, 0), true, "", 0, ""},
      {record("", '\0', 0, 17), false, "", 0, "Rock"},   {record("T", '\0', 0, 0), false, "T", 0, "Blues"},
      {record("", '\0', 3, 255), false, "", 3, ""},      {record("T", ' ', 0, 255), false, "T", 0, ""},
  };
  // v2only.mp3 has an ID3v2 tag and no record, so the appended bytes are the file's only record.
  const std::string tagged = t::ReadBytes(std::string(SV_EDITOR_FIXTURES) + "/v2only.mp3");
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.record));
    sv::tags::MemoryFileSystem fs;
    fs.Put("m.mp3", tagged + c.record);
    // The writer is given the in-memory file system, so each case leaves no file on disk.
    const TagFileWriter::Outcome outcome = TagFileWriter(TagWriteMode::Id3v1ToId3v2, {}, {}, fs).Write("m.mp3", 0);
    EXPECT_EQ(outcome.Skipped, c.skipped);
    sv::tags::TID3v2 v2(fs);
    ASSERT_TRUE(v2.ReadFromFile("m.mp3"));
    if (c.skipped) {
      // A skipped copy leaves the file's bytes as they were, record included.
      EXPECT_TRUE(*fs.Get("m.mp3") == tagged + c.record);
      continue;
    }
    EXPECT_TRUE(outcome.Written);
    EXPECT_EQ(v2.Title, c.title);
    EXPECT_EQ(v2.Track, c.track);
    EXPECT_EQ(v2.Genre, c.genre);
    // A copy replaces all seven fields, even with empty ones: v2only's artist is cleared because
    // the record has none.
    EXPECT_EQ(v2.Artist, "");
  }
}

// A version 2.4 tag flagged with an extended header it lacks reads as if
// unflagged: the song's title, the editor's column, a copy into the record
// and a save all see its frames. A tag that cannot be read at all is no
// tag: the song falls back to its record and a copy leaves the record be.
TEST_F(TagEditingFiles, AnExtendedHeaderFlagWithoutTheHeaderStillShowsTheFrames) {
  const std::string flagged = CopyEditor("extflag.mp3"), withRecord = CopyEditor("extflag_v1.mp3"),
                    broken = CopyEditor("extflag_broken.mp3");
  // The same TSongInfo is loaded again below for the broken file.
  sv::tags::TSongInfo song(nullptr);
  song.Load(flagged, false, false);
  EXPECT_TRUE(song.Found);
  EXPECT_EQ(song.Title, "Flagged title");
  EXPECT_EQ(song.Artist, "Flagged artist");
  EXPECT_EQ(song.Album, "Flagged album");
  TagSelectionLoader loader;
  loader.Add(flagged);
  EXPECT_EQ(loader.Column2.Text[FieldTitle], "Flagged title");
  EXPECT_EQ(loader.Column2.Text[FieldArtist], "Flagged artist");
  EXPECT_EQ(loader.Column2.Text[FieldAlbum], "Flagged album");

  // extflag_v1.mp3 is expected to begin with extflag.mp3's bytes; its first bytes, as many as that
  // file's whole size, stand for its ID3v2 tag.
  const std::string tagBytes = t::ReadBytes(withRecord).substr(0, t::ReadBytes(flagged).size());
  const TagFileWriter::Outcome copied = TagFileWriter(TagWriteMode::Id3v2ToId3v1, {}, {}).Write(withRecord, 0);
  EXPECT_TRUE(copied.Written);
  EXPECT_EQ(copied.Saved, std::vector<std::string>{"ID3 v1"});
  EXPECT_EQ(t::ReadBytes(withRecord).substr(0, tagBytes.size()), tagBytes) << "the ID3v2 tag as it was";
  sv::tags::TID3v1 record;
  ASSERT_TRUE(record.ReadFromFile(withRecord));
  EXPECT_EQ(record.Title, "Flagged title");
  EXPECT_EQ(record.Album, "Flagged album");

  // Column 1 writes nothing, so only the ID3v2 tag is saved, with the album changed.
  TagColumn c1, c2 = loader.Column2;
  c1.Ticked.fill(false);
  c2.Text[FieldAlbum] = "Saved album";
  EXPECT_TRUE(TagFileWriter(TagWriteMode::Save, c1, c2).Write(flagged, 0).Written);
  sv::tags::TID3v2 saved;
  ASSERT_TRUE(saved.ReadFromFile(flagged));
  EXPECT_EQ(saved.Title, "Flagged title");
  EXPECT_EQ(saved.Album, "Saved album");
  // Byte 5 is the ID3v2 header's flags byte; zero means the rewritten tag carries no
  // extended-header flag, and no other flag either.
  EXPECT_EQ(t::ReadBytes(flagged)[5], '\0') << "no extended-header flag on the tag written";

  const std::string brokenBefore = t::ReadBytes(broken);
  sv::tags::TID3v2 unreadable;
  EXPECT_FALSE(unreadable.ReadFromFile(broken));
  // Unlike a missing tag, an unreadable one leaves the status Malformed.
  EXPECT_EQ(unreadable.LastStatus(), sv::tags::TagStatus::Malformed);
  song.Load(broken, false, false);
  EXPECT_EQ(song.Title, "Record title") << "the record, as for a file without ID3v2";
  // The unreadable tag counts as missing, so the v2 to v1 copy is skipped and the record is
  // untouched.
  const TagFileWriter::Outcome skipped = TagFileWriter(TagWriteMode::Id3v2ToId3v1, {}, {}).Write(broken, 0);
  EXPECT_TRUE(skipped.Skipped);
  EXPECT_FALSE(skipped.Written);
  EXPECT_EQ(t::ReadBytes(broken), brokenBefore);
  // A save still writes the record, and leaves the tag it cannot rewrite.
  TagColumn recordAlbum = c1;
  recordAlbum.Ticked[FieldAlbum] = true;
  recordAlbum.Text[FieldAlbum] = "Record saved";
  const TagFileWriter::Outcome half = TagFileWriter(TagWriteMode::Save, recordAlbum, c2).Write(broken, 0);
  EXPECT_FALSE(half.Written);
  EXPECT_EQ(half.Saved, std::vector<std::string>{"ID3 v1"});
  // The file ends in a 128-byte record, so everything before it, the broken tag included, must be
  // unchanged.
  const std::size_t brokenTag = brokenBefore.size() - 128;
  EXPECT_EQ(t::ReadBytes(broken).substr(0, brokenTag), brokenBefore.substr(0, brokenTag));
  ASSERT_TRUE(record.ReadFromFile(broken));
  EXPECT_EQ(record.Album, "Record saved");
  EXPECT_EQ(record.Title, "Record title");

  if (t::OracleAvailable()) {
    const std::pair<const char*, const char*> copiedRecord[] = {
        {"TIT2", "Flagged title"}, {"TPE1", "Flagged artist"}, {"TALB", "Flagged album"}};
    // The tag saved from a 2.4 tag is version 2.3.
    const std::pair<const char*, const char*> savedTag[] = {
        {"version", "2.3"}, {"TIT2", "Flagged title"}, {"TPE1", "Flagged artist"}, {"TALB", "Saved album"}};
    const std::pair<const char*, const char*> brokenRecord[] = {{"TIT2", "Record title"}, {"TALB", "Record saved"}};
    // A generic lambda, so each of the three arrays of key/value pairs can be checked against one
    // oracle dump.
    const auto expect = [](const char* command, const std::string& path, const auto& pairs) {
      const auto lines = t::Oracle(command, path);
      for (const auto& [key, value] : pairs) EXPECT_EQ(t::OracleValue(lines, key), value) << path << " " << key;
    };
    expect("dumpv1", withRecord, copiedRecord);
    expect("dump", flagged, savedTag);
    expect("dumpv1", broken, brokenRecord);
  }
}

// A file system on which one file cannot be opened for writing, as when
// another program holds it.
class OneLockedFile : public sv::tags::FileSystem {
 public:
  // Only the path given here is locked; every other path goes to the native file system.
  explicit OneLockedFile(std::string locked) : locked_(std::move(locked)) {}
  std::unique_ptr<sv::tags::RandomAccessFile> OpenRead(const std::string& path,
                                                       sv::tags::ReadSharing sharing) override {
    // Reading is never blocked, so the locked file's tags still load.
    return real_.OpenRead(path, sharing);
  }
  std::unique_ptr<sv::tags::RandomAccessFile> OpenReadWrite(const std::string& path) override {
    // Opening the locked file to write in place returns no file.
    return path == locked_ ? nullptr : real_.OpenReadWrite(path);
  }
  std::unique_ptr<sv::tags::RandomAccessFile> CreateNew(const std::string& path) override {
    return real_.CreateNew(path);
  }
  bool Exists(const std::string& path) override { return real_.Exists(path); }
  bool Remove(const std::string& path) override { return real_.Remove(path); }
  bool Replace(const std::string& source, const std::string& target) override {
    // Replacing the locked file is refused as well, so a save through another file and a replace
    // also fails on it.
    return target != locked_ && real_.Replace(source, target);
  }
  bool GetAttributes(const std::string& path, std::uint32_t& attributes) override {
    if (path == locked_) {
      // The locked file's attributes are kept here, not on disk, starting as read-only plus
      // archive.
      attributes = attributes_;
      return true;
    }
    return real_.GetAttributes(path, attributes);
  }
  bool SetAttributes(const std::string& path, std::uint32_t attributes) override {
    if (path == locked_) {
      // Every attribute change for the locked file is recorded in order in set_ and becomes what
      // GetAttributes reports next.
      set_.push_back(attributes);
      attributes_ = attributes;
      return true;
    }
    return real_.SetAttributes(path, attributes);
  }
  std::vector<std::uint32_t> set_;

 private:
  std::string locked_;
  std::uint32_t attributes_ = sv::tags::kAttributeReadOnly | sv::tags::kAttributeArchive;
  // The native file system that every other call is forwarded to.
  sv::tags::FileSystem& real_ = sv::tags::NativeFileSystem();
};

TEST_F(TagEditingFiles, AFileThatCannotBeWrittenFailsAloneAndGetsItsAttributesBack) {
  const std::vector<std::string> mp3s = ThreeMp3s();
  const std::string lockedBefore = t::ReadBytes(mp3s[1]);
  // Only song2.mp3 is locked.
  OneLockedFile fs(mp3s[1]);
  TagColumn c1;
  c1.Ticked.fill(false);
  c1.Ticked[FieldAlbum] = true;
  c1.Text[FieldAlbum] = "Written";
  // Both columns write only the album.
  TagColumn c2 = c1;
  TagFileWriter writer(TagWriteMode::Save, c1, c2, fs);
  std::vector<bool> written;
  // Every file is attempted, so a failure in the middle does not stop the batch.
  for (int i = 0; i < 3; ++i) written.push_back(writer.Write(mp3s[static_cast<std::size_t>(i)], i).Written);
  EXPECT_EQ(written, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(t::ReadBytes(mp3s[1]), lockedBefore);
  // The writer cleared the attributes to normal before trying to write, and set them back after
  // the write failed.
  EXPECT_EQ(fs.set_, (std::vector<std::uint32_t>{sv::tags::kAttributeNormal,
                                                 sv::tags::kAttributeReadOnly | sv::tags::kAttributeArchive}))
      << "cleared for the write, then put back";
  // The first and third files were written even though the second failed.
  for (std::size_t i : {0u, 2u}) {
    sv::tags::TID3v1 v1;
    ASSERT_TRUE(v1.ReadFromFile(mp3s[i]));
    EXPECT_EQ(v1.Album, "Written");
  }
  // A read-only file whose attribute is cleared but cannot be put back (the
  // write's last calls, the retry included): its tags are written, but the
  // file is not left as the user had it, which the outcome says.
  sv::tags::MemoryFileSystem mem;
  // FaultyFileSystem wraps the memory file system, so file-system calls can be made to fail from a
  // chosen call count on.
  sv::tags::FaultyFileSystem faulty(mem);
  TagFileWriter memoryWriter(TagWriteMode::Save, c1, c2, faulty);
  // Resets ro.mp3 to its starting bytes and read-only attributes. An ASSERT in this void lambda
  // returns only from the lambda, but still records the failure.
  const auto readOnlyFile = [&] {
    mem.Put("ro.mp3", lockedBefore);
    ASSERT_TRUE(mem.SetAttributes("ro.mp3", sv::tags::kAttributeReadOnly | sv::tags::kAttributeArchive));
  };
  readOnlyFile();
  // A first write, which must succeed, counts the calls a full write makes.
  faulty.FailAt(0);
  EXPECT_TRUE(memoryWriter.Write("ro.mp3", 1).Written);
  const long calls = faulty.Calls();
  readOnlyFile();
  // The second write, on the reset file, fails from that count on; per the comment above, this
  // covers the last calls and the retry, leaving the attribute unrestored.
  faulty.FailAt(calls, true);
  const TagFileWriter::Outcome stuck = memoryWriter.Write("ro.mp3", 1);
  // Failed() shows the fault was actually reached, so the outcome below comes from it.
  EXPECT_TRUE(faulty.Failed());
  EXPECT_FALSE(stuck.Written);
  // Both tags were saved, yet the file is not counted as written.
  EXPECT_EQ(stuck.Saved, (std::vector<std::string>{"ID3 v1", "ID3 v2"}));
}

// A file whose ID3v2 tag reads but cannot be rewritten safely: its ID3v1
// record is written, its ID3v2 save refused. The file is not completely
// written, and the outcome names what was.
TEST_F(TagEditingFiles, AFileWithOnlyOneOfItsTagsWrittenSaysWhichOne) {
  const std::string path = CopyEditor("refused.mp3");
  const std::string before = t::ReadBytes(path);
  TagColumn c1, c2;
  c1.Ticked.fill(false);
  c2.Ticked.fill(false);
  // Both columns tick only the album, so the save tries to write the record and the ID3v2 tag.
  c1.Ticked[FieldAlbum] = c2.Ticked[FieldAlbum] = true;
  c1.Text[FieldAlbum] = c2.Text[FieldAlbum] = "Half written";
  const TagFileWriter::Outcome outcome = TagFileWriter(TagWriteMode::Save, c1, c2).Write(path, 0);
  EXPECT_FALSE(outcome.Written);
  EXPECT_FALSE(outcome.Skipped);
  EXPECT_EQ(outcome.Saved, std::vector<std::string>{"ID3 v1"});
  const std::string after = t::ReadBytes(path);
  // The size is unchanged: only the record at the end was rewritten in place.
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.substr(0, after.size() - 128), before.substr(0, before.size() - 128)) << "the ID3v2 tag as it was";
  sv::tags::TID3v1 v1;
  ASSERT_TRUE(v1.ReadFromFile(path));
  EXPECT_EQ(v1.Album, "Half written");
  // The unticked title keeps the record's own value.
  EXPECT_EQ(v1.Title, "Refused record");

  // A copy from such a tag would take blanks for the fields after the break:
  // it is refused as the save is, and the file stays as it was. First the
  // mutagen-made file, then a 37-byte tag whose second frame claims more
  // than the tag holds, beside a record with an album.
  const std::string copied = CopyEditor("refused.mp3", "copied.mp3");
  // A copy from the tag that could not be saved is neither written nor skipped, and names no saved
  // tag.
  const TagFileWriter::Outcome refusedCopy = TagFileWriter(TagWriteMode::Id3v2ToId3v1, {}, {}).Write(copied, 0);
  EXPECT_FALSE(refusedCopy.Written);
  EXPECT_FALSE(refusedCopy.Skipped);
  EXPECT_TRUE(refusedCopy.Saved.empty());
  EXPECT_TRUE(t::ReadBytes(copied) == before) << "the file as it was";
  sv::tags::MemoryFileSystem mem;
  const std::string tag = t::Tag(3, t::Frame23("TIT2", t::Latin1Text("Title")) + t::Frame23("TALB", "x", 100));
  // The asserted size pins the built tag exactly, so the album frame's declared size of 100 surely
  // runs past the tag's end.
  ASSERT_EQ(tag.size(), 37u);
  // The bytes after the tag stand for the audio, so the record can be appended after them.
  mem.Put("cut.mp3", tag + std::string("\xFF\xFB\x90\x00", 4) + std::string(400, 'a'));
  // The record is written through the same in-memory file system.
  sv::tags::TID3v1 record(mem);
  record.SetTitle("Record title");
  record.SetAlbum("Record album");
  ASSERT_TRUE(record.SaveToFile("cut.mp3"));
  const std::string cutBefore = *mem.Get("cut.mp3");
  sv::tags::TID3v2 cut(mem);
  // The tag still reads: the title frame comes before the frame whose size overruns the tag.
  ASSERT_TRUE(cut.ReadFromFile("cut.mp3"));
  EXPECT_EQ(cut.Title, "Title");
  cut.SetTitle("New title");
  // Saving that tag is refused and reported as Malformed. This is the case the copy below must
  // refuse in the same way.
  EXPECT_FALSE(cut.SaveToFile("cut.mp3"));
  EXPECT_EQ(cut.LastStatus(), sv::tags::TagStatus::Malformed);
  // The copy is neither written nor skipped, and the record keeps its album instead of taking
  // blanks.
  const TagFileWriter::Outcome cutCopy = TagFileWriter(TagWriteMode::Id3v2ToId3v1, {}, {}, mem).Write("cut.mp3", 0);
  EXPECT_FALSE(cutCopy.Written);
  EXPECT_FALSE(cutCopy.Skipped);
  EXPECT_TRUE(*mem.Get("cut.mp3") == cutBefore) << "the file as it was";
  ASSERT_TRUE(record.ReadFromFile("cut.mp3"));
  EXPECT_EQ(record.Album, "Record album");
}

#ifdef _WIN32
// Runs only on Windows, where the native file system has read-only and hidden attributes.
TEST_F(TagEditingFiles, AReadOnlyFileIsWrittenAndStaysReadOnly) {
  const std::vector<std::string> mp3s = ThreeMp3s();
  auto& fs = sv::tags::NativeFileSystem();
  // Hidden is set beside read-only to show that every attribute the user set comes back, not
  // read-only alone.
  const std::uint32_t readOnly = sv::tags::kAttributeReadOnly | sv::tags::kAttributeHidden;
  ASSERT_TRUE(fs.SetAttributes(mp3s[0], readOnly));
  TagColumn c;
  c.Ticked.fill(false);
  c.Ticked[FieldTitle] = true;
  c.Text[FieldTitle] = "Through read-only";
  // The same column for both tags: only the title is written.
  EXPECT_TRUE(TagFileWriter(TagWriteMode::Save, c, c).Write(mp3s[0], 0).Written);
  std::uint32_t after = 0;
  ASSERT_TRUE(fs.GetAttributes(mp3s[0], after));
  // Only the two bits set above are compared, since other attribute bits may be set as well.
  EXPECT_EQ(after & (sv::tags::kAttributeReadOnly | sv::tags::kAttributeHidden), readOnly);
  // Attributes back to normal before the file is read back.
  fs.SetAttributes(mp3s[0], sv::tags::kAttributeNormal);
  sv::tags::TID3v2 v2;
  ASSERT_TRUE(v2.ReadFromFile(mp3s[0]));
  EXPECT_EQ(v2.Title, "Through read-only");
}
#endif

}  // namespace
}  // namespace player
