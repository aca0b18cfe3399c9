// The start and the close when the own playlist cannot be read or written:
// the player always finishes starting, always ends, and never overwrites a
// list it could not read.
#include <functional>
#include <tuple>
#include <vector>

#include "tests/player/app/OptionsTestSupport.h"
#include "tests/support/ScreenPicture.h"

namespace playertest {
namespace {

using Closing = OptionsWindow;

// Held open without sharing, as another program may hold it.
HANDLE LockFile(const std::filesystem::path& path) {
  return CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

BOOL CALLBACK FindIcon(HWND child, LPARAM found) {
  if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) return TRUE;
  *reinterpret_cast<HWND*>(found) = child;
  return FALSE;
}

// A box as the user sees it: its texts, and the colours of its icon (the
// information icon is blue, the error icon red).
struct ShownBox {
  std::string title;
  std::string text;
  bool blueIcon = false;
  bool redIcon = false;
};

// Waits for the player's next box, keeps its picture in the build folder,
// reads it, runs `whileShown` and answers it.
ShownBox AnswerNextBox(DWORD processId, const std::string& png, const std::function<void()>& whileShown = {}) {
  ShownBox shown;
  const HWND box = svtest::WaitForWindow("#32770", "", 30000, processId);
  if (!box) return shown;
  // Shown, and painted once its own loop runs.
  svtest::WaitUntil([&] { return IsWindowVisible(box) && !svtest::WindowText(GetDlgItem(box, 0xFFFF)).empty(); },
                    20000);
  RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  svtest::SendTo(GetDlgItem(box, 0xFFFF), WM_NULL);
  svtest::SaveScreenPng(box, svtest::BuiltFile("tests/player/app") / (png + ".png"));
  shown.title = svtest::WindowText(box);
  shown.text = svtest::WindowText(GetDlgItem(box, 0xFFFF));
  HWND icon = nullptr;
  EnumChildWindows(box, &FindIcon, reinterpret_cast<LPARAM>(&icon));
  RECT area{};
  if (icon && GetWindowRect(icon, &area))
    for (const std::uint32_t pixel : svtest::ScreenPixels(area)) {
      const int red = (pixel >> 16) & 0xFF, blue = pixel & 0xFF;
      shown.blueIcon |= blue > red + 80;
      shown.redIcon |= red > blue + 80;
    }
  if (whileShown) whileShown();
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  svtest::WaitUntil([&] { return !IsWindow(box); }, 20000);
  return shown;
}

// A folder where the own playlist should be: nothing can replace it.
void BlockThePlaylist(const svtest::TempFolder& folder) {
  std::filesystem::create_directories(folder / "Sorivanel.m3u");
}

TEST_F(Closing, AListThatCannotBeWrittenIsReportedAndThePlayerStillEnds) {
  // The bar takes the saved volume, not the system level.
  Prepare("ReglageVolumeGlobal=0\r\n[LECT]\r\nVolume=33\r\n");
  BlockThePlaylist(folder);
  Start({}, true);
  Quit();
  const auto boxes = watcher->Seen();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("Sorivanel.m3u"), std::string::npos) << boxes[0].text;
  // The steps before it and after it were done.
  EXPECT_EQ(Settings().ReadInteger("LECT", "Index", 99), -1);
  EXPECT_EQ(Settings().ReadInteger("LECT", "Volume", 0), 33);
  EXPECT_TRUE(std::filesystem::is_directory(folder / "Sorivanel.m3u"));
  for (const char* key : {"120", "123"}) EXPECT_EQ(svtest::RunProbe({"hotkey", "2", key}).exitCode, 0u) << key;
}

TEST_F(Closing, WhatIsHandedOverDuringTheCloseGoesToTheNextPlayer) {
  Prepare();
  BlockThePlaylist(folder);
  const std::string a = Place("long.wav", "a.wav");
  const std::string b = Place("long.wav", "b.wav");
  Start();
  // The close's error box keeps the main window alive, and with it the
  // hand-over's way in.
  watcher.reset();
  PostMessageW(mainWindow, WM_CLOSE, 0, 0);
  const HWND box = svtest::WaitForWindow("#32770", "", 30000, player->Id());
  ASSERT_NE(box, nullptr);
  // A quit is already under way; files wait for the next player.
  EXPECT_EQ(Second({"/quit"}), 0u);
  auto next = Launch({a, b}, {}, true);
  // Refused: the closing player never treats it, and the start waits.
  ASSERT_TRUE(svtest::WaitUntil([&] { return Value("Entries") == "0" && Value("Channel") == "0"; }, 5000));
  // However long the box holds the close: longer than a start waits for a
  // player that is making its windows.
  Sleep(22000);
  EXPECT_TRUE(next->Running()) << "the start gave up, and its files with it";
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(player->WaitForExit(30000));
  EXPECT_EQ(player->ExitCode().value_or(1), 0u);
  // That start is the next player, with every file it was to hand over,
  // not only the first as a start of its own; its list can be saved.
  std::filesystem::remove(folder / "Sorivanel.m3u");
  player = std::move(next);
  appWindow = player->WaitForWindow("TApplication", "Sorivanel", 60000);
  mainWindow = player->WaitForWindow("TForm1", "", 60000);
  ASSERT_NE(mainWindow, nullptr);
  ASSERT_TRUE(WaitFor("Started", "1", 60000));
  WaitUntilTreated();
  EXPECT_TRUE(WaitFor("Entries", "2")) << "entries: " << Value("Entries");
  EXPECT_EQ(Value("Entry0"), a);
  EXPECT_EQ(Value("Entry1"), b);
  Quit();
  // Told on its error stream (a terminal, for scripts/run) as it happened.
  const std::string told = player->Output();
  EXPECT_NE(told.find("the player is closing; waiting for it\n"), std::string::npos) << told;
  EXPECT_NE(told.find("this start is the player now\n"), std::string::npos) << told;
}

TEST_F(Closing, AnUnreadableListIsReportedAndAListMadeMeanwhileIsNotLost) {
  const std::string list = "#EXTM3U\r\na.wav\r\n";
  Prepare("[LECT]\r\nIndex=0\r\nPosition=1234\r\nLengthB=99999\r\nLengthT=12.5\r\n", list);
  Place("a.wav");
  const std::string b = Place("b.wav");
  HANDLE lock = LockFile(folder / "Sorivanel.m3u");
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  Start({}, true);
  CloseHandle(lock);
  // Said at the start, and the start-up still finished.
  ASSERT_TRUE(watcher->WaitForBoxes(1, 30000)) << "the unreadable list was not reported";
  EXPECT_NE(watcher->Seen()[0].text.find("Sorivanel.m3u"), std::string::npos) << watcher->Seen()[0].text;
  EXPECT_EQ(Value("Entries"), "0");
  EXPECT_EQ(Value("TrayIcon"), "1");
  EXPECT_EQ(Second({"/show"}), 0u);
  EXPECT_TRUE(svtest::WaitUntil([&] { return IsWindowVisible(mainWindow) != FALSE; }));
  // Nothing was made: the list is left as it is.
  Quit();
  EXPECT_EQ(folder.Read("Sorivanel.m3u").value_or(""), list);

  // A list made while the file is still held goes beside it, and the close
  // says where.
  lock = LockFile(folder / "Sorivanel.m3u");
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  Start({}, true);
  ASSERT_TRUE(watcher->WaitForBoxes(1, 30000));
  EXPECT_EQ(Second({b}), 0u);
  ASSERT_TRUE(WaitFor("Entries", "1"));
  Quit();
  CloseHandle(lock);
  const auto boxes = watcher->Seen();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[1].text.find("Sorivanel (2).m3u"), std::string::npos) << boxes[1].text;
  EXPECT_EQ(folder.Read("Sorivanel.m3u").value_or(""), list);
  const std::string beside = folder.Read("Sorivanel (2).m3u").value_or("");
  EXPECT_EQ(beside.rfind("#EXTM3U\r\n", 0), 0u) << beside;
  EXPECT_NE(beside.find("\r\nb.wav\r\n"), std::string::npos) << beside;
  // The next start reads the kept list: where it was stays as it was.
  EXPECT_EQ(Settings().ReadInteger("LECT", "Index", 99), 0);
  EXPECT_EQ(Settings().ReadString("LECT", "Position", ""), "1234");
  EXPECT_EQ(Settings().ReadString("LECT", "LengthB", ""), "99999");
  EXPECT_EQ(Settings().ReadString("LECT", "LengthT", ""), "12.5");

