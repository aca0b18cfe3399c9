/*
 * Helpers for tests that run the player as a real process in a temporary folder of its own.
 * Prepare copies the executable and its libraries there and writes the settings and the saved
 * list; Start calls Prepare when nothing was copied yet, launches the player, then waits for its
 * application and main windows and for its start-up to finish. State is read by sending requests
 * to the application window, and the key=value reply lines are parsed into a map, so appWindow
 * must be set first. Second instances hand arguments over, and WaitUntilTreated then polls that
 * state until the player is idle.
 */
#include "tests/player/app/PlayerTestSupport.h"

#include <cstdlib>
#include <sstream>

namespace playertest {

// The fixture folder in the build, joined with the name converted from UTF-8.
std::filesystem::path Fixture(std::string_view name) {
  return svtest::BuiltFile("tests/player/app/fixtures") / svtest::PathFromUtf8(name);
}

namespace {
// The per-program X11 driver key for the player's executable under HKCU, written by ManagedWindows
// while it lives.
constexpr wchar_t kPlayerX11Key[] = L"Software\\Wine\\AppDefaults\\Sorivanel.exe\\X11 Driver";

// No list work runs and no argument waits for its turn.
bool NothingPending(std::map<std::string, std::string>& state) { return state["Busy"] == "0" && state["Held"] == "0"; }

// Carries the filter and the results through the LPARAM of EnumWindows.
struct WindowSearch {
  DWORD processId;
  std::wstring className;
  std::vector<HWND> found;
};

// Class names longer than 63 characters are cut off and so never match; returning TRUE visits
// every top-level window, in enumeration order.
BOOL CALLBACK CollectWindow(HWND window, LPARAM data) {
  auto& search = *reinterpret_cast<WindowSearch*>(data);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (svtest::WindowProcess(window) == search.processId && search.className == name) search.found.push_back(window);
  return TRUE;
}

// Writes the first descendant of class SysTreeView32 into the HWND that data points to, and
// returns FALSE to stop the enumeration there.
BOOL CALLBACK FindTree(HWND window, LPARAM data) {
  wchar_t name[32] = {};
  GetClassNameW(window, name, 32);
  if (std::wstring(name) != L"SysTreeView32") return TRUE;
  *reinterpret_cast<HWND*>(data) = window;
  return FALSE;
}
}  // namespace

ManagedWindows::ManagedWindows() {
  // If the key cannot be created, key_ stays null and the destructor does nothing.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kPlayerX11Key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key_, nullptr) !=
      ERROR_SUCCESS)
    return;
  // The size covers "Y" and its terminating null.
  RegSetValueExW(key_, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"Y"), 2 * sizeof(wchar_t));
}

ManagedWindows::~ManagedWindows() {
  if (!key_) return;
  RegCloseKey(key_);
  // The handle is closed before the key is deleted, and the key is removed whether or not it
  // existed beforehand.
  RegDeleteKeyW(HKEY_CURRENT_USER, kPlayerX11Key);
}

PlayerProgram::PlayerProgram() = default;

// A player that is still running gets WM_CLOSE on its main window; if it has not ended within 60
// s, that is reported and the process is killed.
void PlayerProgram::TearDown() {
  watcher.reset();
  if (player && player->Running()) {
    PostMessageW(mainWindow, WM_CLOSE, 0, 0);
    if (!player->WaitForExit(60000)) {
      ADD_FAILURE() << "the player did not end";
      player->Kill();
    }
  }
}

void PlayerProgram::Prepare(const std::string& ini, const std::string& m3u) {
  for (const char* file : {"Sorivanel.exe", "sono.dll", "sonocd.dll"})
    program = folder.CopyIn(svtest::BuiltFile(std::string("player/app/") + file));
  program = folder / "Sorivanel.exe";
  // The tests never reach the network.
  folder.Write("Sorivanel.ini", "[DATA]\r\nCheckNouvelleVersion=0\r\n" + ini);
  // With an empty m3u no file is written, and the player starts without a saved list.
  if (!m3u.empty()) folder.Write("Sorivanel.m3u", m3u);
}

void PlayerProgram::Start(const std::vector<std::string>& arguments, bool expectBoxes,
                          const std::filesystem::path& workingFolder) {
  if (program.empty()) Prepare();
  player = Launch(arguments, workingFolder);
  // With expectBoxes, message boxes are recorded; otherwise any box fails the test.
  watcher = std::make_unique<svtest::MessageBoxWatcher>(
      player->Id(), expectBoxes ? svtest::MessageBoxWatcher::Mode::Record : svtest::MessageBoxWatcher::Mode::FailOnBox);
  appWindow = player->WaitForWindow("TApplication", "Sorivanel", 60000);
  mainWindow = player->WaitForWindow("TForm1", "", 60000);
  // Both waits run before either assertion, up to 60 s each.
  ASSERT_NE(appWindow, nullptr);
  ASSERT_NE(mainWindow, nullptr);
  // The window may answer while its start-up still runs.
  ASSERT_TRUE(WaitFor("Started", "1", 60000));
}

