// The main window's controls: the owner-drawn list (its notifications come
// back from the parent window), the 64-bit progress bar, grouped speed
// buttons, the picture view, and what the automation interface reads of
// them.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "forms/Automation.h"
#include "forms/ComboBox.h"
#include "forms/Edit.h"
#include "forms/GdiObject.h"
#include "forms/ImageView.h"
#include "forms/ListBox.h"
#include "forms/Panel.h"
#include "forms/PixelBitmap.h"
#include "forms/ProgressBar.h"
#include "forms/ShortcutMenu.h"
#include "forms/SpeedButton.h"
#include "forms/Splitter.h"
#include "forms/TreeView.h"
#include "forms/Wide.h"
#include "forms/Capture.h"
#include "tests/forms/AppFixture.h"
#include "tests/support/PngFile.h"
#include "tests/support/TestSupport.h"

namespace {

using forms::Bounds;
using forms::MouseButton;
using forms::ShiftState;
using forms::TComponent;
using formstest::TFormProbe;

// Fixture shared by every case below: each case starts from a fresh probe form with a 400x300
// frame at (50,50). Its helpers paint that form, click it and ask the automation channel about it.
class ControlsTest : public formstest::ApplicationTest {
 protected:
  // The base set-up runs first and provides app; controls made later in a case take this form as
  // owner and, mostly, as parent.
  void SetUp() override {
    ApplicationTest::SetUp();
    form = app->CreateForm<TFormProbe>();
    form->SetBounds(50, 50, 400, 300);
  }

  // What the form shows, painted into memory.
  std::unique_ptr<forms::PixelBitmap> Snapshot() {
    // The bitmap is the size of the client area, so pixel coordinates in the checks are the form's
    // client coordinates.
    auto bitmap = std::make_unique<forms::PixelBitmap>(form->ClientWidth(), form->ClientHeight());
    forms::BitmapPainter painter(*bitmap);
    form->PaintTo(painter.DC());
    return bitmap;
  }