  // Started with a file, as a double click in the file manager does, and
  // released before the close: the list the player could not read is still
  // never replaced; the list made goes beside it, and the close says where.
  const auto startHeldWith = [&](const std::string& song) {
    HANDLE held = LockFile(folder / "Sorivanel.m3u");
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Start({song}, true);
    ASSERT_TRUE(watcher->WaitForBoxes(1, 30000));
    CloseHandle(held);
    ASSERT_TRUE(WaitFor("Entries", "1"));
  };
  startHeldWith(b);
  Quit();
  ASSERT_EQ(watcher->Seen().size(), 2u);
  EXPECT_NE(watcher->Seen()[1].text.find("Sorivanel (3).m3u"), std::string::npos) << watcher->Seen()[1].text;
  EXPECT_EQ(folder.Read("Sorivanel.m3u").value_or(""), list);
  EXPECT_NE(folder.Read("Sorivanel (3).m3u").value_or("").find("\r\nb.wav\r\n"), std::string::npos);

  // The same at the end of the Windows session: saved beside at once; the
  // answer comes without a box, since the process may end inside it.
  startHeldWith(b);
  svtest::SendTo(mainWindow, WM_QUERYENDSESSION, 0, 0);
  svtest::SendTo(mainWindow, WM_ENDSESSION, TRUE, 0);
  EXPECT_NE(folder.Read("Sorivanel (4).m3u").value_or("").find("\r\nb.wav\r\n"), std::string::npos);
  ASSERT_TRUE(player->WaitForExit(30000));
  EXPECT_EQ(watcher->Seen().size(), 1u) << "a box at the end of the session";
  EXPECT_EQ(folder.Read("Sorivanel.m3u").value_or(""), list);
  EXPECT_NE(folder.Read("Sorivanel (4).m3u").value_or("").find("\r\nb.wav\r\n"), std::string::npos);

