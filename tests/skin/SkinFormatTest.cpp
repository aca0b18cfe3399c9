// skin.ini read with each program's defaults, and written in the editor's
// order.
#include <gtest/gtest.h>

#include <string>

#include "base/IniFile.h"
#include "skin/SkinColours.h"
#include "skin/SkinDocument.h"
#include "skin/SkinFormat.h"
#include "skin/SkinPaths.h"

namespace sv::skin {
namespace {

// Tests the skin.ini reader and writer. ReadSkin applies each program's defaults, shifts every
// control's default place by the legacy Bouttons block keys, and parses colours and numbers,
// replacing out-of-range values with defaults. It also lets USERFONT override FONT key by key in
// the player. WriteDocument writes in the editor's fixed order and keeps what it does not know.
// The last tests cover colour text, system colours and skin-relative paths. Read wraps the text in
// an in-memory IniFile and reads it as the player unless told otherwise. Inputs use LF, while
// written text uses CRLF.
Skin Read(const std::string& text, Program program = Program::Player) {
  return ReadSkin(IniFile("skin.ini", text), program);
}

// The two programs differ on the skin name: the player reads an empty name, while the editor uses
// its placeholder text.
TEST(SkinFormat, AnEmptyFileGivesEachProgramsDefaults) {
  const Skin player = Read("");
  const Skin editor = Read("", Program::Editor);
  EXPECT_EQ(player.SkinName, "");
  EXPECT_EQ(editor.SkinName, "Enter a skin name");
  EXPECT_EQ(player.ListsHeight, 340);
  EXPECT_EQ(editor.ListsHeight, 340) << "the editor takes the player's default";
  for (const Skin* skin : {&player, &editor}) {
    EXPECT_EQ(skin->Back.BitmapFile, "no-back.bmp");
    EXPECT_FALSE(skin->Back.TransparentActivate);
    EXPECT_EQ(skin->Back.TransparentColor, 0xFF00FFu);
    EXPECT_FALSE(skin->Back.DuplicateW.has_value());
    // 13160660 is 0xC8D0D4 and 128 is 0x000080, the values the editor writes as $C8D0D4 and
    // $000080.
    EXPECT_EQ(skin->ColorBackGround, 13160660u);
    EXPECT_EQ(skin->ClSurvolRep, 128u);
    EXPECT_EQ(skin->ClSelectedListe, 0xFFFFFFu);
    EXPECT_EQ(skin->ColorTimeText, 0u);
    EXPECT_EQ(skin->FormWidth, 300);
    EXPECT_EQ(skin->FormHeight, 380);
    EXPECT_EQ(skin->ListsLeft, 5);
    EXPECT_EQ(skin->ListsWidth, 290);
    EXPECT_EQ(skin->Font.Name, "Tahoma");
    EXPECT_EQ(skin->Font.Size, 8);
    EXPECT_TRUE(skin->Font.Bold);
    EXPECT_FALSE(skin->Font.Italic);
    EXPECT_EQ(skin->BalloonFont.Name, "Tahoma");
    EXPECT_EQ(skin->Button(ButtonPicture::Play), "..\\default\\img_play.bmp");
    EXPECT_EQ(skin->Button(ButtonPicture::Options), "..\\default\\img_O.bmp");
    EXPECT_EQ(skin->Bubble.ColorBackGround, 0xEEEEEEu);
    EXPECT_EQ(skin->Bubble.TextBottomDistance, 5);
  }
}

// One control's expected default place. Width 0 marks the controls that have no width key.
struct PlaceCase {
  ControlId id;
  int left, top, width;
  bool anchorLeft;
};

TEST(SkinFormat, ControlDefaultsFollowTheLegacyBlockKeys) {
  const PlaceCase plain[] = {
      {ControlId::BtnEgaliseur, 8, 349, 0, true}, {ControlId::BtnOptions, 8, 361, 0, true},
      {ControlId::BtnRep, 18, 349, 0, true},      {ControlId::BtnListe, 56, 349, 0, true},
      {ControlId::LabelTemps, 91, 360, 0, true},  {ControlId::BarPos, 94, 350, 119, true},
      {ControlId::BarVol, 147, 362, 66, true},    {ControlId::BtnPrev, 216, 349, 0, false},
      {ControlId::BtnPlay, 241, 349, 0, false},   {ControlId::BtnNext, 266, 349, 0, false},
  };
  const Skin skin = Read("");
  // dl = 10, dw = -40, dt = -45, and the block tied to the top.
  const Skin moved =
      Read("[POSITION]\nBouttonsLeft=15\nBouttonsWidth=250\nBouttonsTop=300\nBouttonsAnchorBottom=0\n");
  // For example BtnPlay: left 241 + 10 - 40 = 211, top 349 - 45 = 304. It is tied to the top
  // because BouttonsAnchorBottom=0.
  for (const PlaceCase& c : plain) {
    SCOPED_TRACE(ControlPrefix(c.id));
    const ControlPlace& place = skin.Place(c.id);
    EXPECT_EQ(place.Left, c.left);
    EXPECT_EQ(place.Top, c.top);
    EXPECT_EQ(place.Width, c.width);
    EXPECT_EQ(place.AnchorLeft, c.anchorLeft);
    // With no Bouttons keys, every control is tied to the bottom and anchored right.
    EXPECT_FALSE(place.AnchorTop);
    EXPECT_TRUE(place.AnchorRight);
    const ControlPlace& shifted = moved.Place(c.id);
    // Only controls not anchored left take the width change dw. Left-anchored ones move by dl
    // alone.
    EXPECT_EQ(shifted.Left, c.left + 10 + (c.anchorLeft ? 0 : -40));
    EXPECT_EQ(shifted.Top, c.top - 45);
    // A control without a width keeps 0 and does not take dw.
    EXPECT_EQ(shifted.Width, c.width == 0 ? 0 : c.width - 40);
    EXPECT_TRUE(shifted.AnchorTop);
  }
  // Explicit keys win over the shifted defaults.
  const Skin own = Read("[POSITION]\nBouttonsTop=300\nBtnPlay-Top=7\nBtnPlay-AnchorLeft=1\nBarVol-AnchorRight=0\n");
  // An explicit BtnPlay-Top=7 wins over the shifted 304.
  EXPECT_EQ(own.Place(ControlId::BtnPlay).Top, 7);
  EXPECT_TRUE(own.Place(ControlId::BtnPlay).AnchorLeft);
  EXPECT_FALSE(own.Place(ControlId::BarVol).AnchorRight);
  // BtnNext has no key of its own, so it still takes the block shift: 349 - 45 = 304.
  EXPECT_EQ(own.Place(ControlId::BtnNext).Top, 304);
}

TEST(SkinFormat, ColourFormsAndHostileNumbers) {
  struct Case {
    const char* value;
    std::uint32_t colour;  // ColorBackGround read
  } colours[] = {
      {"$C8D0D4", 0xC8D0D4}, {"13160660", 0xC8D0D4}, {"0xC8D0D4", 0xC8D0D4}, {"C8D0D4", 0xC8D0D4},
      {"", 0xC8D0D4},        {"$8000000F", 0x8000000F}, {"$FF", 0xFF},       {"-1", 0xFFFFFFFF},
      {"abc", 0xC8D0D4},     {"99999999999", 0xC8D0D4},
  };
  // Decimal, "0x", bare hex and "$" forms all parse. "-1" wraps to 0xFFFFFFFF. Empty text, "abc"
  // and "99999999999", which does not fit 32 bits, give the default 0xC8D0D4.
  for (const Case& c : colours) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Read(std::string("[COLOR]\nColorBackGround=") + c.value + "\n").ColorBackGround, c.colour);
  }
  // A number out of its range is taken as the default, as the editor warns
  // when it saves one; it is never moved to the nearest end.
  struct Size {
    const char* text;
    int width;   // FormWidth
    int height;  // FormHeight
    int font;    // PoliceSize
    int margin;  // TextLeftDistance
    int top;     // BtnPlay-Top
  } sizes[] = {
      {"0", 300, 380, 8, 0, 0},         {"1000000000", 300, 380, 8, 5, 349}, {"abc", 300, 380, 8, 5, 349},
      {"-20", 300, 380, 8, 5, -20},     {"400", 400, 400, 8, 400, 400},     {"72", 72, 72, 72, 72, 72},
      {"5000", 5000, 5000, 8, 5, 5000}, {"$10", 16, 16, 16, 16, 16},        {"-50", 300, 380, 8, 5, -50},
      {"1", 1, 1, 1, 1, 1},             {"16384", 16384, 16384, 8, 5, 16384}, {"16385", 300, 380, 8, 5, 349},
      {"4096", 4096, 4096, 8, 4096, 4096}, {"4097", 4097, 4097, 8, 5, 4097}, {"-99999", 300, 380, 8, 5, 349},
  };
  for (const Size& s : sizes) {
    SCOPED_TRACE(s.text);
    const std::string v = s.text;
    const Skin skin = Read("[POSITION]\nFormWidth=" + v + "\nFormHeight=" + v + "\nBtnPlay-Top=" + v +
                           "\n[FONT]\nPoliceSize=" + v + "\n[INFOBULLE]\nTextLeftDistance=" + v + "\n");
    // Within these rows, widths and heights accept 1 to 16384. "0", negatives and 16385 give 300
    // and 380.
    EXPECT_EQ(skin.FormWidth, s.width);
    EXPECT_EQ(skin.FormHeight, s.height);
    // Font sizes accept 1 to 72, so "400", "5000" and "0" fall back to 8.
    EXPECT_EQ(skin.Font.Size, s.font);
    // The text margin accepts 0 to 4096: "0" stays 0, while "4097" and "-20" give 5.
    EXPECT_EQ(skin.Bubble.TextLeftDistance, s.margin);
    // A control's top accepts negatives such as -20 and -50, up to 16384. "-99999", "16385" and
    // "1000000000" give the default 349.
    EXPECT_EQ(skin.Place(ControlId::BtnPlay).Top, s.top);
  }
  // An empty or unreadable repeated column has no value. 0 and 12 are kept as values.
  const Skin splits = Read("[FOND]\nDuplicateW=\nDuplicateH=0\n[INFOBULLE]\nDuplicateW=abc\nDuplicateH=12\n");
  EXPECT_FALSE(splits.Back.DuplicateW.has_value());
  EXPECT_EQ(splits.Back.DuplicateH, 0);
  EXPECT_FALSE(splits.Bubble.Back.DuplicateW.has_value());
  EXPECT_EQ(splits.Bubble.Back.DuplicateH, 12);
  // -1 is kept as a value, but -2 and 16385 leave the column without one.
  const Skin outside = Read("[FOND]\nDuplicateW=-2\nDuplicateH=-1\n[INFOBULLE]\nDuplicateW=16385\n");
  EXPECT_FALSE(outside.Back.DuplicateW.has_value());
  EXPECT_EQ(outside.Back.DuplicateH, -1);
  EXPECT_FALSE(outside.Bubble.Back.DuplicateW.has_value());
  // Any nonzero number turns transparency on. Text that is not a number reads as off.
  EXPECT_TRUE(Read("[FOND]\nTransparentActivate=7\n").Back.TransparentActivate);
  EXPECT_FALSE(Read("[FOND]\nTransparentActivate=yes\n").Back.TransparentActivate);
}

