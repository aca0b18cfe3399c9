// The text icon: its layout as a pure function, the pixels of the icons it
// makes, and its GDI bookkeeping over many redraws.
#include "desktop/TextTrayIcon.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "forms/SmallImageList.h"
#include "tests/desktop/TrayTestSupport.h"
#include "tests/support/GdiObjects.h"
#include "tests/support/PngFile.h"
#include "tests/support/TempFolder.h"

using desktop::LayoutTextIcon;
using desktop::TextIconKeyColour;
using desktop::TextIconLine;
using desktop::TTextTrayIcon;
using traytest::IconPixels;
using traytest::ReadIcon;
using traytest::ShellRecorder;

namespace {

// Every character 5 pixels wide; the height is given per call.
desktop::TextMeasure FixedMeasure(int height, std::vector<std::string>* asked = nullptr) {
  // The measure ignores which characters it gets: each byte is 5 pixels wide and every call
  // returns the same height, so "AB" measures 10 by height; when asked is given, each measured
  // string is appended to it in call order.
  return [height, asked](std::string_view text) {
    if (asked) asked->emplace_back(text);
    return SIZE{static_cast<LONG>(5 * text.size()), height};
  };
}

TEST(TextIconLayout, OneLineIsCentredThenShifted) {
  auto lines = LayoutTextIcon("A", 0, 0, 0, FixedMeasure(8));
  ASSERT_EQ(lines.size(), 1u);
  // With offset X 2 and Y -1 added later, the centred 5,3 becomes 7,2.
  EXPECT_EQ(lines[0].X, 5);  // (15 - 5) / 2
  EXPECT_EQ(lines[0].Y, 3);  // (15 - 8) / 2
  lines = LayoutTextIcon("A", 2, -1, 0, FixedMeasure(8));
  EXPECT_EQ(lines[0].X, 7);
  EXPECT_EQ(lines[0].Y, 2);
}

TEST(TextIconLayout, WideTextTruncatesTowardsZero) {
  // (15 - 20) / 2 is -2, not -3.
  auto lines = LayoutTextIcon(">>>>", 0, 0, 0, FixedMeasure(16));
  EXPECT_EQ(lines[0].X, -2);
  EXPECT_EQ(lines[0].Y, 0);
  // The ">" is 5 wide, so its centred X of 5 plus offset -12 gives -7, and the line spans -7 to
  // -2, wholly off the left edge.
  lines = LayoutTextIcon(">", -12, 0, 0, FixedMeasure(16));
  EXPECT_EQ(lines[0].X, 5 - 12);
}

TEST(TextIconLayout, TwoLinesOfHeightEightStartAtTheOffset) {
  auto lines = LayoutTextIcon("A\rB", 0, 0, 0, FixedMeasure(8));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Text, "A");
  EXPECT_EQ(lines[1].Text, "B");
  // The first line of a two-line block starts at the centred top, and the second line comes one
  // line height (8) lower.
  EXPECT_EQ(lines[0].Y, 0);  // (15 - 16) / 2
  EXPECT_EQ(lines[1].Y, 8);
  // The fourth argument adds to each line's pitch: 8 + 2 = 10 per line, two lines span 20, (15 -
  // 20) / 2 truncates to -2, plus Y offset 3 gives 1, and the second line sits at 1 + 10 = 11.
  lines = LayoutTextIcon("A\rB", 0, 3, 2, FixedMeasure(8));
  EXPECT_EQ(lines[0].Y, -2 + 3);  // (15 - 20) / 2 + 3
  EXPECT_EQ(lines[1].Y, 8 + 3);
}

TEST(TextIconLayout, LineHeightComesFromTheTextAfterTheFirstBreak) {
  std::vector<std::string> asked;
  // The layout measures its line height before splitting, on the text from the first '\r' onwards,
  // so the first string measured here is "\rC\rD" and not a single line.
  LayoutTextIcon("AB\rC\rD", 0, 0, 0, FixedMeasure(5, &asked));
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked[0], "\rC\rD");
}