  // Sends the press and then the release to the window at the same client point, so a control sees
  // a whole click without the real mouse. Passing WM_LBUTTONDBLCLK as down makes it a double
  // click. The messages are sent rather than posted, so handlers have run by the time it returns.
  void Press(HWND window, int x, int y, UINT down = WM_LBUTTONDOWN) {
    SendMessageW(window, down, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }

  // Asks the automation channel for one control's state as text. The request is "state", the form
  // class and the control name, tab separated. A refused request is recorded as a failure that
  // shows the reply. The reply is returned either way, and callers search it for "Key=value"
  // lines.
  std::string State(const std::string& name) {
    forms::AutomationChannel channel(*app);
    std::string reply;
    EXPECT_TRUE(channel.Answer("state\tTFormProbe\t" + name, reply)) << reply;
    return reply;
  }

  // Set in SetUp; the application owns it, not the fixture.
  TFormProbe* form = nullptr;
};

// Every list here has 16-pixel items in a 200x100 box, so at top index 0 item i spans y 16*i to
// 16*i+15. The click and hit-test coordinates below rest on that. Item texts start with a space.
forms::ListBox* MakeList(TComponent* owner, forms::WindowedControl* parent, int items) {
  auto* list = forms::New<forms::ListBox>(owner, "List1", parent, Bounds{0, 0, 200, 100});
  list->SetItemHeight(16);
  for (int i = 0; i < items; ++i) list->Add(" song " + std::to_string(i));
  return list;
}

TEST_F(ControlsTest, ListEditsKeepTextsAndBadIndicesRaise) {
  auto* list = MakeList(form, form, 0);
  // An empty list has no current item.
  EXPECT_EQ(list->ItemIndex(), -1);
  list->Add("b");
  list->Insert(0, "a");
  // An index past the end appends, giving a, b, d; the next insert at 2 then gives a, b, c, d.
  list->Insert(99, "d");
  list->Insert(2, "c \xc3\xa9\xe2\x82\xac &x");  // UTF-8 and a would-be prefix
  ASSERT_EQ(list->Count(), 4);
  EXPECT_EQ(list->Item(0), "a");
  EXPECT_EQ(list->Item(2), "c \xc3\xa9\xe2\x82\xac &x");
  EXPECT_EQ(list->Item(3), "d");
  // Removing "b" shifts the later items down, so the text that was at 2 is now at 1, and only
  // indices 0 to 2 remain.
  list->Delete(1);
  EXPECT_EQ(list->Item(1), "c \xc3\xa9\xe2\x82\xac &x");
  // Reads, deletes and writes out of range raise instead of being clamped.
  EXPECT_THROW(list->Item(3), sv::Exception);
  EXPECT_THROW(list->Delete(-1), sv::Exception);
  EXPECT_THROW(list->SetItem(5, "x"), sv::Exception);
  list->Clear();
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(list->ItemIndex(), -1);
}

TEST_F(ControlsTest, ListReplaceInPlaceKeepsSelectionCaretAndScroll) {
  auto* list = MakeList(form, form, 30);
  // SetItemIndex makes item 5 the only selected item and the caret; 7 and 8 are added next, giving
  // three selected items.
  list->SetItemIndex(5);
  list->SetSelected(7, true);
  list->SetSelected(8, true);
  list->SetTopIndex(4);
  int caret = list->ItemIndex();
  // Replacing a selected item, an unselected one and the caret item must keep each item's
  // selection, the caret and the top index.
  list->SetItem(7, " renamed");
  list->SetItem(6, " other");
  list->SetItem(caret, " caret");
  EXPECT_EQ(list->Count(), 30);
  EXPECT_EQ(list->Item(7), " renamed");
  EXPECT_TRUE(list->Selected(5));
  EXPECT_TRUE(list->Selected(7));
  EXPECT_FALSE(list->Selected(6));
  EXPECT_EQ(list->SelCount(), 3);
  EXPECT_EQ(list->ItemIndex(), caret);
  EXPECT_EQ(list->TopIndex(), 4);
}

TEST_F(ControlsTest, ListMultipleSelection) {
  auto* list = MakeList(form, form, 6);
  // SetItemIndex clears the select-all, leaving one item selected, and that item becomes the
  // anchor for shift clicks.
  list->SelectAll();
  EXPECT_EQ(list->SelCount(), 6);
  list->SetItemIndex(2);
  EXPECT_EQ(list->SelCount(), 1);
  EXPECT_TRUE(list->Selected(2));
  EXPECT_EQ(list->ItemIndex(), 2);
  // A shift click extends from the item chosen last, as the list's own
  // mouse handling does.
  SendMessageW(list->Handle(), WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(10, 5 * 16 + 3));
  SendMessageW(list->Handle(), WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(10, 5 * 16 + 3));
  // y = 5*16+3 lies in item 5, so the range runs from anchor 2 to 5, covering items 2, 3, 4 and 5.
  EXPECT_EQ(list->SelCount(), 4);
  EXPECT_EQ(list->ItemIndex(), 5);
  // The caret moved from code leaves the selection, and the next shift
  // click still extends from the item the user chose.
  list->SetCaretIndex(0);
  EXPECT_EQ(list->ItemIndex(), 0);
  EXPECT_EQ(list->SelCount(), 4);
  // 6 is past the last of six items, so the caret stays at 0.
  list->SetCaretIndex(6);
  EXPECT_EQ(list->ItemIndex(), 0);
  SendMessageW(list->Handle(), WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(10, 4 * 16 + 3));
  SendMessageW(list->Handle(), WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(10, 4 * 16 + 3));
  // From anchor 2 to item 4 gives three items; the earlier range to 5 is replaced, not added to.
  EXPECT_EQ(list->SelCount(), 3);
  EXPECT_TRUE(list->Selected(2));
  EXPECT_FALSE(list->Selected(1));
  list->SetSelected(5, true);
  list->SetSelected(0, true);
  list->SetSelected(3, false);
  // The selection is now 0, 2, 4 and 5.
  EXPECT_EQ(list->SelCount(), 4);
  // -1 clears the whole selection, not just the caret.
  list->SetItemIndex(-1);
  EXPECT_EQ(list->SelCount(), 0);
}

TEST_F(ControlsTest, ListItemAtPosFollowsScrollAndIsEmptyBelowTheItems) {
  auto* list = MakeList(form, form, 20);
  // The hit-test divides y by the item height and adds the top index: y = 33 gives 2, or 12 once
  // the list is scrolled to 10.
  EXPECT_EQ(list->ItemAtPos(5, 0), 0);
  EXPECT_EQ(list->ItemAtPos(5, 33), 2);
  list->SetTopIndex(10);
  EXPECT_EQ(list->ItemAtPos(5, 33), 12);
  // A point left of the client area finds no item.
  EXPECT_EQ(list->ItemAtPos(-1, 33), -1);
  list->Clear();
  list->Add("one");
  EXPECT_EQ(list->ItemAtPos(5, 3), 0);
  // y = 20 is where a second item would be; with one item that is empty space, so the result is
  // -1.
  EXPECT_EQ(list->ItemAtPos(5, 20), -1);
}

TEST_F(ControlsTest, ListDrawingAndDoubleClickComeBackThroughTheParentPanel) {
  auto* panel = forms::New<forms::Panel>(form, "Panel_Listes", form, Bounds{10, 10, 300, 200});
  // The list's parent is the panel, so its owner-draw and command notifications reach the panel's
  // window, and the panel must hand them to the list.
  auto* list = MakeList(form, panel, 3);
  std::vector<int> drawn;
  list->OnDrawItem = [&](forms::ListBox& sender, int index, HDC dc, const RECT& rect, bool, bool) {
    EXPECT_EQ(&sender, list);
    // With the list unscrolled, each item's rectangle starts at its index times the 16-pixel
    // height.
    EXPECT_EQ(rect.top, index * 16);
    drawn.push_back(index);
    FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  };
  int doubleClicks = 0;
  int indexAtPress = -2;
  list->OnDblClick = [&](TComponent*) { ++doubleClicks; };
  list->OnMouseDown = [&](TComponent*, MouseButton, ShiftState, int, int) { indexAtPress = list->ItemIndex(); };
  form->ShowNoActivate();
  // Paints the shown form at once, so the draw handler has run for every visible item before the
  // check.
  UpdateWindow(form->Handle());
  app->ProcessMessages();
  // Painting may draw an item more than once, so the indices are sorted and deduplicated before
  // comparing.
  std::sort(drawn.begin(), drawn.end());
  drawn.erase(std::unique(drawn.begin(), drawn.end()), drawn.end());
  EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2}));
  // The mouse events see the selection the click made.
  Press(list->Handle(), 10, 16 + 4);
  EXPECT_EQ(indexAtPress, 1);
  EXPECT_EQ(doubleClicks, 0);
  Press(list->Handle(), 10, 16 + 4, WM_LBUTTONDBLCLK);
  EXPECT_EQ(doubleClicks, 1);
  // Notifications of another parent's list are not taken for this one's.
  SendMessageW(form->Handle(), WM_COMMAND, MAKEWPARAM(0, LBN_DBLCLK), reinterpret_cast<LPARAM>(list->Handle()));
  EXPECT_EQ(doubleClicks, 1);
}

TEST_F(ControlsTest, ListWithoutDrawHandlerDrawsItsTexts) {
  auto* list = MakeList(form, form, 2);
  list->SetItemIndex(1);
  // Same size as the list, so the bitmap's pixels map one to one onto its client area.
  forms::PixelBitmap bitmap(200, 100);
  {
    forms::BitmapPainter painter(bitmap);
    // WM_PRINTCLIENT makes the list paint its client area into the given DC without the form being
    // shown.
    SendMessageW(list->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(painter.DC()), PRF_CLIENT);
  }
  COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  COLORREF window = GetSysColor(COLOR_WINDOW);
  int textPixels = 0;
  // Scans the middle line of item 0. Any pixel not in the window colour counts as drawn text, and
  // more than three such pixels means text is there.
  for (int x = 0; x < 100; ++x) textPixels += bitmap.Pixel(x, 8) != window;
  EXPECT_GT(textPixels, 3);
  // x = 150 is right of item 1's short text and y = 24 is inside that item, so the selected row's
  // background must be the highlight colour across the item's width.
  EXPECT_EQ(bitmap.Pixel(150, 16 + 8), highlight);
}