TEST(SkinFormat, UserFontOverridesFontKeyByKeyInThePlayerOnly) {
  const std::string text =
      "[FONT]\nPoliceName=Verdana\nPoliceSize=10\nPoliceBold=0\nPoliceItalic=1\n"
      "[USERFONT]\nPoliceName=Arial\n";
  // Only PoliceName comes from USERFONT. Size, bold and italic keep their FONT values. The balloon
  // font's name follows the overridden main name.
  const Skin player = Read(text);
  EXPECT_EQ(player.Font.Name, "Arial");
  EXPECT_EQ(player.Font.Size, 10);
  EXPECT_FALSE(player.Font.Bold);
  EXPECT_TRUE(player.Font.Italic);
  EXPECT_EQ(player.BalloonFont.Name, "Arial");
  // The editor ignores USERFONT, so it shows the FONT name it would save.
  EXPECT_EQ(Read(text, Program::Editor).Font.Name, "Verdana");

  // USERFONT's size overrides the main font only. The balloon takes its own FONT size of 9, and
  // the name stays at the default Tahoma.
  const Skin sizeOnly = Read("[USERFONT]\nPoliceSize=12\n[FONT]\nBalloonPoliceSize=9\n");
  EXPECT_EQ(sizeOnly.Font.Size, 12);
  EXPECT_EQ(sizeOnly.Font.Name, "Tahoma");
  EXPECT_TRUE(sizeOnly.Font.Bold);
  EXPECT_EQ(sizeOnly.BalloonFont.Size, 9);
  EXPECT_EQ(sizeOnly.BalloonFont.Name, "Tahoma");
  // A typed size that is no size falls back to the FONT value, not to 8.
  EXPECT_EQ(Read("[FONT]\nPoliceSize=11\n[USERFONT]\nPoliceSize=abc\n").Font.Size, 11);
  // A negative typed size also falls back to the FONT value rather than to 8.
  EXPECT_EQ(Read("[FONT]\nPoliceSize=11\n[USERFONT]\nPoliceSize=-3\n").Font.Size, 11);
}