TEST(TextIconLayout, LineFeedsStayAndATrailingBreakGivesAnEmptyLine) {
  // Only '\r' splits: the '\n' stays at the start of the next line, and the trailing '\r' yields a
  // third, empty line; three lines of height 4 span 12, so Y starts at 1 and the third line is at
  // 1 + 8 = 9; the empty line measures 0 wide, so X is 15 / 2 = 7.
  auto lines = LayoutTextIcon("A\r\nB\r", 0, 0, 0, FixedMeasure(4));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].Text, "A");
  EXPECT_EQ(lines[1].Text, "\nB");
  EXPECT_EQ(lines[2].Text, "");
  EXPECT_EQ(lines[2].X, 7);
  EXPECT_EQ(lines[0].Y, 1);  // (15 - 12) / 2
  EXPECT_EQ(lines[2].Y, 9);
}

TEST(TextIconLayout, KeyColourAvoidsTheFontColour) {
  EXPECT_EQ(TextIconKeyColour(forms::kColourNone, 0x000000), 0xFFFFFFu);
  // When the background equals the font colour it is inverted: 0x0000FF ^ 0xFFFFFF = 0xFFFF00; a
  // different colour, or a system colour unlike the font's, comes back unchanged.
  EXPECT_EQ(TextIconKeyColour(0x0000FF, 0x0000FF), 0xFFFF00u);
  EXPECT_EQ(TextIconKeyColour(0x00FF00, 0x0000FF), 0x00FF00u);
  EXPECT_EQ(TextIconKeyColour(forms::kColourButtonFace, 0), forms::kColourButtonFace);
  // This value, with the high bit set and COLOR_WINDOWTEXT in the low bits, is matched against
  // GetSysColor(COLOR_WINDOWTEXT) ^ 0xFFFFFF, so a system-colour clash is resolved first and then
  // inverted.
  const forms::ColourValue windowText = 0x80000000u | COLOR_WINDOWTEXT;
  EXPECT_EQ(TextIconKeyColour(windowText, windowText), GetSysColor(COLOR_WINDOWTEXT) ^ 0xFFFFFF);
}

// Each test gets a new icon with a 16-pixel black font; shell is declared before icon, so it is
// constructed first and destroyed after the icon.
class TextTrayIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    icon = forms::NewUnowned<TTextTrayIcon>("");
    icon->Font().SetHeight(16);
    icon->Font().SetColor(0x000000);
  }
  IconPixels Pixels() { return ReadIcon(icon->Icon().Handle()); }

  ShellRecorder shell;
  std::unique_ptr<TTextTrayIcon> icon;
};

// Counts the opaque pixels of the 16x16 icon; 256 means the whole square is opaque.
int InkCount(const IconPixels& pixels) {
  int count = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) count += !pixels.transparent[y][x];
  return count;
}

// The leftmost column with an opaque pixel, or -1.
int LeftmostInk(const IconPixels& pixels) {
  // Scans column by column, so the first opaque pixel found lies in the smallest column.
  for (int x = 0; x < 16; ++x)
    for (int y = 0; y < 16; ++y)
      if (!pixels.transparent[y][x]) return x;
  return -1;
}

TEST_F(TextTrayIconTest, RealColourMakesAnOpaqueSquare) {
  // 0x0000FF is a COLORREF with red in its low byte, and it reads back as 0xFF0000 in the
  // 0x00RRGGBB order ReadIcon gives.
  icon->SetColor(0x0000FF);
  auto pixels = Pixels();
  EXPECT_EQ(InkCount(pixels), 256);
  EXPECT_EQ(pixels.colour[0][0], 0xFF0000u);  // red, as 0x00RRGGBB
  // The last shell call must be the NIM_MODIFY that carries the newly drawn icon handle.
  EXPECT_EQ(shell.Last().message, static_cast<DWORD>(NIM_MODIFY));
  EXPECT_EQ(shell.Last().data.hIcon, icon->Icon().Handle());
}