TEST_F(ControlsTest, ProgressBarKeepsSixtyFourBitValuesExactly) {
  auto* bar = forms::New<forms::ProgressBar>(form, "ProgressBar1", form, Bounds{0, 0, 200, 12});
  // Values past the 32-bit range show that the control keeps 64-bit positions itself, not only
  // what the window holds.
  constexpr std::int64_t kGiB = 1024LL * 1024 * 1024;
  bar->SetMax(5 * kGiB);
  bar->SetPosition(4 * kGiB + 7);
  EXPECT_EQ(bar->Position(), 4 * kGiB + 7);
  EXPECT_EQ(bar->Max(), 5 * kGiB);
  // The window shows four fifths of its own range.
  auto windowMax = SendMessageW(bar->Handle(), PBM_GETRANGE, FALSE, 0);
  auto windowPos = SendMessageW(bar->Handle(), PBM_GETPOS, 0, 0);
  // (4 GiB + 7) / 5 GiB is 0.8 plus about 1.3e-9, so the scaled window position must give the same
  // ratio within 1e-6.
  EXPECT_NEAR(static_cast<double>(windowPos) / static_cast<double>(windowMax), 0.8, 1e-6);
  // Positions are clamped into 0 to Max: 6 GiB becomes 5 GiB, and -3 becomes 0.
  bar->SetPosition(6 * kGiB);
  EXPECT_EQ(bar->Position(), 5 * kGiB);
  bar->SetPosition(-3);
  EXPECT_EQ(bar->Position(), 0);
  bar->SetPosition(3 * kGiB);
  // Lowering Max below the position pulls the position down with it, so 3 GiB becomes 100.
  bar->SetMax(100);
  EXPECT_EQ(bar->Position(), 100);
  // Small ranges reach the window unchanged.
  bar->SetPosition(42);
  EXPECT_EQ(SendMessageW(bar->Handle(), PBM_GETPOS, 0, 0), 42);
  // With FALSE, PBM_GETRANGE returns the high limit.
  EXPECT_EQ(SendMessageW(bar->Handle(), PBM_GETRANGE, FALSE, 0), 100);
  // A negative maximum is treated as 0, and the position follows it down.
  bar->SetMax(-5);
  EXPECT_EQ(bar->Max(), 0);
  EXPECT_EQ(bar->Position(), 0);
}

TEST_F(ControlsTest, ProgressBarDragKeepsTheMouseUntilReleased) {
  // The last argument makes the bar vertical, as the style check shows; the mouse coordinates
  // below do not depend on it.
  auto* bar = forms::New<forms::ProgressBar>(form, "ProgressBar2", form, Bounds{0, 0, 104, 12}, true);
  EXPECT_TRUE(GetWindowLongPtrW(bar->Handle(), GWL_STYLE) & PBS_VERTICAL);
  std::vector<std::string> log;
  bar->OnMouseDown = [&](TComponent*, MouseButton, ShiftState, int x, int) {
    log.push_back("down " + std::to_string(x));
  };
  bar->OnMouseMove = [&](TComponent*, ShiftState shift, int x, int) {
    log.push_back("move " + std::to_string(x) + ((shift & forms::kLeftButton) ? " held" : ""));
  };
  bar->OnMouseUp = [&](TComponent*, MouseButton, ShiftState, int x, int) { log.push_back("up " + std::to_string(x)); };
  SendMessageW(bar->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 5));
  // Pressing takes the mouse capture, so later moves outside the 104-pixel width still reach the
  // bar.
  EXPECT_EQ(GetCapture(), bar->Handle());
  // x = 300 is far past the bar's width; the move is still reported, with the left-button flag
  // set.
  SendMessageW(bar->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 5));
  SendMessageW(bar->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(300, 5));
  // Releasing the button gives the capture back.
  EXPECT_NE(GetCapture(), bar->Handle());
  EXPECT_EQ(log, (std::vector<std::string>{"down 50", "move 300 held", "up 300"}));
}

std::shared_ptr<forms::PixelBitmap> RedSquareOnWhite() {
  // An 8x8 glyph holding a red 4x4 square at (2,2) on white, so its corners are the white that
  // drawing leaves transparent.
  auto glyph = std::make_shared<forms::PixelBitmap>(8, 8);
  forms::BitmapPainter painter(*glyph);
  painter.FillRect(RECT{0, 0, 8, 8}, RGB(255, 255, 255));
  painter.FillRect(RECT{2, 2, 6, 6}, RGB(255, 0, 0));
  return glyph;
}