  // A list read whole but held by another program at the close goes beside
  // it too: the next start reads the kept list, so where it was stays.
  Prepare("[LECT]\r\nIndex=0\r\nPosition=1234\r\nLengthB=99999\r\nLengthT=12.5\r\n", list);
  Start();
  EXPECT_EQ(Second({b}), 0u);
  ASSERT_TRUE(WaitFor("Entries", "2"));
  ASSERT_TRUE(WaitFor("CurrentIndex", "1"));
  lock = LockFile(folder / "Sorivanel.m3u");
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  watcher = std::make_unique<svtest::MessageBoxWatcher>(player->Id(), svtest::MessageBoxWatcher::Mode::Record);
  Quit();
  CloseHandle(lock);
  ASSERT_EQ(watcher->Seen().size(), 1u);
  EXPECT_NE(watcher->Seen()[0].text.find("Sorivanel (5).m3u"), std::string::npos) << watcher->Seen()[0].text;
  EXPECT_EQ(folder.Read("Sorivanel.m3u").value_or(""), list);
  EXPECT_NE(folder.Read("Sorivanel (5).m3u").value_or("").find("\r\nb.wav\r\n"), std::string::npos);
  EXPECT_EQ(Settings().ReadInteger("LECT", "Index", 99), 0);
  EXPECT_EQ(Settings().ReadString("LECT", "Position", ""), "1234");
  EXPECT_EQ(Settings().ReadString("LECT", "LengthB", ""), "99999");
  EXPECT_EQ(Settings().ReadString("LECT", "LengthT", ""), "12.5");
}