TEST_F(TextTrayIconTest, NoColourLeavesOnlyTheTextVisible) {
  // With no fill colour the corners stay transparent and the opaque pixels come only from the ">",
  // each of them in the black font colour.
  icon->SetColor(forms::kColourNone);
  icon->SetText(">");
  auto pixels = Pixels();
  EXPECT_TRUE(pixels.transparent[0][0]);
  EXPECT_TRUE(pixels.transparent[15][15]);
  int ink = InkCount(pixels);
  EXPECT_GT(ink, 4);
  EXPECT_LT(ink, 128);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (!pixels.transparent[y][x]) {
        EXPECT_EQ(pixels.colour[y][x], 0u);
      }
}

TEST_F(TextTrayIconTest, ColourOfTheFontKeepsTheTextVisible) {
  // Filling in the font's own colour makes the key colour flip to white, so the square stays fully
  // opaque with black text on white.
  icon->SetColor(0x000000);
  icon->SetText(">");
  auto pixels = Pixels();
  EXPECT_EQ(InkCount(pixels), 256);
  EXPECT_EQ(pixels.colour[0][0], 0xFFFFFFu);
  int black = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) black += pixels.colour[y][x] == 0;
  EXPECT_GT(black, 4);
}

TEST_F(TextTrayIconTest, EachOffsetStepMovesTheTextOneColumn) {
  icon->SetColor(forms::kColourNone);
  icon->SetText(">");
  icon->Options().SetOffsetX(-12);
  // At offset -12 the ">" is centred at 5 and then moved to -7, so less than half of its centred
  // ink remains.
  const int farLeft = InkCount(Pixels());
  icon->Options().SetOffsetX(0);
  const int centred = InkCount(Pixels());
  EXPECT_LT(farLeft, centred / 2);

  int steps = 0;
  for (int offset = -12; offset < 12; ++offset) {
    icon->Options().SetOffsetX(offset);
    const int left = LeftmostInk(Pixels());
    icon->Options().SetOffsetX(offset + 1);
    const int next = LeftmostInk(Pixels());
    // Leftmost columns of 0 may be clipped text and -1 means no ink, so only steps where both
    // columns are positive are counted.
    if (left > 0 && next > 0) {
      EXPECT_EQ(next, left + 1) << "offset " << offset;
      ++steps;
    }
  }
  EXPECT_GT(steps, 5);
}

TEST_F(TextTrayIconTest, StepsThatChangeNoPixelDoNotUpdateTheTray) {
  const auto updates = [this] { return shell.Count(NIM_MODIFY, icon->Identifier()); };
  // The first pass runs without a background; the second keeps the background it sets while the
  // same steps are repeated.
  for (bool withBackground : {false, true}) {
    if (withBackground) {
      forms::IconImage background;
      background.TakeHandle(forms::CopyIconHandle(LoadIconW(nullptr, IDI_APPLICATION)));
      icon->SetBackgroundIcon(background);
    }
    icon->SetText(">");
    icon->Options().SetOffsetX(-40);
    const HICON shown = icon->Icon().Handle();
    const std::size_t before = updates();
    // The text stays wholly left of the square: the picture is the same.
    for (int offset = -39; offset <= -30; ++offset) icon->Options().SetOffsetX(offset);
    EXPECT_EQ(updates(), before) << "background " << withBackground;
    EXPECT_EQ(icon->Icon().Handle(), shown);
    // Bringing the text back changes the picture, and that gives exactly one tray update.
    icon->Options().SetOffsetX(0);
    EXPECT_EQ(updates(), before + 1) << "background " << withBackground;
  }
}

TEST_F(TextTrayIconTest, BorderFramesTheSquare) {
  icon->SetColor(0x0000FF);
  // The border's COLORREF 0xFF0000 (blue) reads back as 0x0000FF on rows 0 and 15 and column 0,
  // while the fill at 1,1 reads red.
  icon->SetBorderColor(0xFF0000);
  icon->SetBorder(true);
  auto pixels = Pixels();
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(pixels.colour[0][i], 0x0000FFu);
    EXPECT_EQ(pixels.colour[15][i], 0x0000FFu);
    EXPECT_EQ(pixels.colour[i][0], 0x0000FFu);
  }
  EXPECT_EQ(pixels.colour[1][1], 0xFF0000u);
}