TEST_F(ControlsTest, SpeedButtonGroupKeepsAtMostOneDown) {
  std::vector<forms::SpeedButton*> buttons;
  std::vector<std::string> clicks;
  for (int i = 0; i < 3; ++i) {
    // The buttons are 25 wide, 30 apart and all in group 1, so button i covers x from 30*i to
    // 30*i+24.
    auto* button = forms::New<forms::SpeedButton>(form, "SpdBtn" + std::to_string(i), form, Bounds{i * 30, 0, 25, 25});
    button->SetGroupIndex(1);
    button->OnClick = [&clicks, button](TComponent*) {
      // Records Down as seen inside OnClick, which shows whether the state changed before the
      // click was reported.
      clicks.push_back(button->Name() + (button->Down() ? " down" : " up"));
    };
    buttons.push_back(button);
  }
  // The buttons receive the form's mouse messages: the press goes to the form at x = 30*i+10,
  // which is inside button i.
  auto click = [&](int i) { Press(form->Handle(), i * 30 + 10, 10); };
  click(0);
  click(1);
  EXPECT_FALSE(buttons[0]->Down());
  EXPECT_TRUE(buttons[1]->Down());
  click(1);  // without AllowAllUp the down button stays down
  EXPECT_TRUE(buttons[1]->Down());
  EXPECT_EQ(clicks, (std::vector<std::string>{"SpdBtn0 down", "SpdBtn1 down", "SpdBtn1 down"}));
  // In a group without AllowAllUp, code cannot lift the one down button either.
  buttons[1]->SetDown(false);
  EXPECT_TRUE(buttons[1]->Down());
  for (auto* button : buttons) button->SetAllowAllUp(true);
  click(1);
  EXPECT_FALSE(buttons[1]->Down());
  buttons[2]->SetDown(true);
  // Putting 0 down from code lifts 2, the button that was down in the same group.
  buttons[0]->SetDown(true);
  EXPECT_FALSE(buttons[2]->Down());
  // Another group, or none, is left alone.
  auto* loner = forms::New<forms::SpeedButton>(form, "Loner", form, Bounds{100, 0, 25, 25});
  // Group index 0 means no group, and such a button does not stay down.
  loner->SetDown(true);
  EXPECT_FALSE(loner->Down());
  // Group 2 holds only the loner, so putting it down leaves button 0 of group 1 down.
  loner->SetGroupIndex(2);
  loner->SetDown(true);
  EXPECT_TRUE(loner->Down());
  EXPECT_TRUE(buttons[0]->Down());
  // Released away from the button: no click, no change.
  clicks.clear();
  // x = 40 is inside button 1 (30 to 54); the release at (390, 290) is outside every button.
  SendMessageW(form->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 10));
  SendMessageW(form->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(390, 290));
  EXPECT_TRUE(clicks.empty());
  EXPECT_FALSE(buttons[1]->Down());
}

TEST_F(ControlsTest, SpeedButtonGlyphIsCentredTransparentAndDimmedWhenDisabled) {
  // The form's colour is what must show through the glyph's transparent parts.
  form->SetColor(0x00FF00);
  // A 20x20 button at (10,10) puts the 8x8 glyph at 10 + (20 - 8) / 2 = 16, so the red square
  // covers 18 to 21 and (20,20) falls inside it.
  auto* button = forms::New<forms::SpeedButton>(form, "SpdBtnPlay", form, Bounds{10, 10, 20, 20});
  button->SetGlyph(RedSquareOnWhite());
  auto shot = Snapshot();
  // The 8x8 glyph sits at (16,16); white, its bottom-left colour, is not drawn.
  EXPECT_EQ(shot->Pixel(20, 20), RGB(255, 0, 0));
  EXPECT_EQ(shot->Pixel(16, 16), RGB(0, 255, 0));
  button->SetEnabled(false);
  shot = Snapshot();
  // A disabled glyph is drawn in grey, with equal red, green and blue parts, while the transparent
  // corner stays the form's colour.
  COLORREF dimmed = shot->Pixel(20, 20);
  EXPECT_EQ(GetRValue(dimmed), GetGValue(dimmed));
  EXPECT_EQ(GetGValue(dimmed), GetBValue(dimmed));
  EXPECT_EQ(shot->Pixel(16, 16), RGB(0, 255, 0));
}

// Each pixel's bytes are blue, green, red, so the first pixel's red is left and the second pixel's
// blue is right. Bytes 6 and 7 are padding, set to 0xEE so a change to them can be told apart.
std::vector<std::uint8_t> TwoPixels(std::uint8_t left, std::uint8_t right) {
  // One row of two BGR pixels padded to 8 bytes: left red-ish, right blue.
  return {0, 0, left, right, 0, 0, 0xEE, 0xEE};
}

TEST_F(ControlsTest, ImageViewStretchesItsPictureAndTellsPicturesApart) {
  form->SetColor(0x00FF00);
  auto* image = forms::New<forms::ImageView>(form, "ImgPreviewAlbum", form, Bounds{0, 0, 40, 20});
  // With no picture the checksum is 0.
  EXPECT_EQ(image->PictureChecksum(), 0u);
  // Width 2, height 1, stride 8.
  image->SetPicture(2, 1, TwoPixels(255, 255), 8);
  std::uint32_t first = image->PictureChecksum();
  auto shot = Snapshot();
  // Halftone stretching blends neighbours: each half keeps its colour's lead.
  COLORREF left = shot->Pixel(2, 10);
  COLORREF right = shot->Pixel(37, 10);
  EXPECT_GT(GetRValue(left), 200);
  EXPECT_LT(GetBValue(left), 60);
  EXPECT_GT(GetBValue(right), 200);
  EXPECT_LT(GetRValue(right), 60);
  // x = 45 is outside the 40-pixel view, so the form's colour shows there.
  EXPECT_EQ(shot->Pixel(45, 10), RGB(0, 255, 0));
  // Padding bytes are not part of the picture.
  auto padded = TwoPixels(255, 255);
  // Byte 6 lies past the six bytes of the two pixels.
  padded[6] = 1;
  image->SetPicture(2, 1, padded, 8);
  EXPECT_EQ(image->PictureChecksum(), first);
  // One red byte of 254 instead of 255 changes the checksum.
  image->SetPicture(2, 1, TwoPixels(254, 255), 8);
  EXPECT_NE(image->PictureChecksum(), first);
  // Sizes that do not match the bytes change nothing.
  std::uint32_t shown = image->PictureChecksum();
  // Height 2 would need 16 bytes at stride 8, a stride of 6 is refused with these 8 bytes, and a
  // width of 0x40000000 pixels cannot fit an 8-byte stride. Each call raises and leaves the shown
  // picture as it was.
  EXPECT_THROW(image->SetPicture(2, 2, TwoPixels(1, 1), 8), sv::Exception);
  EXPECT_THROW(image->SetPicture(2, 1, TwoPixels(1, 1), 6), sv::Exception);
  EXPECT_THROW(image->SetPicture(0x40000000, 1, TwoPixels(1, 1), 8), sv::Exception);
  EXPECT_EQ(image->PictureChecksum(), shown);
  image->ClearPicture();
  EXPECT_FALSE(image->HasPicture());
  // After clearing, the view paints nothing of its own, and the form's colour shows.
  EXPECT_EQ(Snapshot()->Pixel(2, 10), RGB(0, 255, 0));
}