// A list written by a program of a Cyrillic system: its names come back
// through the system's code page, and the close writes them as UTF-8.
TEST_F(Closing, AListInTheSystemCodePageKeepsItsNames) {
  // The player inherits the code page of this run.
  if (GetACP() != 1251) GTEST_SKIP() << "needs the Windows code page 1251 (the player_app_code_page run)";
  // "#EXTINF:-1,Песня" and "песня.wav" in Windows-1251.
  Prepare("[LECT]\r\nIndex=0\r\n", "#EXTM3U\r\n#EXTINF:-1,\xCF\xE5\xF1\xED\xFF\r\n\xEF\xE5\xF1\xED\xFF.wav\r\n");
  Place("a.wav", "песня.wav");
  Start();
  EXPECT_EQ(Value("Entry0"), PathOf("песня.wav"));
  EXPECT_EQ(Value("Item0", "ListBox1"), " Песня");
  Quit();
  EXPECT_EQ(folder.Read("Sorivanel.m3u").value_or(""), "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:-1,Песня\r\nпесня.wav\r\n");
}

// What only a shown window knows, with sentinels the window would never
// write: a comma as decimal separator, a tree view width and expanded
// nodes that no tree gives.
constexpr char kWindowKeys[] =
    "Largeur=333\r\nHauteur=444\r\nLargeurTreeView=77\r\nLastShownIndex=2\r\n"
    "[LECT]\r\nTemps=2\r\nEQ1=1,5\r\nEQ5=-2,25\r\n";

TEST_F(Closing, OnlyARunThatShowedTheWindowWritesWhatTheWindowKnows) {
  Prepare(std::string("Skin=default\r\n") + kWindowKeys);
  Start();
  Quit();
  auto ini = Settings();
  for (const auto& [section, key, value] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"LECT", "Temps", "2"}, {"LECT", "EQ1", "1,5"}, {"LECT", "EQ5", "-2,25"}, {"DATA", "Largeur", "333"},
           {"DATA", "Hauteur", "444"}, {"DATA", "LargeurTreeView", "77"}, {"DATA", "LastShownIndex", "2"}})
    EXPECT_EQ(ini.ReadString(section, key, "<none>"), value) << key;
  EXPECT_EQ(ini.ReadString("LECT", "Index", ""), "-1");
  EXPECT_EQ(ini.ReadString("DATA", "Skin", ""), "default");
  EXPECT_FALSE(folder.Exists("Sorivanel.tree"));

  // Shown once: the gains come back with a point, the time mode and the
  // window's size as they are.
  Start();
  EXPECT_EQ(Second({"/show"}), 0u);
  ASSERT_TRUE(WaitFor("FormShown", "1"));
  Quit();
  ini = Settings();
  EXPECT_EQ(ini.ReadString("LECT", "EQ1", ""), "1.5");
  EXPECT_EQ(ini.ReadString("LECT", "EQ5", ""), "-2.25");
  EXPECT_EQ(ini.ReadString("LECT", "Temps", ""), "2");
  EXPECT_EQ(ini.ReadString("DATA", "Largeur", ""), "333");
}

TEST_F(Closing, TheEndOfTheSessionDuringADialogSavesAtOnceAndEndsAfterIt) {
  const std::string list = "#EXTM3U\r\n#EXTINF:-1,Song\r\na.wav\r\n";
  Prepare("ReglageVolumeGlobal=0\r\n[LECT]\r\nVolume=27\r\nIndex=0\r\n", list);
  Place("a.wav");
  Start();
  watcher.reset();
  // The open dialog holds the main window in a loop of its own.
  EXPECT_EQ(Second({"/open"}), 0u);
  const HWND dialog = svtest::WaitForWindow("#32770", "", 15000, player->Id());
  ASSERT_NE(dialog, nullptr);
  std::filesystem::remove(folder / "Sorivanel.m3u");
  folder.Write("Sorivanel.ini", "[DATA]\r\nCheckNouvelleVersion=0\r\n");
  EXPECT_EQ(svtest::SendTo(mainWindow, WM_QUERYENDSESSION, 0, 0), 1);
  svtest::SendTo(mainWindow, WM_ENDSESSION, TRUE, 0);
  // Saved before the answer.
  EXPECT_EQ(folder.Read("Sorivanel.m3u").value_or(""), list);
  EXPECT_EQ(Settings().ReadInteger("LECT", "Volume", 0), 27);
  EXPECT_EQ(Settings().ReadInteger("LECT", "Index", 99), 0);
  ASSERT_TRUE(player->WaitForExit(30000)) << "the player did not end";
  EXPECT_EQ(player->ExitCode().value_or(1), 0u);
}