TEST_F(TextTrayIconTest, TextGoesOverTheBackgroundIcon) {
  forms::PixelBitmap green(16, 16);
  {
    forms::BitmapPainter surface(green);
    // The top half is green and the bottom half is magenta, and MakeMaskedIcon turns the magenta
    // into transparent pixels.
    surface.FillRect(RECT{0, 0, 16, 16}, RGB(255, 0, 255));
    surface.FillRect(RECT{0, 0, 16, 8}, RGB(0, 255, 0));
  }
  forms::IconImage background;
  desktop::TTrayIcon::MakeMaskedIcon(green, background, RGB(255, 0, 255));
  icon->SetColor(forms::kColourNone);
  icon->SetText("");
  icon->SetBackgroundIcon(background);
  auto pixels = Pixels();
  // Ink takes x before y, whereas transparent is indexed [y][x].
  EXPECT_TRUE(pixels.Ink(0, 0, 0x00FF00));
  EXPECT_TRUE(pixels.transparent[15][0]);

  icon->SetText(">");
  pixels = Pixels();
  EXPECT_TRUE(pixels.Ink(0, 0, 0x00FF00));
  EXPECT_TRUE(pixels.transparent[15][0]);
  int black = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) black += pixels.Ink(x, y, 0x000000);
  EXPECT_GT(black, 4);
}

// The player's tray icon as it sets it up: its own icon (a disc with soft,
// partly transparent edges) under a ">" resting just left of it. Drawn by
// its mask alone, as a tray that knows no alpha channel draws it, nothing
// shows outside the disc and nothing inside is black; wherever the ">"
// moves, it shows only over the disc.
TEST_F(TextTrayIconTest, TheProgramsIconShowsNothingOutsideItsDisc) {
  forms::IconImage background;
  background.TakeHandle(forms::IconHandle(static_cast<HICON>(
      LoadImageW(nullptr, svtest::BuiltFile("player/app/Sorivanel.ico").wstring().c_str(), IMAGE_ICON, 16, 16,
                 LR_LOADFROMFILE))));
  ASSERT_FALSE(background.Empty());
  const IconPixels disc = ReadIcon(background.Handle());
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(background.Handle(), &info));
  const auto discColour = traytest::ReadBitmap(info.hbmColor);
  // GetIconInfo hands its colour and mask bitmaps to the caller, who must delete them; the colour
  // pixels were read first.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  icon->Font().SetName("Small Fonts");
  icon->Font().SetBold(true);
  icon->Options().SetOffsetX(-12);
  icon->Options().SetOffsetY(-1);
  icon->SetText(">");
  icon->SetBackgroundIcon(background);
  const IconPixels shown = Pixels();

  // For a look: both icons as the mask shows them, on a grey ground, eight
  // times their size, the program's on the left.
  constexpr int kScale = 8;
  // The PNG holds two 128-pixel-wide pictures with an 8-pixel gap between them: 2 * 16 * 8 + 8 =
  // 264 columns.
  constexpr int kWidth = 2 * 16 * kScale + kScale;
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(kWidth * 16 * kScale), 0xC8C8C8);
  for (int y = 0; y < 16 * kScale; ++y)
    for (int x = 0; x < 16 * kScale; ++x) {
      // Each icon pixel becomes an 8x8 block, and the tray's icon is drawn 136 columns to the
      // right of the program's.
      const int px = x / kScale, py = y / kScale;
      const auto at = static_cast<std::size_t>(y * kWidth + x);
      if (!disc.transparent[py][px]) picture[at] = disc.colour[py][px];
      if (!shown.transparent[py][px]) picture[at + 16 * kScale + kScale] = shown.colour[py][px];
    }
  svtest::SavePng(kWidth, 16 * kScale, picture, svtest::PathToUtf8(svtest::BuiltFile("tests/desktop") / "tray-icon.png"));

  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // The top byte is the alpha, and the mask must be transparent exactly where alpha is 128 or
      // less: alpha 128 is transparent, 129 is opaque.
      const std::uint32_t alpha = discColour[static_cast<std::size_t>(y * 16 + x)] >> 24;
      EXPECT_EQ(disc.transparent[y][x], alpha <= 128) << "the program's icon at " << x << "," << y;
      EXPECT_TRUE(disc.transparent[y][x] || disc.colour[y][x] != 0) << "the program's icon at " << x << "," << y;
      // At the starting offset -12 the tray icon's mask must equal the disc's, and none of its
      // opaque pixels may be black.
      EXPECT_EQ(shown.transparent[y][x], disc.transparent[y][x]) << "the tray's icon at " << x << "," << y;
      EXPECT_TRUE(shown.transparent[y][x] || shown.colour[y][x] != 0) << "the tray's icon at " << x << "," << y;
    }
  int inked = 0;
  // Across all 25 offsets the mask must stay the disc's, while black ink over the disc is summed;
  // at least one such pixel must appear.
  for (int offset = -12; offset <= 12; ++offset) {
    icon->Options().SetOffsetX(offset);
    const IconPixels moved = Pixels();
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(moved.transparent[y][x], disc.transparent[y][x]) << "offset " << offset << " at " << x << "," << y;
        inked += moved.Ink(x, y, 0x000000);
      }
  }
  EXPECT_GT(inked, 0) << "the text never showed over the disc";
}