std::unique_ptr<svtest::ProgramUnderTest> PlayerProgram::Launch(const std::vector<std::string>& arguments,
                                                                const std::filesystem::path& workingFolder,
                                                                bool captureOutput) {
  svtest::LaunchOptions options;
  options.workingFolder = workingFolder.empty() ? folder.Path() : workingFolder;
  // Only players launched here get this variable; SecondStarted sets no environment.
  options.environment.emplace_back("SORIVANEL_AUTOMATION", "1");
  options.captureOutput = captureOutput;
  return std::make_unique<svtest::ProgramUnderTest>(program, arguments, options);
}

std::unique_ptr<svtest::ProgramUnderTest> PlayerProgram::SecondStarted(const std::vector<std::string>& arguments,
                                                                       const std::filesystem::path& workingFolder) {
  svtest::LaunchOptions options;
  options.workingFolder = workingFolder.empty() ? folder.Path() : workingFolder;
  return std::make_unique<svtest::ProgramUnderTest>(program, arguments, options);
}

DWORD PlayerProgram::Second(const std::vector<std::string>& arguments, DWORD timeoutMs) {
  // The exit code is returned even if waiting for the player timed out; that result is ignored.
  const DWORD exitCode = SecondEnded(arguments, timeoutMs);
  WaitUntilTreated();
  return exitCode;
}

DWORD PlayerProgram::SecondEnded(const std::vector<std::string>& arguments, DWORD timeoutMs) {
  return svtest::RunProgram(program, arguments, timeoutMs).exitCode;
}

bool PlayerProgram::WaitUntilTreated() {
  // An empty state means the request failed, which also ends the wait once the player has gone.
  return svtest::WaitUntil(
      [&] {
        auto state = State();
        return state.empty() || NothingPending(state);
      },
      60000);
}

DWORD PlayerProgram::SecondIn(const std::filesystem::path& workingFolder, const std::vector<std::string>& arguments) {
  const auto second = SecondStarted(arguments, workingFolder);
  if (!second->WaitForExit(20000)) {
    ADD_FAILURE() << "the second start did not end";
    // All bits set, 0xFFFFFFFF, marks a timeout; the same value stands for a missing exit code
    // below.
    return ~DWORD(0);
  }
  WaitUntilTreated();
  return second->ExitCode().value_or(~DWORD(0));
}

void PlayerProgram::Quit() {
  EXPECT_EQ(Second({"/quit"}), 0u);
  EXPECT_TRUE(player->WaitForExit(60000)) << "the player did not end after /quit";
}

std::map<std::string, std::string> PlayerProgram::State(const std::string& component) {
  return FormState("Form1", component);
}