TEST(SkinFormat, ColourTextKeepsSystemColours) {
  // ColourText pads to at least six hex digits after "$". Wider values, such as system colours,
  // keep all their digits.
  EXPECT_EQ(ColourText(0xC8D0D4), "$C8D0D4");
  EXPECT_EQ(ColourText(0), "$000000");
  EXPECT_EQ(ColourText(128), "$000080");
  EXPECT_EQ(ColourText(0x8000000F), "$8000000F");
  EXPECT_EQ(ColourText(0xFFFFFFFF), "$FFFFFFFF");
  // ShowColour's second argument is the RGB used when the value is neither plain RGB nor a system
  // index it recognises. Both 0x8000001F and 0x01000000 get 7.
  EXPECT_EQ(ShowColour(0x123456, 7).Rgb, 0x123456u);
  EXPECT_EQ(ShowColour(0x8000000F, 7).SystemIndex, 15);
  EXPECT_FALSE(ShowColour(0x8000001F, 7).SystemIndex.has_value());
  EXPECT_EQ(ShowColour(0x8000001F, 7).Rgb, 7u);
  EXPECT_EQ(ShowColour(0x01000000, 7).Rgb, 7u);
}

TEST(SkinFormat, TheEditorsSaveWritesEveryKeyInItsOrderAndKeepsTheRest) {
  // Updates that are never ended stay in memory: nothing goes to disk.
  IniFile ini("skin.ini", "");
  ini.BeginUpdate();
  WriteDocument(ini, SkinDocument());
  const std::string text = ini.Contents();
  const std::string expectedStart =
      "[FOND]\r\nSkinName=Enter a skin name\r\nBackgroundbmpfile=no-back.bmp\r\nTransparentActivate=0\r\n"
      "TransparentColor=$FF00FF\r\nDuplicateW=\r\nDuplicateH=\r\n[COLOR]\r\nColorBackGround=$C8D0D4\r\n"
      "ClFondRep=$EEEEEE\r\n";
  EXPECT_EQ(text.substr(0, expectedStart.size()), expectedStart);
  // Section headers only need to be present somewhere. Each key piece must come after the key
  // before it.
  const char* order[] = {"[FOND]",           "[COLOR]",         "[POSITION]",        "FormWidth=300",
                         "ListsHeight=340",  "BtnEgaliseur-Left=8", "BarPos-Width=119", "BarPos-AnchorRight=1",
                         "BarPos-AnchorTop=0", "BtnNext-AnchorLeft=0", "[FONT]", "PoliceName=Tahoma",
                         "BalloonPoliceName=Tahoma", "[BUTTON]", "PlayBmpFile=..\\default\\img_play.bmp",
                         "OptionsBmpFile=..\\default\\img_O.bmp", "[INFOBULLE]", "TextBottomDistance=5"};
  std::size_t at = 0;
  for (const char* piece : order) {
    SCOPED_TRACE(piece);
    const std::size_t found = piece[0] == '[' ? text.find(piece) : text.find(piece, at);
    ASSERT_NE(found, std::string::npos);
    // `at` moves only on keys, so header pieces do not constrain where the next key is searched
    // from.
    if (piece[0] != '[') at = found;
  }
  // The sections come in the order their keys are first written.
  EXPECT_LT(text.find("[POSITION]"), text.find("[FONT]"));
  EXPECT_LT(text.find("[FONT]"), text.find("[BUTTON]"));
  EXPECT_LT(text.find("[BUTTON]"), text.find("[INFOBULLE]"));
  // A new document writes no legacy block keys, only per-control ones.
  EXPECT_EQ(text.find("Bouttons"), std::string::npos);

  // Open and save: USERFONT goes, unknown keys and comments stay, decimal
  // colours become "$", system colours stay, per-control values unchanged.
  IniFile edited("skin.ini",
                 "; my skin\r\n[COLOR]\r\nColorBackGround=13160660\r\nClFondRep=$8000000F\r\nMine=keep\r\n"
                 "[USERFONT]\r\nPoliceName=Arial\r\n[POSITION]\r\nBouttonsTop=300\r\nBtnPlay-Left=250\r\n");
  edited.BeginUpdate();
  // The places are read before the save, so the later read of the saved text can be compared with
  // them.
  const Skin read = ReadSkin(edited, Program::Editor);
  // The document is written into the same IniFile it came from, so the comment, Mine=keep and the
  // legacy keys stay where they were.
  WriteDocument(edited, ReadDocument(edited));
  const std::string saved = edited.Contents();
  // A starts-with check: decimal 13160660 is rewritten as $C8D0D4, while the system colour
  // $8000000F is kept as it was.
  EXPECT_EQ(saved.rfind("; my skin\r\n[COLOR]\r\nColorBackGround=$C8D0D4\r\nClFondRep=$8000000F\r\nMine=keep\r\n", 0),
            0u)
      << saved;
  EXPECT_EQ(saved.find("USERFONT"), std::string::npos);
  // BouttonsTop stays in the file with BtnPlay-Left right after it. The read below must then give
  // the same places as before the save.
  EXPECT_NE(saved.find("BouttonsTop=300\r\nBtnPlay-Left=250\r\n"), std::string::npos);
  const Skin again = ReadSkin(IniFile("skin.ini", saved), Program::Editor);
  for (int i = 0; i < kControlCount; ++i) {
    EXPECT_EQ(again.Controls[static_cast<std::size_t>(i)].Left, read.Controls[static_cast<std::size_t>(i)].Left);
    EXPECT_EQ(again.Controls[static_cast<std::size_t>(i)].Top, read.Controls[static_cast<std::size_t>(i)].Top);
  }
  // Saving again changes nothing.
  WriteDocument(edited, ReadDocument(IniFile("skin.ini", saved)));
  // Writing the re-read document over the saved text leaves it byte for byte the same.
  EXPECT_EQ(edited.Contents(), saved);
}

