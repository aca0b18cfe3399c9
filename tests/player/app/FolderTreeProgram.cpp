/*
 * Helpers for a test fixture built on PlayerProgram that drive the player's folder tree. Settings
 * name the base folder, a "/show" hand-over builds the tree, and the player's state replies supply
 * node labels and the client points where those labels are drawn. Mouse messages are posted at
 * those points, the popup menu they open is found among the player process's windows, and pictures
 * the player captures are turned into PNG files. ClickNode relies on NodeIndex and the reported
 * TreePoint values, and FolderMenu builds on ClickNode and WaitForMenu.
 */
#include "tests/player/app/FolderTreeProgram.h"

#include "skin/BmpFile.h"
#include "tests/player/app/PngWriter.h"
#include "tests/support/ScreenPicture.h"

namespace playertest {

namespace {

// Resolves a fixture under tree/root as UTF-8, turns every '/' into '\' and appends a backslash,
// so "Music" gives a path ending in "\tree\root\Music\", the form the tree and the entries use.
std::string FixtureFolder(const char* name) {
  std::string path = svtest::PathToUtf8(Fixture(std::string("tree/root/") + name)) + "\\";
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// Passed to FindMenu through EnumWindows' LPARAM: the process id goes in, and the menu window
// found comes out.
struct MenuSearch {
  DWORD processId;
  HWND found;
};

// Keeps any visible "#32768" window owned by the searched process; returning TRUE lets the
// enumeration go on, so with several matches the last one enumerated wins. The 16-character buffer
// holds "#32768"; longer class names are cut short and never match.
BOOL CALLBACK FindMenu(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<MenuSearch*>(data);
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  if (std::wstring(name) == L"#32768" && IsWindowVisible(window) && svtest::WindowProcess(window) == search->processId)
    search->found = window;
  return TRUE;
}

}  // namespace

std::string FolderTreeProgram::Music() { return FixtureFolder("Music"); }
std::string FolderTreeProgram::SearchRoot() { return FixtureFolder("Search"); }

// An empty cache writes no Sorivanel.tree at all, so the player has to scan the base folders.
void FolderTreeProgram::PrepareTree(const std::string& base, const std::string& cache) {
  Prepare("[REPERTOIRES]\r\n0=" + base + "\r\n");
  if (!cache.empty()) folder.Write("Sorivanel.tree", cache);
}

// The ASSERTs return from this helper only; the calling test goes on and must not rely on the tree
// after a failure. The scan may take up to 60 s.
void FolderTreeProgram::ShowAndWaitForTree() {
  EXPECT_EQ(Second({"/show"}), 0u);
  ASSERT_TRUE(WaitFor("FormShown", "1"));
  ASSERT_TRUE(WaitFor("TreeComplete", "1", 60000));
}

// Node values read "level|text", so only the part after the first '|' is compared. The scan stops
// at the first missing NodeN key, so a gap in the numbering ends the search.
int FolderTreeProgram::NodeIndex(const std::string& text) {
  auto tree = State("TreeView1");
  for (int i = 0;; ++i) {
    const auto node = tree.find("Node" + std::to_string(i));
    if (node == tree.end()) return -1;
    if (node->second.substr(node->second.find('|') + 1) == text) return i;
  }
}

// An empty text aims at x 5, three pixels above the client bottom. Otherwise the player's "x,y"
// reply for the node is parsed. The release is buttonDown + 1, which is the matching up message
// for the left, right and middle buttons. The first ASSERT failing only leaves this helper.
void FolderTreeProgram::ClickNode(const std::string& text, UINT buttonDown) {
  HWND tree = TreeWindow();
  ASSERT_NE(tree, nullptr);
  int x = 5, y = 0;
  if (text.empty()) {
    RECT area{};
    GetClientRect(tree, &area);
    y = area.bottom - 3;
  } else {
    const int index = NodeIndex(text);
    ASSERT_GE(index, 0) << text;
    const std::string point = Value("TreePoint" + std::to_string(index));
    ASSERT_NE(point, "<none>") << text << " is not shown";
    x = std::stoi(point);
    y = std::stoi(point.substr(point.find(',') + 1));
  }
  const LPARAM at = MAKELPARAM(x, y);
  const WPARAM held = buttonDown == WM_LBUTTONDOWN ? MK_LBUTTON : buttonDown == WM_RBUTTONDOWN ? MK_RBUTTON : MK_MBUTTON;
  PostMessageW(tree, WM_MOUSEMOVE, 0, at);
  PostMessageW(tree, buttonDown, held, at);
  PostMessageW(tree, buttonDown + 1, 0, at);
}

// A timeout is not checked here, and the caller sees it as null. Found is never reset between
// polls, so once set it stays set.
HWND FolderTreeProgram::WaitForMenu() {
  MenuSearch search{player->Id(), nullptr};
  svtest::WaitUntil(
      [&] {
        EnumWindows(&FindMenu, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
      },
      20000);
  return search.found;
}

// The shown items are read while the menu is open, before any key moves the highlight.
std::string FolderTreeProgram::FolderMenu(const std::string& text, const std::string& pngName) {
  ClickNode(text, WM_RBUTTONDOWN);
  HWND menu = WaitForMenu();
  if (!menu) {
    ADD_FAILURE() << "no folder menu for " << text;
    return {};
  }
  const std::string shown = Value("FolderMenu");
  if (!pngName.empty()) {
    // VK_DOWN highlights the first item for the picture.
    PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
    // Answered only once the menu has taken the key before it.
    Value("FolderMenu");
    UpdateWindow(menu);
    svtest::SaveScreenPng(menu, svtest::BuiltFile("tests/player/app") / (pngName + ".png"));
  }
  // The menu is closed even when no picture is taken, so the next click does not land on an open
  // menu.
  PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(svtest::WaitUntil([&] { return !IsWindow(menu) || !IsWindowVisible(menu); }, 10000));
  return shown;
}

// The player writes a BMP into the test folder, which is then converted. If that BMP cannot be
// loaded, no PNG is written and no failure is reported.
void FolderTreeProgram::SavePng(const std::string& form, const std::string& component, const std::string& name) {
  const std::string file = PathOf("capture.bmp");
  auto reply = client.Request(appWindow, {"capture", form, component, file});
  ASSERT_TRUE(reply && reply->ok) << (reply ? reply->text : "no answer");
  if (auto image = sv::skin::LoadBmpFile(file))
    WritePng(svtest::BuiltFile("tests/player/app") / (name + ".png"), image->Width, image->Height, image->Pixels);
}

}  // namespace playertest