std::map<std::string, std::string> PlayerProgram::FormState(const std::string& form, const std::string& component) {
  std::map<std::string, std::string> values;
  // A missing or refused reply gives an empty map.
  auto reply = client.Request(appWindow, {"state", form, component});
  if (!reply || !reply->ok) return values;
  std::istringstream lines(reply->text);
  std::string line;
  while (std::getline(lines, line)) {
    // Lines are CRLF-terminated; each is split at its first '=', so "Entry0=a=b.wav" gives the
    // value "a=b.wav". Lines without '=' are dropped, and for a repeated key the later line wins.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

std::string PlayerProgram::Value(const std::string& key, const std::string& component) {
  auto values = State(component);
  auto found = values.find(key);
  return found == values.end() ? "<none>" : found->second;
}

std::vector<std::string> PlayerProgram::Entries() {
  auto state = State();
  std::vector<std::string> entries;
  // A missing count reads as 0, which gives no entries; a missing EntryN gives "".
  const int count = std::atoi(state["Entries"].c_str());
  for (int i = 0; i < count; ++i) entries.push_back(state["Entry" + std::to_string(i)]);
  return entries;
}

bool PlayerProgram::WaitFor(const std::string& key, const std::string& value, DWORD timeoutMs,
                            const std::string& component) {
  // Each poll requests the whole state again.
  return svtest::WaitUntil([&] { return Value(key, component) == value; }, timeoutMs);
}

void PlayerProgram::WriteLongList() {
  std::string pls = "[playlist]\r\nFile1=a.wav\r\n";
  // File1 is a.wav; File2 to File20000 name missing files, 20,000 entries in all.
  for (int i = 2; i <= 20000; ++i) pls += "File" + std::to_string(i) + "=missing" + std::to_string(i) + ".wav\r\n";
  folder.Write("big.pls", pls);
}

::testing::AssertionResult PlayerProgram::Plays(const std::string& index, const std::string& bubble) {
  // Each wait runs even after an earlier one failed; CurrentIndex is read once, after playback has
  // been seen.
  const bool playing = WaitFor("Playing", "1", 60000);
  const std::string current = Value("CurrentIndex");
  const bool announced = WaitFor("Bubble", bubble);
  if (playing && current == index && announced) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "playing " << playing << ", entry " << current << ", bubble \""
                                       << Value("Bubble") << '"';
}

bool PlayerProgram::PollState(const std::function<void(const std::string&)>& onReply, const std::function<bool()>& done,
                              DWORD timeoutMs) {
  // Every State() request in the loop runs onReply while the player waits for its reply; it is
  // cleared afterwards so that later requests do not run it.
  client.WhileReplying = onReply;
  const bool held = svtest::WaitUntil(
      [&] {
        State();
        return done();
      },
      timeoutMs);
  client.WhileReplying = nullptr;
  return held;
}

bool PlayerProgram::WaitForList(std::size_t entries) {
  return svtest::WaitUntil(
      [&] {
        auto state = State();
        // The count and the idle check come from the same reply, so they describe one moment.
        return state["Entries"] == std::to_string(entries) && NothingPending(state);
      },
      30000);
}

HWND PlayerProgram::OpenTagEditorOn(const std::vector<int>& entries) {
  HWND list = svtest::FindChildByName(mainWindow, "ListBox1");
  if (!list) return nullptr;
  // A click on the first entry gives the list the focus; the selection is
  // set once the click has been seen, so that it cannot undo it.
  svtest::SendTo(list, LB_SETSEL, FALSE, static_cast<LPARAM>(-1));
  // The click lands 10 px in from the left, at the vertical middle of item 0.
  RECT first{};
  svtest::SendTo(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  const LPARAM at = MAKELPARAM(first.left + 10, (first.top + first.bottom) / 2);
  svtest::PostTo(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  svtest::PostTo(list, WM_LBUTTONUP, 0, at);
  // Item 0 showing as selected proves the click was handled; a failed send counts as not selected.
  if (!svtest::WaitUntil([&] { return svtest::SendTo(list, LB_GETSEL, 0).value_or(0) > 0; }, 20000)) return nullptr;
  svtest::SendTo(list, LB_SETSEL, FALSE, static_cast<LPARAM>(-1));
  for (int entry : entries) svtest::SendTo(list, LB_SETSEL, TRUE, entry);
  // 'I' opens the tag editor for the selected entries.
  svtest::PostTo(list, WM_KEYDOWN, 'I', 0);
  HWND editor = player->WaitForWindow("TFormTag", "", 20000);
  // The file list's first item is chosen once the files are loaded.
  if (!editor ||
      !svtest::WaitUntil([&] { return FormState("FormTag", "ComboBox1")["ItemIndex"] == "0"; }, 20000))
    return nullptr;
  return editor;
}

std::vector<std::string> PlayerProgram::SavedEntries() const {
  std::vector<std::string> entries;
  // A missing file reads as empty and gives no entries.
  std::istringstream lines(folder.Read("Sorivanel.m3u").value_or(""));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Comment lines and lines that begin with that three-byte prefix are skipped whole.
    if (!line.empty() && line[0] != '#' && line.rfind("\xEF\xBB\xBF", 0) != 0) entries.push_back(line);
  }
  return entries;
}

sv::IniFile PlayerProgram::Settings() const { return sv::IniFile(svtest::PathToUtf8(folder / "Sorivanel.ini")); }

HWND PlayerProgram::TreeWindow() const {
  HWND tree = nullptr;
  // Searches all descendants; tree stays null if none is found.
  EnumChildWindows(mainWindow, &FindTree, reinterpret_cast<LPARAM>(&tree));
  return tree;
}

std::string PlayerProgram::Place(std::string_view fixture, std::string_view name) {
  return svtest::PathToUtf8(folder.CopyIn(Fixture(fixture), name));
}

std::vector<HWND> WindowsOf(DWORD processId, const wchar_t* className) {
  WindowSearch search{processId, className, {}};
  // The windows come back in the order EnumWindows visits them.
  EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void PressWithCtrl(WORD key) {
  INPUT keys[4] = {};
  for (INPUT& input : keys) input.type = INPUT_KEYBOARD;
  keys[0].ki.wVk = VK_CONTROL;
  keys[1].ki.wVk = key;
  keys[2].ki.wVk = key;
  keys[2].ki.dwFlags = KEYEVENTF_KEYUP;
  keys[3].ki.wVk = VK_CONTROL;
  keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
  // One SendInput call queues Ctrl down, key down, key up and Ctrl up in that order; zeroed flags
  // mean a key press.
  SendInput(4, keys, sizeof(INPUT));
}

}  // namespace playertest