TEST(SkinPaths, RelativeAbsoluteAndOtherDrives) {
  struct Case {
    const char* value;
    const char* resolved;
  } cases[] = {
      {"back.bmp", "C:\\P\\skin\\blue\\back.bmp"},
      {"..\\default\\img_play.bmp", "C:\\P\\skin\\blue\\..\\default\\img_play.bmp"},
      {"art\\b.bmp", "C:\\P\\skin\\blue\\art\\b.bmp"},
      {"D:\\art\\b.bmp", "D:\\art\\b.bmp"},
      {"d:/art/b.bmp", "d:/art/b.bmp"},
      {"\\\\server\\share\\b.bmp", "\\\\server\\share\\b.bmp"},
      {"\\b.bmp", "C:\\P\\skin\\blue\\\\b.bmp"},
      {"", "C:\\P\\skin\\blue\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Values with a drive letter, with either slash, and UNC paths are kept as they are. Other
    // values are appended to the folder, so a leading single backslash gives a doubled one, and an
    // empty value gives the folder itself.
    EXPECT_EQ(ResolveSkinPath("C:\\P\\skin\\blue\\", c.value), c.resolved);
  }
  // A folder without a trailing backslash gets one before the value.
  EXPECT_EQ(ResolveSkinPath("C:\\P\\skin\\blue", "x.bmp"), "C:\\P\\skin\\blue\\x.bmp");
  EXPECT_EQ(RelativeSkinPath("C:\\P\\skin\\blue\\", "C:\\P\\skin\\blue\\back.bmp"), "back.bmp");
  // The folder match ignores case, and going up to a sibling folder is written with "..\\".
  EXPECT_EQ(RelativeSkinPath("C:\\P\\skin\\blue\\", "c:\\p\\SKIN\\default\\img_E.bmp"), "..\\default\\img_E.bmp");
  EXPECT_EQ(RelativeSkinPath("C:\\P\\skin\\blue\\", "C:\\P\\skin\\blue\\art\\b.bmp"), "art\\b.bmp");
  // A file on another drive cannot be made relative, so its full path is returned unchanged.
  EXPECT_EQ(RelativeSkinPath("C:\\P\\skin\\blue\\", "Z:\\tmp\\b.bmp"), "Z:\\tmp\\b.bmp");
  // A value made for another drive resolves to that drive.
  EXPECT_EQ(ResolveSkinPath("C:\\P\\skin\\blue\\", RelativeSkinPath("C:\\P\\skin\\blue\\", "Z:\\tmp\\b.bmp")),
            "Z:\\tmp\\b.bmp");
}

}  // namespace
}  // namespace sv::skin