TEST_F(TextTrayIconTest, OptionsAreCopiedAndRedrawnOnce) {
  icon->SetText(">");
  int updates = 0;
  desktop::TOffsetOptions other;
  other.SetOffsetX(3);
  other.SetOffsetY(-2);
  other.SetLineDistance(1);
  const std::size_t before = shell.calls.size();
  // SetOptions takes all three values and redraws with a single NIM_MODIFY.
  icon->SetOptions(other);
  for (std::size_t i = before; i < shell.calls.size(); ++i) updates += shell.calls[i].message == NIM_MODIFY;
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(icon->Options().OffsetX(), 3);
  EXPECT_EQ(icon->Options().OffsetY(), -2);
  EXPECT_EQ(icon->Options().LineDistance(), 1);

  // The same value again changes nothing.
  const std::size_t calls = shell.calls.size();
  // Setting the offset to the value it already has makes no shell call at all.
  icon->Options().SetOffsetX(3);
  EXPECT_EQ(shell.calls.size(), calls);
}

TEST_F(TextTrayIconTest, RedrawingStopsCycling) {
  auto list = forms::NewUnowned<forms::SmallImageList>("");
  icon->SetIconList(list.get());
  icon->SetCycleInterval(50);
  icon->SetCycleIcons(true);
  // Setting the text turns off cycling, even though a list, an interval and cycling were all set
  // first.
  icon->SetText("1");
  EXPECT_FALSE(icon->CycleIcons());
}

TEST_F(TextTrayIconTest, ThousandRedrawsLeakNoGdiObject) {
  icon->SetColor(forms::kColourNone);
  icon->SetText(">");
  icon->Options().SetOffsetX(1);
  // The count is taken after one redraw at offset 1, so each of the 1000 alternating redraws must
  // release what it creates.
  const long before = svtest::GdiObjects(GetCurrentProcess());
  ASSERT_GT(before, 0);
  for (int i = 0; i < 1000; ++i) icon->Options().SetOffsetX(i % 2);
  EXPECT_EQ(svtest::GdiObjects(GetCurrentProcess()), before);

  forms::IconImage background;
  background.TakeHandle(forms::CopyIconHandle(LoadIconW(nullptr, IDI_APPLICATION)));
  icon->SetBackgroundIcon(background);
  icon->SetBorder(true);
  const long withBackground = svtest::GdiObjects(GetCurrentProcess());
  // The second round repeats the check with a background and a border, moving Y between 0 and 1.
  for (int i = 0; i < 1000; ++i) icon->Options().SetOffsetY(i % 2);
  EXPECT_EQ(svtest::GdiObjects(GetCurrentProcess()), withBackground);
}

}  // namespace
