// The editor's model of skin.ini: what it shows for a file, what it
// writes (byte for byte on an empty file), what the player makes of it and
// which typed values the player cannot use; the bubble's layout.
#include <gtest/gtest.h>

#include <string>

#include "base/IniFile.h"
#include "skin/SkinDocument.h"
#include "skin/SkinLayout.h"

namespace sv::skin {
namespace {

// Tests the editor's model of skin.ini. ReadDocument turns the text into the fields the editor
// shows, either as typed or as the editor's defaults. WriteDocument writes them back through
// Saved. PlayerSkin and ReadSkin with Program::Player give what the player would use, and
// UnusableNumbers lists the typed values it would replace with defaults. Read and Saved both wrap
// text in an in-memory IniFile named skin.ini, so no test touches the disk. The last test covers
// LayoutBubble and ListItemHeight.
SkinDocument Read(const std::string& text) { return ReadDocument(IniFile("skin.ini", text)); }

// `before` is the file as it stood. The document is written over it, so comments, unknown keys and
// their places survive, as the second test checks.
std::string Saved(const std::string& before, const SkinDocument& document) {
  IniFile ini("skin.ini", before);
  // Never ended: the writes stay in memory.
  ini.BeginUpdate();
  WriteDocument(ini, document);
  return ini.Contents();
}

TEST(SkinDocument, AnEmptyFileShowsTheEditorsDefaultsAndSavesEveryKeyInOrder) {
  const SkinDocument empty = Read("");
  EXPECT_EQ(empty.Text(Field::SkinName), "Enter a skin name");
  EXPECT_EQ(empty.Text(Field::ListsHeight), "340") << "the player's default, so a save changes nothing";
  EXPECT_EQ(empty.Text(Field::DuplicateW), "");
  EXPECT_EQ(empty.Text(Field::ColorTimeText), "$000000");
  // BtnNext's default left of 266 is the same value the expected text below writes as
  // BtnNext-Left=266.
  EXPECT_EQ(empty.Place(ControlId::BtnNext).Left, 266);
  // Only the two bars write Width and AnchorRight. The repeated-column keys DuplicateW and
  // DuplicateH are written with empty values. Every line ends in CRLF.
  const std::string expected =
      "[FOND]\r\nSkinName=Enter a skin name\r\nBackgroundbmpfile=no-back.bmp\r\nTransparentActivate=0\r\n"
      "TransparentColor=$FF00FF\r\nDuplicateW=\r\nDuplicateH=\r\n"
      "[COLOR]\r\nColorBackGround=$C8D0D4\r\nClFondRep=$EEEEEE\r\nClTexteRep=$555555\r\nClSurvolRep=$000080\r\n"
      "ClFondListe=$EEEEEE\r\nClTexteListe=$555555\r\nClPlayingListe=$000080\r\nClSelectedListe=$FFFFFF\r\n"
      "ColorTimeText=$000000\r\nColorFondProgress=$555555\r\nColorFondVolume=$555555\r\nColorProgress=$EEEEEE\r\n"
      "ColorVolume=$EEEEEE\r\n"
      "[POSITION]\r\nFormWidth=300\r\nFormHeight=380\r\nListsLeft=5\r\nListsTop=5\r\nListsWidth=290\r\n"
      "ListsHeight=340\r\n"
      "BtnEgaliseur-Left=8\r\nBtnEgaliseur-Top=349\r\nBtnEgaliseur-AnchorTop=0\r\nBtnEgaliseur-AnchorLeft=1\r\n"
      "BtnOptions-Left=8\r\nBtnOptions-Top=361\r\nBtnOptions-AnchorTop=0\r\nBtnOptions-AnchorLeft=1\r\n"
      "BtnRep-Left=18\r\nBtnRep-Top=349\r\nBtnRep-AnchorTop=0\r\nBtnRep-AnchorLeft=1\r\n"
      "BtnListe-Left=56\r\nBtnListe-Top=349\r\nBtnListe-AnchorTop=0\r\nBtnListe-AnchorLeft=1\r\n"
      "LabelTemps-Left=91\r\nLabelTemps-Top=360\r\nLabelTemps-AnchorTop=0\r\nLabelTemps-AnchorLeft=1\r\n"
      "BarPos-Left=94\r\nBarPos-Top=350\r\nBarPos-Width=119\r\nBarPos-AnchorRight=1\r\nBarPos-AnchorTop=0\r\n"
      "BarPos-AnchorLeft=1\r\n"
      "BarVol-Left=147\r\nBarVol-Top=362\r\nBarVol-Width=66\r\nBarVol-AnchorRight=1\r\nBarVol-AnchorTop=0\r\n"
      "BarVol-AnchorLeft=1\r\n"
      "BtnPrev-Left=216\r\nBtnPrev-Top=349\r\nBtnPrev-AnchorTop=0\r\nBtnPrev-AnchorLeft=0\r\n"
      "BtnPlay-Left=241\r\nBtnPlay-Top=349\r\nBtnPlay-AnchorTop=0\r\nBtnPlay-AnchorLeft=0\r\n"
      "BtnNext-Left=266\r\nBtnNext-Top=349\r\nBtnNext-AnchorTop=0\r\nBtnNext-AnchorLeft=0\r\n"
      "[FONT]\r\nPoliceName=Tahoma\r\nPoliceSize=8\r\nPoliceBold=1\r\nPoliceItalic=0\r\n"
      "BalloonPoliceName=Tahoma\r\nBalloonPoliceSize=8\r\nBalloonPoliceBold=1\r\nBalloonPoliceItalic=0\r\n"
      "[BUTTON]\r\nPlayBmpFile=..\\default\\img_play.bmp\r\nPauseBmpFile=..\\default\\img_pause.bmp\r\n"
      "NextBmpFile=..\\default\\img_next.bmp\r\nPrevBmpFile=..\\default\\img_prec.bmp\r\n"
      "RepBmpFile=..\\default\\img_rep.bmp\r\nListeBmpFile=..\\default\\img_liste.bmp\r\n"
      "EqualizerBmpFile=..\\default\\img_E.bmp\r\nOptionsBmpFile=..\\default\\img_O.bmp\r\n"
      "[INFOBULLE]\r\nBackgroundbmpfile=no-back.bmp\r\nColorBackGround=$EEEEEE\r\nColorText=$555555\r\n"
      "TransparentActivate=0\r\nTransparentColor=$FF00FF\r\nDuplicateW=\r\nDuplicateH=\r\nTextLeftDistance=5\r\n"
      "TextTopDistance=5\r\nTextRightDistance=5\r\nTextBottomDistance=5\r\n";
  // The whole string is compared, so any change in key order, section order, line ending or
  // default breaks this check.
  EXPECT_EQ(Saved("", empty), expected);
  // The player reads back what the editor showed.
  EXPECT_EQ(ReadSkin(IniFile("skin.ini", expected), Program::Player).ListsHeight, 340);
}

TEST(SkinDocument, TextsAreKeptAsTypedAndThePlayerFallsBackWhereItMust) {
  const SkinDocument read = Read(
      "[FONT]\r\nPoliceName=No Such Font\r\nPoliceSize=abc\r\nPoliceItalic=1\r\n"
      "[POSITION]\r\nFormWidth=abc\r\nFormHeight= 200\r\n[FOND]\r\nDuplicateW=0\r\nDuplicateH=x\r\n"
      "[COLOR]\r\nColorBackGround=C8D0D4\r\nClFondRep=$8000000F\r\nClTexteRep=16777216\r\n"
      "[INFOBULLE]\r\nTextLeftDistance=1000000\r\n");
  // The balloon font's defaults are the main font's values as shown.
  EXPECT_EQ(read.Text(Field::BalloonPoliceName), "No Such Font");
  // The balloon size shows the main size's typed "abc" rather than a number, because it takes the
  // shown text and not a parsed value.
  EXPECT_EQ(read.Text(Field::BalloonPoliceSize), "abc");
  EXPECT_TRUE(read.Flag(Field::BalloonPoliceItalic));
  EXPECT_EQ(read.Text(Field::FormWidth), "abc");
  // Colours: an unreadable one shows the default; codes and high bits stay.
  EXPECT_EQ(read.Text(Field::ColorBackGround), "$C8D0D4");
  EXPECT_EQ(read.Text(Field::ClFondRep), "$8000000F");
  // 16777216 is 0x1000000, so a decimal colour is shown in hex with "$", keeping all seven digits.
  EXPECT_EQ(read.Text(Field::ClTexteRep), "$1000000");

  const Skin player = read.PlayerSkin();
  // "abc" cannot be read as a width, so the player uses 300.
  EXPECT_EQ(player.FormWidth, 300) << "the player's default, not the old preview's 400";
  // The leading space in " 200" does not stop the player reading it.
  EXPECT_EQ(player.FormHeight, 200);
  EXPECT_EQ(player.Font.Name, "No Such Font");
  // The typed "abc" size falls back to 8 in the player, even though the editor still shows "abc".
  EXPECT_EQ(player.Font.Size, 8);
  EXPECT_EQ(player.Back.DuplicateW, 0) << "an explicit 0 is the first column";
  EXPECT_FALSE(player.Back.DuplicateH.has_value());
  EXPECT_EQ(player.Bubble.TextLeftDistance, 5) << "the default the editor warns of";

  // FormHeight " 200", DuplicateW=0 and the colours are not listed. BalloonPoliceSize is listed
  // only because it shows the main size's "abc".
  const std::vector<Field> unusable = read.UnusableNumbers();
  const std::vector<Field> expected = {Field::DuplicateH, Field::FormWidth, Field::PoliceSize,
                                       Field::TextLeftDistance, Field::BalloonPoliceSize};
  EXPECT_EQ(unusable, expected);
  EXPECT_TRUE(Read("").UnusableNumbers().empty()) << "empty repeated columns are the documented half";
  // Whatever the editor warns of, the player reads as its default.
  const SkinDocument negative = Read("[POSITION]\r\nFormHeight=-50\r\nListsWidth=-1\r\n[FOND]\r\nDuplicateW=-2\r\n");
  // -2 is refused for DuplicateW. The format tests show that -1 is kept for DuplicateH.
  EXPECT_EQ(negative.UnusableNumbers(), (std::vector<Field>{Field::DuplicateW, Field::FormHeight, Field::ListsWidth}));
  EXPECT_EQ(negative.PlayerSkin().FormHeight, 380);
  EXPECT_EQ(negative.PlayerSkin().ListsWidth, 290);
  EXPECT_FALSE(negative.PlayerSkin().Back.DuplicateW.has_value());
  // Reading the file directly as the player gives the same fallback as PlayerSkin does.
  EXPECT_EQ(ReadSkin(IniFile("skin.ini", "[POSITION]\r\nFormHeight=-50\r\n"), Program::Player).FormHeight, 380);

  // Saved as typed; USERFONT goes; what the editor does not know stays put.
  const std::string saved = Saved("; mine\r\n[USERFONT]\r\nPoliceName=Arial\r\n[FOND]\r\nOwn=1\r\n", read);
  // rfind with position 0 is a starts-with check. The comment stays first, the USERFONT section is
  // gone, and the unknown Own=1 stays ahead of the FOND keys the editor writes.
  EXPECT_EQ(saved.rfind("; mine\r\n[FOND]\r\nOwn=1\r\nSkinName=Enter a skin name\r\n", 0), 0u) << saved;
  EXPECT_NE(saved.find("FormWidth=abc\r\n"), std::string::npos);
  EXPECT_NE(saved.find("PoliceName=No Such Font\r\n"), std::string::npos);
  EXPECT_NE(saved.find("DuplicateW=0\r\n"), std::string::npos);
  // The USERFONT section is dropped on save.
  EXPECT_EQ(saved.find("USERFONT"), std::string::npos);
}

TEST(SkinDocument, DesignPlacesSurviveOpenAndSave) {
  // Legacy block keys shift the defaults; a save writes the shifted places
  // and a second open gives the same ones.
  const std::string file = "[POSITION]\r\nBouttonsTop=300\r\nBouttonsWidth=390\r\nBarPos-AnchorLeft=0\r\n";
  const SkinDocument first = Read(file);
  // BouttonsWidth=390 widens the block by 100 over its default. BtnPlay is not anchored left, so
  // it moves right: 241 + 100 = 341.
  EXPECT_EQ(first.Place(ControlId::BtnPlay).Left, 341);
  // BouttonsTop=300 moves the block up by 45: 349 - 45 = 304.
  EXPECT_EQ(first.Place(ControlId::BtnPlay).Top, 304);
  // Bar widths take the same 100: 119 + 100 = 219.
  EXPECT_EQ(first.Place(ControlId::BarPos).Width, 219);
  // The saved text keeps the legacy keys and adds explicit per-control keys. Reading it again must
  // give every control the same place and anchors.
  const SkinDocument second = Read(Saved(file, first));
  for (int i = 0; i < kControlCount; ++i) {
    const ControlPlace& a = first.Controls[static_cast<std::size_t>(i)];
    const ControlPlace& b = second.Controls[static_cast<std::size_t>(i)];
    EXPECT_EQ(std::tie(a.Left, a.Top, a.Width, a.AnchorTop, a.AnchorLeft, a.AnchorRight),
              std::tie(b.Left, b.Top, b.Width, b.AnchorTop, b.AnchorLeft, b.AnchorRight))
        << ControlPrefix(static_cast<ControlId>(i));
  }
}

TEST(SkinLayout, BubbleAroundItsTextAndListItems) {
  BubbleSkin bubble;
  bubble.TextLeftDistance = 7;
  bubble.TextTopDistance = 3;
  // With no bitmap the text box sits at the left and top distances. The window adds the default
  // right and bottom distance of 5: 7 + 150 + 5 = 162 and 3 + 26 + 5 = 34.
  const BubbleLayout plain = LayoutBubble(bubble, {150, 26}, nullptr);
  EXPECT_EQ(plain.Text, (Box{7, 3, 150, 26}));
  EXPECT_EQ(plain.Window, (Size{162, 34}));
  const Size small{20, 20};
  EXPECT_EQ(LayoutBubble(bubble, {10, 10}, &small).Window, (Size{100, 40})) << "a bitmap sets the minimum";
  const Size large{300, 90};
  // A bitmap larger than the text and its margins gives the window the bitmap's own size.
  EXPECT_EQ(LayoutBubble(bubble, {10, 10}, &large).Window, (Size{300, 90}));
  // Font heights 13 and 14 both give a 16-pixel row, while 15 gives 18.
  EXPECT_EQ(ListItemHeight(13), 16);
  EXPECT_EQ(ListItemHeight(14), 16);
  EXPECT_EQ(ListItemHeight(15), 18);
}

}  // namespace
}  // namespace sv::skin