TEST_F(Closing, ATreeCacheThatCannotBeWrittenStopsNothingElse) {
  const std::string list = "#EXTM3U\r\n#EXTINF:-1,Song\r\na.wav\r\n";
  Prepare("ReglageVolumeGlobal=0\r\nExpandedNodes=3,4\r\n[LECT]\r\nVolume=19\r\n", list);
  Place("a.wav");
  std::filesystem::create_directories(folder / "Sorivanel.tree");
  Start({}, true);
  EXPECT_EQ(Second({"/show"}), 0u);
  ASSERT_TRUE(WaitFor("FormShown", "1"));
  std::filesystem::remove(folder / "Sorivanel.m3u");
  PostMessageW(mainWindow, WM_CLOSE, 0, 0);
  ASSERT_TRUE(player->WaitForExit(60000)) << "the player did not end";
  EXPECT_LE(watcher->Seen().size(), 1u);
  EXPECT_EQ(Settings().ReadInteger("LECT", "Volume", 0), 19);
  // The expanded nodes count in the tree that was not written.
  EXPECT_EQ(Settings().ReadString("DATA", "ExpandedNodes", ""), "3,4");
  EXPECT_EQ(folder.Read("Sorivanel.m3u").value_or(""), list);
}

// Settings and a list of two entries that no default gives.
constexpr char kOwnSettings[] =
    "ReglageVolumeGlobal=0\r\nSkin=default\r\nAfficherBallon=0\r\nResteAffichee=1\r\n"
    "[LECT]\r\nVolume=27\r\nIndex=1\r\nShuffle=1\r\n";
constexpr char kOwnList[] = "#EXTM3U\r\n#EXTINF:-1,Song A\r\na.wav\r\n#EXTINF:-1,Song B\r\nb.wav\r\n";

// What the close wrote holds what the run read.
void ExpectOwnSettingsKept(const sv::IniFile& ini) {
  EXPECT_EQ(ini.ReadInteger("LECT", "Volume", 0), 27);
  EXPECT_EQ(ini.ReadInteger("LECT", "Index", 99), 1);
  EXPECT_EQ(ini.ReadInteger("LECT", "Shuffle", 0), 1);
  EXPECT_EQ(ini.ReadString("DATA", "Skin", ""), "default");
  EXPECT_EQ(ini.ReadInteger("DATA", "AfficherBallon", 1), 0);
  EXPECT_EQ(ini.ReadInteger("DATA", "ResteAffichee", 0), 1);
  EXPECT_NE(ini.ReadString("DATA", "Langue", ""), "");
}

// A file taken during the start-up runs before a quit that came after it;
// a file handed over while a close waits for the start-up would never run
// there: the player leaves it to its start, which becomes the next player.
TEST_F(Closing, AFileHandedOverWhileTheCloseWaitsGoesToTheNextPlayer) {
  Prepare("ReglageVolumeGlobal=0\r\n[SOUND_DEVICE]\r\nDEVICE=99\r\n", kOwnList);
  Place("a.wav");
  Place("b.wav");
  const std::string c = Place("a.wav", "c.wav");
  // The start-up stops at the audio library's box; the quit waits for it.
  const auto deviceBox = [&] { return svtest::WaitForWindow("#32770", "Sono initialize problem", 30000, player->Id()); };
  const auto startHeld = [&] {
    player = Launch();
    const HWND held = deviceBox();
    appWindow = player->WaitForWindow("TApplication", "Sorivanel", 20000);
    mainWindow = player->WaitForWindow("TForm1", "", 20000);
    return held;
  };
  // A song then a quit, in that order, while the start-up waits; taken
  // inside an answer to a state request, where the player treats only sent
  // messages: the quit's close request is queued behind the box's end, so
  // it comes once the start-up has ended, before the song's turn.
  HWND box = startHeld();
  ASSERT_NE(box, nullptr);
  bool handed = false;
  PollState(
      [&](const std::string&) {
        if (handed) return;
        handed = true;
        EXPECT_EQ(SecondEnded({c}), 0u);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(SecondEnded({"/quit"}), 0u);
      },
      [&] { return handed; });
  ASSERT_TRUE(player->WaitForExit(60000)) << "the player did not end";
  EXPECT_EQ(SavedEntries(), (std::vector<std::string>{"a.wav", "b.wav", "c.wav"}));
  folder.Write("Sorivanel.m3u", kOwnList);

  box = startHeld();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(SecondEnded({"/quit"}), 0u);
  ASSERT_TRUE(WaitFor("Held", "1"));
  auto next = Launch({c});
  EXPECT_FALSE(next->WaitForExit(5000)) << "taken by the player that closes";
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(player->WaitForExit(60000)) << "the player did not end";
  EXPECT_EQ(folder.Read("Sorivanel.m3u").value_or(""), kOwnList);
  // The start is the next player, with the file after the list.
  player = std::move(next);
  const HWND again = deviceBox();
  ASSERT_NE(again, nullptr);
  PostMessageW(again, WM_COMMAND, IDOK, 0);
  appWindow = player->WaitForWindow("TApplication", "Sorivanel", 60000);
  mainWindow = player->WaitForWindow("TForm1", "", 60000);
  ASSERT_TRUE(WaitFor("Started", "1", 60000));
  ASSERT_TRUE(WaitForList(3));
  EXPECT_EQ(Value("Entry2"), c);
  Quit();
}