TEST_F(ControlsTest, ImageViewDoubleClick) {
  auto* image = forms::New<forms::ImageView>(form, "ImgPreviewAlbum", form, Bounds{0, 0, 40, 20});
  int doubleClicks = 0;
  image->OnDblClick = [&](TComponent*) { ++doubleClicks; };
  // The view gets its clicks through the form: the press at (5,5) goes to the form's window and
  // lands inside the view. A single click must not count as a double click.
  Press(form->Handle(), 5, 5);
  EXPECT_EQ(doubleClicks, 0);
  Press(form->Handle(), 5, 5, WM_LBUTTONDBLCLK);
  EXPECT_EQ(doubleClicks, 1);
}

// Walks the whole tree in display order, each parent before its children, starting from the first
// root. Each entry is the node's level followed by its text.
std::vector<std::string> TreeOrder(const forms::TreeView& tree) {
  std::vector<std::string> order;
  for (forms::TreeNode node = tree.FirstChild(nullptr); node; node = tree.Next(node))
    order.push_back(std::to_string(tree.Level(node)) + tree.Text(node));
  return order;
}

TEST_F(ControlsTest, TreeNodesKeepTreeOrderLongTextsAndSortByTheGivenComparison) {
  auto* tree = forms::New<forms::TreeView>(form, "TreeView1", form, Bounds{0, 0, 200, 200});
  // Nodes added under one parent keep the order they were added in, whatever their texts.
  forms::TreeNode music = tree->Add(nullptr, "C:\\Music\\");
  forms::TreeNode b = tree->Add(music, "b");
  tree->Add(music, "B");
  forms::TreeNode a = tree->Add(music, "a \xc3\xa9t\xc3\xa9");
  tree->Add(b, "z.m3u");
  tree->Add(b, "y");
  const std::string longName(700, 'x');
  // A 700-character text must come back whole.
  tree->Add(nullptr, "D:\\" + longName);
  EXPECT_EQ(tree->Count(), 7);
  EXPECT_EQ(TreeOrder(*tree), (std::vector<std::string>{"0C:\\Music\\", "1b", "2z.m3u", "2y", "1B",
                                                        "1a \xc3\xa9t\xc3\xa9", "0D:\\" + longName}));
  EXPECT_EQ(tree->Parent(b), music);
  EXPECT_EQ(tree->Parent(music), nullptr);
  // The null node stands for the tree's root and reports level 0, the same as the root nodes.
  EXPECT_EQ(tree->Level(nullptr), 0);

  // Letter case counts in the caller's comparison; the sort reaches the
  // grandchildren only when asked.
  const auto compare = [](const std::string& x, const std::string& y) { return x.compare(y); };
  // Not recursive, so b's children keep their order z.m3u, y.
  tree->SortChildren(music, compare, false);
  EXPECT_EQ(TreeOrder(*tree), (std::vector<std::string>{"0C:\\Music\\", "1B", "1a \xc3\xa9t\xc3\xa9", "1b", "2z.m3u",
                                                        "2y", "0D:\\" + longName}));
  // Recursive from the root: the roots C and D keep their order, and b's children become y, z.m3u
  // at positions 4 and 5.
  tree->SortChildren(nullptr, compare, true);
  EXPECT_EQ(TreeOrder(*tree)[4], "2y");
  EXPECT_EQ(TreeOrder(*tree)[5], "2z.m3u");

  EXPECT_FALSE(tree->Expanded(music));
  tree->SetExpanded(music, true);
  EXPECT_TRUE(tree->Expanded(music));
  tree->Select(a);
  EXPECT_EQ(tree->Selected(), a);
  tree->SetText(a, "renamed");
  EXPECT_EQ(tree->Text(tree->Selected()), "renamed");
  // The automation reply lists the count, the selected node's text and the hot node's text (empty
  // here), then each node in display order as level|text.
  const std::string state = State("TreeView1");
  EXPECT_NE(state.find("Count=7\nSelected=renamed\nHot=\nNode0=0|C:\\Music\\\nNode1=1|B\n"), std::string::npos)
      << state;

  // Deleting b also removes its two children, so 7 - 3 = 4 nodes remain.
  tree->Delete(b);
  EXPECT_EQ(tree->Count(), 4);
  // Begin and end updates nest; the tree is compared only after both pairs have closed.
  tree->BeginUpdate();
  tree->BeginUpdate();
  tree->Clear();
  tree->EndUpdate();
  tree->EndUpdate();
  EXPECT_EQ(tree->Count(), 0);
  EXPECT_EQ(tree->FirstChild(nullptr), nullptr);
  // The text of the null node is empty, not an error.
  EXPECT_EQ(tree->Text(nullptr), "");
}

