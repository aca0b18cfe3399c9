// The tray icon of the running player, as the tray shows it: its own icon
// with the ">" that scrolls over it, and the volume balloon of the hot keys.
#include "tests/player/app/PlayerTestSupport.h"

#include <shellapi.h>

#include <array>

#include "tests/support/ScreenPicture.h"

namespace playertest {
namespace {

using Tray = PlayerProgram;

constexpr int kIcon = 16;

// Which pixels of the program's own small icon its mask leaves out.
std::array<bool, kIcon * kIcon> OutsideTheDisc() {
  std::array<bool, kIcon * kIcon> outside{};
  const auto icon = static_cast<HICON>(LoadImageW(nullptr, svtest::BuiltFile("player/app/Sorivanel.ico").c_str(),
                                                  IMAGE_ICON, kIcon, kIcon, LR_LOADFROMFILE));
  ICONINFO info{};
  if (!icon || !GetIconInfo(icon, &info)) {
    ADD_FAILURE() << "the program's icon could not be read";
    return outside;
  }
  std::array<std::uint32_t, kIcon * kIcon> mask{};
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof(format.bmiHeader);
  format.bmiHeader.biWidth = kIcon;
  format.bmiHeader.biHeight = -kIcon;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  GetDIBits(screen, info.hbmMask, 0, kIcon, mask.data(), &format, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyIcon(icon);
  for (std::size_t i = 0; i < mask.size(); ++i) outside[i] = (mask[i] & 0xFFFFFF) != 0;
  return outside;
}

// The tray as the user sees it, which Wine's explorer shows in a window of
// its own on a display without a tray of its own.
class TrayArea {
 public:
  TrayArea() : window_(FindWindowW(L"__winex11_standalone_tray", nullptr)) {
    ClientToScreen(window_, &origin_);
  }
  HWND Window() const { return window_; }
  std::vector<std::uint32_t> Pixels() const {
    return svtest::ScreenPixels(RECT{origin_.x, origin_.y, origin_.x + kSpan, origin_.y + kSpan});
  }
  // Where the icon lies in the area, found at rest (no text over the disc):
  // the place whose pixels are the tray's ground exactly outside the disc.
  bool Locate(const std::array<bool, kIcon * kIcon>& outside) {
    const auto pixels = Pixels();
    if (pixels.empty()) return false;
    for (int y = 0; y + kIcon <= kSpan; ++y)
      for (int x = 0; x + kIcon <= kSpan; ++x) {
        at_ = {x, y};
        if (Strays(pixels, outside).empty() && Covered(pixels, outside)) return true;
      }
    return false;
  }
  // The pixels outside the disc that are not the tray's ground.
  std::vector<POINT> Strays(const std::vector<std::uint32_t>& pixels,
                            const std::array<bool, kIcon * kIcon>& outside) const {
    std::vector<POINT> strays;
    for (int y = 0; y < kIcon; ++y)
      for (int x = 0; x < kIcon; ++x)
        if (outside[static_cast<std::size_t>(y * kIcon + x)] && Pixel(pixels, x, y) != pixels[0])
          strays.push_back({x, y});
    return strays;
  }

 private:
  static constexpr int kSpan = 28;
  std::uint32_t Pixel(const std::vector<std::uint32_t>& pixels, int x, int y) const {
    return pixels[static_cast<std::size_t>((at_.y + y) * kSpan + at_.x + x)];
  }
  bool Covered(const std::vector<std::uint32_t>& pixels, const std::array<bool, kIcon * kIcon>& outside) const {
    for (int y = 0; y < kIcon; ++y)
      for (int x = 0; x < kIcon; ++x)
        if (!outside[static_cast<std::size_t>(y * kIcon + x)] && Pixel(pixels, x, y) == pixels[0]) return false;
    return true;
  }
  HWND window_;
  POINT origin_{0, 0};
  POINT at_{0, 0};
};

TEST_F(Tray, TheIconIsTheProgramsOwnWithItsText) {
  Prepare();
  // The program carries an icon of its own.
  EXPECT_GE(ExtractIconExW(program.c_str(), -1, nullptr, nullptr, 0), 1u);
  Start();
  auto state = State();
  EXPECT_EQ(state["TrayIcon"], "1");
  EXPECT_EQ(state["TrayBackground"], "1");
  EXPECT_EQ(state["TrayText"], ">");
  EXPECT_EQ(state["TrayOffset"], "-12,-1");
  EXPECT_EQ(state["TrayHint"], "Sorivanel");

  // As the tray shows it while a song plays: the ">" crosses the disc from
  // one side to the other and back to its rest left of it, and nothing ever
  // shows outside the disc (the tray paints a new icon over the old one).
  const auto outside = OutsideTheDisc();
  TrayArea tray;
  ASSERT_NE(tray.Window(), nullptr);
  ASSERT_TRUE(svtest::WaitUntil([&] { return tray.Locate(outside); }, 20000))
      << "the program's disc is not in the tray";
  EXPECT_EQ(Second({Place("long.wav")}), 0u);
  bool crossed = false;
  std::vector<POINT> strays;
  ASSERT_TRUE(svtest::WaitUntil(
      [&] {
        const int offset = std::atoi(Value("TrayOffset").c_str());
        const auto shown = tray.Strays(tray.Pixels(), outside);
        if (strays.empty()) strays = shown;
        crossed = crossed || offset >= 8;
        return crossed && offset <= -10;
      },
      60000))
      << "the text did not cross the icon";
  svtest::SaveScreenPng(tray.Window(), svtest::BuiltFile("tests/player/app") / "tray-shown.png");
  if (strays.empty()) strays = tray.Strays(tray.Pixels(), outside);
  for (const POINT& at : strays) ADD_FAILURE() << "the tray shows a pixel outside the disc at " << at.x << "," << at.y;
  Quit();
}

TEST_F(Tray, VolumeHotKeysShowTheLevelOnlyWhileTheWindowIsHidden) {
  // The bar takes the saved volume, not the system level.
  Prepare("ReglageVolumeGlobal=0\r\n[LECT]\r\nVolume=50\r\n");
  Start();
  ASSERT_FALSE(IsWindowVisible(mainWindow));
  PressWithCtrl(VK_DOWN);
  ASSERT_TRUE(WaitFor("Position", "47", 30000, "ProgressBar2"));
  EXPECT_EQ(Value("LastBalloon"), "Volume 47%");

  EXPECT_EQ(Second({}), 0u);
  ASSERT_TRUE(svtest::WaitUntil([&] { return IsWindowVisible(mainWindow) != FALSE; }));
  PressWithCtrl(VK_DOWN);
  ASSERT_TRUE(WaitFor("Position", "44", 30000, "ProgressBar2"));
  EXPECT_EQ(Value("LastBalloon"), "Volume 47%");
  Quit();
}

}  // namespace
}  // namespace playertest