TEST_F(Closing, TheEndOfTheSessionDuringAStartUpBoxSavesOnlyWhatWasRead) {
  // A device that is gone: the start-up stops at the audio library's box.
  Prepare(std::string(kOwnSettings) + "[SOUND_DEVICE]\r\nDEVICE=99\r\n", kOwnList);
  Place("a.wav");
  Place("b.wav");
  const std::string settings = folder.Read("Sorivanel.ini").value_or("");
  player = Launch();
  const HWND box = svtest::WaitForWindow("#32770", "Sono initialize problem", 30000, player->Id());
  ASSERT_NE(box, nullptr);
  mainWindow = player->WaitForWindow("TForm1", "", 20000);
  ASSERT_NE(mainWindow, nullptr);
  EXPECT_EQ(svtest::SendTo(mainWindow, WM_QUERYENDSESSION, 0, 0), 1);
  svtest::SendTo(mainWindow, WM_ENDSESSION, TRUE, 0);
  // Nothing was read yet: nothing was written.
  EXPECT_EQ(folder.Read("Sorivanel.ini").value_or(""), settings);
  EXPECT_EQ(folder.Read("Sorivanel.m3u").value_or(""), kOwnList);
  // Had the session not ended the process, the start-up goes on once the
  // box is answered, and the close that waited for it ends the player.
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(svtest::WaitUntil([&] { return !IsWindow(box); }, 20000));
  watcher = std::make_unique<svtest::MessageBoxWatcher>(player->Id());
  ASSERT_TRUE(player->WaitForExit(60000)) << "the player did not end";
  EXPECT_EQ(player->ExitCode().value_or(1), 0u);
  EXPECT_EQ(folder.Read("Sorivanel.m3u").value_or(""), kOwnList);
  ExpectOwnSettingsKept(Settings());
  EXPECT_EQ(Settings().ReadInteger("SOUND_DEVICE", "DEVICE", 0), 99);
}