TEST_F(ControlsTest, TreeDrawsItsHotNodeAsTheOwnerSaysOnTheTreesColour) {
  // The drawing notifications come back through the parent panel.
  auto* panel = forms::New<forms::Panel>(form, "Panel_Listes", form, Bounds{0, 0, 300, 200});
  // The tree is the panel's child, so its custom-draw notifications go to the panel's window.
  auto* tree = forms::New<forms::TreeView>(form, "TreeView1", panel, Bounds{0, 0, 300, 200});
  tree->SetColor(0xEEEEEE);
  tree->SetFontColor(0x555555);
  LOGFONTW font{};
  font.lfHeight = -16;
  font.lfWeight = FW_BOLD;
  std::wcscpy(font.lfFaceName, L"Tahoma");
  tree->SetFont(font);
  forms::TreeNode first = tree->Add(nullptr, "WWWWWWWW first");
  forms::TreeNode second = tree->Add(nullptr, "WWWWWWWW second");
  int drawn = 0;
  tree->OnCustomDrawItem = [&](forms::TreeView& sender, forms::TreeNode, forms::TreeNodeDraw& draw) {
    EXPECT_EQ(&sender, tree);
    ++drawn;
    // The owner draws the hot node underlined and in 0x000080; every other node keeps the tree's
    // own colours.
    draw.Underline = draw.Hot;
    if (draw.Hot) draw.TextColor = 0x000080;
  };
  form->ShowNoActivate();
  UpdateWindow(form->Handle());
  app->ProcessMessages();
  EXPECT_GT(drawn, 0);

  RECT rows[2]{};
  for (int i = 0; i < 2; ++i) {
    const forms::TreeNode node = i == 0 ? first : second;
    // TVM_GETITEMRECT reads the node handle from the start of the RECT it is given and overwrites
    // it with the rectangle; TRUE asks for the label's rectangle only.
    std::memcpy(&rows[i], &node, sizeof node);
    ASSERT_TRUE(SendMessageW(tree->Handle(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rows[i])));
  }
  // Counts, per row, the pixels in a colour, and the longest run of it on
  // one line: an underline is one long run.
  const auto look = [&](int row, std::uint32_t rgb) {
    // The tree is captured afresh on each call, so each look sees what the tree shows at that
    // moment.
    RECT client{};
    GetClientRect(tree->Handle(), &client);
    const forms::CapturedImage image = forms::CaptureClientArea(tree->Handle(), client);
    int count = 0, longest = 0;
    for (int y = rows[row].top; y < rows[row].bottom; ++y) {
      int run = 0;
      for (int x = rows[row].left; x < rows[row].right; ++x) {
        // Captured pixels are 0xRRGGBB, unlike the 0x00BBGGRR values given to the tree, so the
        // owner's 0x000080 shows as 0x800000. The values 0x555555 and 0xEEEEEE read the same
        // either way.
        const bool match = image.Pixels[static_cast<std::size_t>(y * image.Width + x)] == rgb;
        count += match;
        run = match ? run + 1 : 0;
        longest = std::max(longest, run);
      }
    }
    // x = 290 is past every label in the 300-wide tree, so the tree's own colour must fill the row
    // there.
    EXPECT_EQ(image.Pixels[static_cast<std::size_t>(rows[row].top + 2) * image.Width + 290], 0xEEEEEEu);
    return std::pair{count, longest};
  };
  EXPECT_GT(look(0, 0x555555).first, 20);
  // No node is hot yet, so the owner's colour appears nowhere in the second row.
  EXPECT_EQ(look(1, 0x800000).first, 0);

  // The mouse over the second node's label makes it hot: drawn in the
  // owner's colour, underlined; the first stays as it was.
  const int x = (rows[1].left + rows[1].right) / 2, y = (rows[1].top + rows[1].bottom) / 2;
  // The point is the middle of the second label, so the tree's hit-test finds that node.
  SendMessageW(tree->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  EXPECT_EQ(tree->HotNode(), second);
  // Forces the repaint now, so the capture shows the hot node.
  UpdateWindow(tree->Handle());
  const auto hot = look(1, 0x800000);
  EXPECT_GT(hot.first, 20);
  // An underline is one run across most of the label, so the longest run in the owner's colour
  // must reach half the label's width.
  EXPECT_GE(hot.second, (rows[1].right - rows[1].left) / 2) << "underlined";
  EXPECT_LT(look(0, 0x555555).second, (rows[0].right - rows[0].left) / 2) << "not underlined";
  EXPECT_NE(State("TreeView1").find("Hot=WWWWWWWW second\n"), std::string::npos);
  {
    RECT client{};
    GetClientRect(tree->Handle(), &client);
    const forms::CapturedImage shot = forms::CaptureClientArea(tree->Handle(), client);
    // For a person to look at.
    svtest::SavePng(shot.Width, shot.Height, shot.Pixels,
                    svtest::PathToUtf8(svtest::BuiltFile("tests/forms") / "tree-hot.png"));
  }

  // Away from the labels, and out of the tree: no hot node.
  SendMessageW(tree->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(x, 190));
  // y = 190 is below both rows, so no node is under the mouse.
  EXPECT_EQ(tree->HotNode(), nullptr);
  SendMessageW(tree->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  // Leaving the window clears the hot node even though the last move was over a label.
  SendMessageW(tree->Handle(), WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(tree->HotNode(), nullptr);
  UpdateWindow(tree->Handle());
  // With no hot node, the owner's colour is gone from the second row after repainting.
  EXPECT_EQ(look(1, 0x800000).first, 0);
  // A hot node that goes leaves no hot node behind.
  SendMessageW(tree->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  // Deleting the hot node must not leave HotNode pointing at it.
  tree->Delete(second);
  EXPECT_EQ(tree->HotNode(), nullptr);
}

TEST_F(ControlsTest, SplitterDragResizesItsControlWithinBoundsAndTellsOnceAtTheEnd) {
  auto* panel = forms::New<forms::Panel>(form, "Panel_Listes", form, Bounds{0, 0, 300, 200});
  auto* left = forms::New<forms::Panel>(form, "Left", panel, Bounds{0, 0, 100, 200});
  // A 3-pixel bar to the right of the 100-pixel left panel inside a 300-pixel panel; dragging it
  // resizes the left panel.
  auto* splitter = forms::New<forms::Splitter>(form, "Splitter1", panel, Bounds{100, 0, 3, 200});
  splitter->SetResizedControl(left);
  int moving = 0, moved = 0;
  // The owner lays the panel out again: the bar follows the control.
  splitter->OnMoving = [&](TComponent*) {
    ++moving;
    // Sets the bar's Left from the control's new width, so the bar moves each time OnMoving fires.
    splitter->SetLeft(left->Width());
  };
  splitter->OnMoved = [&](TComponent*) { ++moved; };
  // Converts a panel x into the bar's client x using the bar's Left at the moment of the call, so
  // each point stays correct after the bar has moved.
  const auto at = [&](int panelX) { return MAKELPARAM(panelX - splitter->Left(), 10); };
  HWND bar = splitter->Handle();
  // The press at x 101 is 1 pixel into the bar. Later moves keep that offset, so panel x 151 gives
  // a width of 150.
  SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, at(101));
  SendMessageW(bar, WM_MOUSEMOVE, MK_LBUTTON, at(151));
  EXPECT_EQ(left->Width(), 150);
  EXPECT_EQ(splitter->Left(), 150);
  SendMessageW(bar, WM_MOUSEMOVE, MK_LBUTTON, at(400));
  // The width is clamped so that the space right of the bar keeps 30 pixels: 300 - 3 - 30 = 267.
  EXPECT_EQ(left->Width(), 300 - 3 - 30) << "the rest keeps its least width";
  SendMessageW(bar, WM_MOUSEMOVE, MK_LBUTTON, at(-50));
  EXPECT_EQ(left->Width(), 30) << "the control keeps its least width";
  SendMessageW(bar, WM_MOUSEMOVE, MK_LBUTTON, at(81));
  // 81 minus the 1-pixel offset gives 80.
  EXPECT_EQ(left->Width(), 80);
  EXPECT_EQ(moved, 0);
  SendMessageW(bar, WM_LBUTTONUP, 0, at(81));
  EXPECT_EQ(moved, 1);
  // OnMoving fired once for each of the four moves made while pressed, and OnMoved fired only at
  // the release.
  EXPECT_EQ(moving, 4);
  // Moves without a press change nothing; a press and release in place is
  // no move.
  SendMessageW(bar, WM_MOUSEMOVE, 0, at(200));
  EXPECT_EQ(left->Width(), 80);
  SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, at(81));
  // A press and release at the same point leaves OnMoved uncounted.
  SendMessageW(bar, WM_LBUTTONUP, 0, at(81));
  EXPECT_EQ(moved, 1);
}

TEST_F(ControlsTest, AutomationReportsTheControlsState) {
  auto* list = MakeList(form, form, 3);
  list->SetSelected(0, true);
  list->SetSelected(2, true);
  auto* bar = forms::New<forms::ProgressBar>(form, "ProgressBar1", form, Bounds{0, 120, 200, 12});
  // 6 and 5 billion do not fit in 32 bits; the reply must show them exactly.
  bar->SetMax(6000000000LL);
  bar->SetPosition(5000000000LL);
  auto* button = forms::New<forms::SpeedButton>(form, "SpdBtnRep", form, Bounds{0, 140, 20, 20});
  button->SetGroupIndex(3);
  button->SetDown(true);
  auto* image = forms::New<forms::ImageView>(form, "ImgPreviewAlbum", form, Bounds{0, 160, 40, 20});
  image->SetPicture(2, 1, TwoPixels(255, 255), 8);
  // The hint is read back as part of the image's state.
  image->Hint = "C:\\music\\folder.jpg";

  std::string listState = State("List1");
  EXPECT_NE(listState.find("Type=ListBox\n"), std::string::npos) << listState;
  EXPECT_NE(listState.find("Count=3\n"), std::string::npos) << listState;
  EXPECT_NE(listState.find("SelCount=2\nTopIndex=0\n"), std::string::npos) << listState;
  // Selection lists the selected indices comma separated, then each item appears as ItemN=text
  // with its leading space kept.
  EXPECT_NE(listState.find("Selection=0,2\nItem0= song 0\nItem1= song 1\nItem2= song 2\n"), std::string::npos);
  std::string barState = State("ProgressBar1");
  EXPECT_NE(barState.find("Position=5000000000\nMax=6000000000\n"), std::string::npos) << barState;
  EXPECT_NE(State("SpdBtnRep").find("Down=1\nGroupIndex=3\n"), std::string::npos);
  std::string imageState = State("ImgPreviewAlbum");
  EXPECT_NE(imageState.find("Hint=C:\\music\\folder.jpg\n"), std::string::npos) << imageState;
  // Only the key's place after the picture's size is checked, not the checksum's value.
  EXPECT_NE(imageState.find("HasPicture=1\nPictureWidth=2\nPictureHeight=1\nPictureChecksum="), std::string::npos);
}


TEST_F(ControlsTest, EditTellsChangesTakesKeysAndPaintsInItsColours) {
  auto* panel = forms::New<forms::Panel>(form, "Panel1", form, Bounds{0, 0, 300, 100});
  auto* edit = forms::New<forms::Edit>(form, "Edit1", panel, Bounds{5, 5, 150, 22});
  std::vector<std::string> changes;
  // Records the text as seen inside the handler.
  edit->OnChange = [&](TComponent*) { changes.push_back(edit->Text()); };
  std::vector<std::uint16_t> keys;
  edit->OnKeyDown = [&](TComponent*, std::uint16_t& key, ShiftState) {
    keys.push_back(key);
    // Setting key to 0 in the handler swallows the key.
    if (key == VK_RETURN) key = 0;
  };
  // Text set by a message from outside counts as a change, just as SetText does.
  SendMessageW(edit->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"abc"));
  edit->SetText("\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(changes, (std::vector<std::string>{"abc", "\xC3\xA9t\xC3\xA9"}));
  SendMessageW(edit->Handle(), WM_KEYDOWN, VK_RETURN, 0);
  SendMessageW(edit->Handle(), WM_KEYDOWN, VK_F3, 0);
  // Both keys reach the handler; Return is recorded before the handler clears it.
  EXPECT_EQ(keys, (std::vector<std::uint16_t>{VK_RETURN, VK_F3}));

  // The parent hands the colour query to the edit, whatever its colours.
  HDC dc = GetDC(edit->Handle());
  // Sends the colour query to the panel, the edit's parent, which must pass it on to the edit.
  const auto query = [&] {
    return SendMessageW(panel->Handle(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                        reinterpret_cast<LPARAM>(edit->Handle()));
  };
  edit->SetColor(0x00FF00);
  edit->SetFontColor(0xFFFFFF);
  // The returned brush is filled with the edit's colour, and the edit's font colour is set on the
  // DC as the text colour.
  const auto brush = reinterpret_cast<HBRUSH>(query());
  LOGBRUSH lb{};
  ASSERT_NE(brush, nullptr);
  GetObjectW(brush, sizeof(lb), &lb);
  EXPECT_EQ(lb.lbColor, RGB(0, 255, 0));
  EXPECT_EQ(GetTextColor(dc), RGB(255, 255, 255));
  // Colours are 0x00BBGGRR values, so 0x0000FF is RGB(255,0,0).
  edit->SetColor(0x0000FF);
  edit->SetFontColor(0);
  GetObjectW(reinterpret_cast<HBRUSH>(query()), sizeof(lb), &lb);
  EXPECT_EQ(lb.lbColor, RGB(255, 0, 0));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
  ReleaseDC(edit->Handle(), dc);
  const std::string state = State("Edit1");
  EXPECT_NE(state.find("Text=\xC3\xA9t\xC3\xA9"), std::string::npos) << state;
  // Color is reported in decimal, so 0x0000FF appears as 255.
  EXPECT_NE(state.find("Color=255"), std::string::npos) << state;
}

TEST_F(ControlsTest, AnOwnerDrawnMenuDrawsItsItemsAndStillReadsAsText) {
  form->Show();
  auto* menu = forms::New<forms::ShortcutMenu>(form, "Menu1");
  menu->Add("First", "First");
  // A "-" entry is neither drawn by the handler nor reached by the arrow keys below.
  menu->Add("-");
  // A hidden entry is left out of the shown menu.
  menu->Add("Second", "Second")->Visible = false;
  forms::MenuEntry* third = menu->Add("Third", "Third");
  int chosen = 0;
  third->OnClick = [&](TComponent*) { ++chosen; };
  std::vector<std::string> drawn;
  // Items are measured in the font they are drawn in, here one far larger
  // than the menu's.
  LOGFONTW look{};
  look.lfHeight = -40;
  look.lfWeight = FW_BOLD;
  wcscpy(look.lfFaceName, L"Tahoma");
  forms::FontHandle large(CreateFontIndirectW(&look));
  // Supplies the font in which items are measured and drawn; here it is far taller than the menu's
  // own font.
  menu->ItemFont = [&] { return large.Get(); };
  menu->OnDrawItem = [&](forms::MenuEntry& item, HDC dc, const RECT& rect, bool) {
    if (std::find(drawn.begin(), drawn.end(), item.Caption) == drawn.end()) drawn.push_back(item.Caption);
    const std::wstring caption = forms::widen(item.Caption);
    SIZE size{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
    EXPECT_GE(size.cy, 40) << item.Caption;
    // Each item's rectangle must hold its text in the large font plus at least 4 pixels of width,
    // so measuring must use the same font as drawing.
    EXPECT_GE(rect.right - rect.left, size.cx + 4) << item.Caption;
    EXPECT_GE(rect.bottom - rect.top, size.cy) << item.Caption;
  };
  // Once it shows, read its first item's text, then choose the last item
  // by the keyboard.
  std::wstring firstText;
  // Popup runs the menu's modal loop on this thread and returns only once the menu closes, so a
  // second thread must find the menu and drive it.
  std::thread driver([&] {
    HWND menuWindow = nullptr;
    // Polls every 20 ms, up to 500 times, for a visible popup menu window found by its class name.
    // If none shows, the thread gives up and the checks below fail.
    for (int i = 0; i < 500 && !menuWindow; ++i) {
      Sleep(20);
      menuWindow = FindWindowW(L"#32768", nullptr);
      if (menuWindow && !IsWindowVisible(menuWindow)) menuWindow = nullptr;
    }
    if (!menuWindow) return;
    // MN_GETHMENU gives the menu shown in that window; reading item 0's string checks that
    // owner-drawn items still carry their text.
    auto* shown = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
    wchar_t text[32] = {};
    GetMenuStringW(shown, 0, text, 32, MF_BYPOSITION);
    firstText = text;
    // From no selection, the first Down reaches First and the second skips the "-" and the hidden
    // entry to reach Third; Return then chooses it.
    for (int i = 0; i < 2; ++i) PostMessageW(menuWindow, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(menuWindow, WM_KEYDOWN, VK_RETURN, 0);
  });
  menu->Popup(100, 100, form->Handle());
  // Joined only after Popup has returned.
  driver.join();
  EXPECT_EQ(firstText, L"First");
  EXPECT_EQ(chosen, 1);
  // Only the two visible, selectable entries reach OnDrawItem, each listed once.
  EXPECT_EQ(drawn, (std::vector<std::string>{"First", "Third"}));
}

}  // namespace

namespace {

// The tag editor's fields: a limit holds for typing but not for text set
// from code, a field of several lines takes Enter, and a combo box tells
// its items.
TEST_F(ControlsTest, EditLimitsAndLinesAndComboItems) {
  auto* edit = forms::New<forms::Edit>(form, "Edit", form, Bounds{10, 10, 80, 21});
  // The limit applies to typing only; text set from code right after it is kept whole.
  edit->SetMaxLength(2);
  edit->SetText("longer");
  EXPECT_EQ(edit->Text(), "longer");
  // Selects everything, so the first typed character replaces "longer".
  SendMessageW(edit->Handle(), EM_SETSEL, 0, -1);
  // "a" replaces the selection, "b" makes two characters, and "c" is refused at the limit.
  for (wchar_t c : std::wstring(L"abc")) SendMessageW(edit->Handle(), WM_CHAR, c, 0);
  EXPECT_EQ(edit->Text(), "ab");
  EXPECT_NE(State("Edit").find("MaxLength=2"), std::string::npos);

  auto* memo = forms::New<forms::Edit>(form, "Memo", form, Bounds{10, 40, 120, 44}, forms::Edit::MultiLine{});
  // In the multi-line field, Enter's carriage return becomes a line break, stored as "\r\n".
  for (wchar_t c : std::wstring(L"a\rb")) SendMessageW(memo->Handle(), WM_CHAR, c, 0);
  EXPECT_EQ(memo->Text(), "a\r\nb");

  auto* list = forms::New<forms::ComboBox>(form, "List", form, Bounds{150, 10, 120, 120}, false);
  for (const char* item : {"2 file(s)", "one.mp3", "two.mp3"}) list->Add(item);
  // Setting text that matches an item makes that item current, so "two.mp3" gives index 2.
  list->SetText("two.mp3");
  EXPECT_EQ(list->ItemIndex(), 2);
  const std::string state = State("List");
  EXPECT_NE(state.find("Item0=2 file(s)"), std::string::npos) << state;
  EXPECT_NE(state.find("Item2=two.mp3"), std::string::npos) << state;
}

}  // namespace