TEST_F(Closing, SettingsAndAListHeldAtTheStartAreLeftAsTheyAreAndThatIsSaid) {
  Prepare(kOwnSettings, kOwnList);
  Place("a.wav");
  const std::string b = Place("b.wav", "new.wav");
  const std::string settings = folder.Read("Sorivanel.ini").value_or("");
  HANDLE heldSettings = LockFile(folder / "Sorivanel.ini");
  HANDLE heldList = LockFile(folder / "Sorivanel.m3u");
  ASSERT_NE(heldSettings, INVALID_HANDLE_VALUE);
  ASSERT_NE(heldList, INVALID_HANDLE_VALUE);
  player = Launch();
  // Said once the start-up has ended, as information.
  const ShownBox start = AnswerNextBox(player->Id(), "closing-held-at-start");
  CloseHandle(heldSettings);
  CloseHandle(heldList);
  EXPECT_NE(start.text.find("Sorivanel.ini\" could not be read"), std::string::npos) << start.text;
  EXPECT_NE(start.text.find("default settings"), std::string::npos) << start.text;
  EXPECT_NE(start.text.find("Sorivanel.m3u"), std::string::npos) << start.text;
  EXPECT_NE(start.text.find("saved beside it"), std::string::npos) << start.text;
  EXPECT_EQ(start.text.find("unless"), std::string::npos) << start.text;
  EXPECT_TRUE(start.blueIcon && !start.redIcon) << "not the information icon";
  appWindow = player->WaitForWindow("TApplication", "Sorivanel", 20000);
  mainWindow = player->WaitForWindow("TForm1", "", 20000);
  ASSERT_TRUE(WaitFor("Started", "1"));
  EXPECT_EQ(Value("Entries"), "0");
  watcher = std::make_unique<svtest::MessageBoxWatcher>(player->Id());
  // Both files can be read now; what this run made still never replaces
  // them. An option changed in the options window is written at once.
  OpenOptions();
  Click("CheckNouvelleVersion");
  CloseOptions();
  EXPECT_EQ(Settings().ReadInteger("DATA", "CheckNouvelleVersion", 0), 1);
  EXPECT_EQ(Second({b}), 0u);
  ASSERT_TRUE(WaitFor("Entries", "1"));
  EXPECT_EQ(Second({"/show"}), 0u);
  ASSERT_TRUE(WaitFor("FormShown", "1"));
  watcher.reset();
  EXPECT_EQ(SecondEnded({"/quit"}), 0u);
  // The box shows over the list as it was saved.
  const HWND listBox = svtest::FindChildByName(mainWindow, "ListBox1");
  LRESULT shownEntries = -1;
  const ShownBox close = AnswerNextBox(player->Id(), "closing-held-at-close", [&] {
    shownEntries = svtest::SendTo(listBox, LB_GETCOUNT).value_or(-1);
    RedrawWindow(mainWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    svtest::SendTo(mainWindow, WM_NULL);
    svtest::SaveScreenPng(mainWindow, svtest::BuiltFile("tests/player/app") / "closing-list-under-the-box.png");
  });
  EXPECT_EQ(shownEntries, 1);
  EXPECT_NE(close.text.find("Sorivanel.ini\" could not be read when the player started.\r\n"), std::string::npos)
      << close.text;
  EXPECT_NE(close.text.find("options changed since in the options window were written to it; the other settings of "
                            "this run were not saved."),
            std::string::npos)
      << close.text;
  EXPECT_NE(close.text.find("saved as \"" + PathOf("Sorivanel (2).m3u") + "\""), std::string::npos) << close.text;
  EXPECT_TRUE(close.blueIcon && !close.redIcon) << "not the information icon";
  watcher = std::make_unique<svtest::MessageBoxWatcher>(player->Id());
  ASSERT_TRUE(player->WaitForExit(60000)) << "the player did not end";
  EXPECT_EQ(player->ExitCode().value_or(1), 0u);
  // Only the option changed.
  auto written = settings;
  written.replace(written.find("CheckNouvelleVersion=0"), 22, "CheckNouvelleVersion=1");
  EXPECT_EQ(folder.Read("Sorivanel.ini").value_or(""), written);
  EXPECT_EQ(folder.Read("Sorivanel.m3u").value_or(""), kOwnList);
  EXPECT_NE(folder.Read("Sorivanel (2).m3u").value_or("").find("\r\nnew.wav\r\n"), std::string::npos);

  // The end of the session with the settings held at the start: the files
  // are written and the answer comes at once, with no box inside it.
  heldSettings = LockFile(folder / "Sorivanel.ini");
  ASSERT_NE(heldSettings, INVALID_HANDLE_VALUE);
  Start({}, true);
  ASSERT_TRUE(watcher->WaitForBoxes(1, 30000));
  CloseHandle(heldSettings);
  EXPECT_EQ(Second({b}), 0u);
  std::filesystem::remove(folder / "Sorivanel.m3u");
  EXPECT_EQ(svtest::SendTo(mainWindow, WM_QUERYENDSESSION, 0, 0), 1);
  EXPECT_TRUE(svtest::SendTo(mainWindow, WM_ENDSESSION, TRUE, 0).has_value()) << "no answer";
  EXPECT_NE(folder.Read("Sorivanel.m3u").value_or("").find("\r\nnew.wav\r\n"), std::string::npos);
  ASSERT_TRUE(player->WaitForExit(30000)) << "the player did not end";
  EXPECT_EQ(watcher->Seen().size(), 1u) << "a box at the end of the session";
  EXPECT_EQ(folder.Read("Sorivanel.ini").value_or(""), written);

  // Written by another program once it came free, no option changed here:
  // the close does not say that the options window wrote it.
  heldSettings = LockFile(folder / "Sorivanel.ini");
  ASSERT_NE(heldSettings, INVALID_HANDLE_VALUE);
  Start({}, true);
  ASSERT_TRUE(watcher->WaitForBoxes(1, 30000));
  CloseHandle(heldSettings);
  const std::string edited = written + "[EDITED]\r\nBy=another program\r\n";
  folder.Write("Sorivanel.ini", edited);
  watcher.reset();
  EXPECT_EQ(SecondEnded({"/quit"}), 0u);
  const ShownBox elsewhere = AnswerNextBox(player->Id(), "closing-settings-written-elsewhere");
  EXPECT_NE(elsewhere.text.find("could not be read when the player started and is left as it is.\r\nThe settings of "
                                "this run were not saved."),
            std::string::npos)
      << elsewhere.text;
  EXPECT_EQ(elsewhere.text.find("options window"), std::string::npos) << elsewhere.text;
  watcher = std::make_unique<svtest::MessageBoxWatcher>(player->Id());
  ASSERT_TRUE(player->WaitForExit(60000)) << "the player did not end";
  EXPECT_EQ(folder.Read("Sorivanel.ini").value_or(""), edited);
}

TEST_F(Closing, AFolderWithNothingToPlayLeavesTheListAsItIs) {
  // The bubble is off: the tray still says it.
  Prepare("ReglageVolumeGlobal=0\r\nAfficherBallon=0\r\n[LECT]\r\nVolume=27\r\nIndex=1\r\n", kOwnList);
  Place("a.wav");
  Place("b.wav");
  const std::filesystem::path empty = folder / "nothing";
  std::filesystem::create_directories(empty);
  folder.Write("nothing/readme.txt", "no song here");
  // Handed over at the start, as the file manager's verb does, and again
  // while the player runs.
  Start({svtest::PathToUtf8(empty)});
  EXPECT_EQ(Value("Entries"), "2");
  EXPECT_EQ(Value("CurrentIndex"), "1");
  // The tray's balloon says why nothing changed (the built-in text: the
  // player's folder has no language files), with no song's cover.
  EXPECT_EQ(Value("LastBalloon"), "Ce dossier ne contient rien à lire");
  EXPECT_EQ(FormState("FormInfoBulle")["Visible"], "0");
  EXPECT_EQ(Second({svtest::PathToUtf8(empty)}), 0u);
  EXPECT_EQ(Value("Entries"), "2");
  EXPECT_EQ(Value("Entry0"), PathOf("a.wav"));
  EXPECT_EQ(Value("CurrentIndex"), "1");
  Quit();
  EXPECT_EQ(folder.Read("Sorivanel.m3u").value_or(""), kOwnList);
  EXPECT_EQ(Settings().ReadInteger("LECT", "Index", 99), 1);

  // A folder with a song still takes the list's place.
  Start();
  folder.CopyIn(Fixture("c.wav"), "nothing/c.wav");
  EXPECT_EQ(Second({svtest::PathToUtf8(empty)}), 0u);
  ASSERT_TRUE(WaitForList(1));
  EXPECT_EQ(Value("Entry0"), PathOf("nothing\\c.wav"));
  // And the list it made stays when the next folder brings nothing.
  std::filesystem::create_directories(folder / "empty");
  EXPECT_EQ(Second({PathOf("empty")}), 0u);
  EXPECT_EQ(Value("Entries"), "1");
  Quit();
  EXPECT_EQ(SavedEntries(), std::vector<std::string>{"nothing\\c.wav"});
  EXPECT_EQ(Settings().ReadInteger("LECT", "Volume", 0), 27);
}

}  // namespace
}  // namespace playertest
