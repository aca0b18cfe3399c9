// The running player with requests that wait for long work: what plays
// goes on past a second open behind the open dialog and past a rescan
// behind a tree scan, and an open that waits during an import never holds a
// quit. Each scene checks the saved list and settings and that the program
// ends.
#include <memory>
#include <string>
#include <vector>

#include "tests/player/app/FolderTreeProgram.h"

namespace playertest {
namespace {

using WaitingRequests = FolderTreeProgram;

// "/open" as the menu gives it: the main window's own message.
constexpr UINT kOpenMenuMessage = WM_APP + 4;

constexpr char kSettings[] = "ReglageVolumeGlobal=0\r\n[LECT]\r\nVolume=27\r\nIndex=0\r\nLectureBoucle=0\r\n";

HWND OpenDialogOf(DWORD process, HWND other = nullptr) {
  HWND found = nullptr;
  svtest::WaitUntil(
      [&] {
        for (HWND window = FindWindowExW(nullptr, nullptr, L"#32770", nullptr); window;
             window = FindWindowExW(nullptr, window, L"#32770", nullptr))
          if (window != other && IsWindowVisible(window) && svtest::WindowProcess(window) == process) {
            found = window;
            return true;
          }
        return false;
      },
      30000);
  return found;
}

bool Contains(const std::string& list, const std::string& item) {
  return ("," + list + ",").find("," + item + ",") != std::string::npos;
}

// A 1 s song plays while the open dialog shows and a second open waits
// behind it: the play switch and the song's end go past the waiting open,
// and the next song's change ends while the dialog is still up.
TEST_F(WaitingRequests, TheNextSongPlaysWhileTheOpenDialogShowsAndASecondOpenWaits) {
  Prepare(kSettings, "#EXTM3U\r\na.wav\r\nb.wav\r\nc.wav\r\n");
  Place("a.wav");
  Place("long.wav", "b.wav");
  Place("long.wav", "c.wav");
  Start();
  watcher.reset();
  EXPECT_EQ(SecondEnded({"/open"}), 0u);
  const HWND first = OpenDialogOf(player->Id());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(SecondEnded({"/open"}), 0u);
  ASSERT_TRUE(WaitFor("Held", "1"));
  // The play switch comes behind the waiting open.
  EXPECT_EQ(SecondEnded({"/play"}), 0u);
  // The 1 s song ends and the next one plays, the first dialog still up and
  // the second open still waiting.
  ASSERT_TRUE(WaitFor("CurrentIndex", "1", 60000));
  EXPECT_TRUE(WaitFor("Playing", "1"));
  // The song change has ended: only the dialog is under way.
  EXPECT_TRUE(WaitFor("Work", "Dialog"));
  EXPECT_EQ(Value("Held"), "1");
  EXPECT_TRUE(IsWindow(first) && IsWindowVisible(first));
  // A switch during the dialog is treated at once too.
  EXPECT_EQ(SecondEnded({"/next"}), 0u);
  EXPECT_TRUE(WaitFor("CurrentIndex", "2"));
  EXPECT_TRUE(WaitFor("Playing", "1"));

  // The first dialog closed, the waiting open shows its own.
  PostMessageW(first, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(svtest::WaitUntil([&] { return !IsWindow(first); }, 30000));
  const HWND second = OpenDialogOf(player->Id(), first);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Value("Held"), "0");
  PostMessageW(second, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(svtest::WaitUntil([&] { return !IsWindow(second); }, 30000));
  EXPECT_TRUE(WaitFor("Work", ""));
  Quit();
  EXPECT_EQ(SavedEntries(), (std::vector<std::string>{"a.wav", "b.wav", "c.wav"}));
  EXPECT_EQ(Settings().ReadInteger("LECT", "Volume", 0), 27);
  EXPECT_EQ(Settings().ReadInteger("LECT", "Index", 99), 2);
}

// During the scan of a base folder of many folders: F5 (a rescan, which
// waits for the scan), a skin switch (which waits behind the rescan: the
// rescan reads the settings), then a dropped file, the play switch and the
// end of a 1 s song. The drop and the song change go past both.
TEST_F(WaitingRequests, TheNextSongPlaysDuringATreeScanWhileARescanWaits) {
  const std::filesystem::path wide = folder / "wide";
  for (int i = 0; i < 12000; ++i) std::filesystem::create_directories(wide / ("f" + std::to_string(i)));
  Prepare(std::string(kSettings) + "[REPERTOIRES]\r\n0=" + svtest::PathToUtf8(wide) + "\\\r\n",
          "#EXTM3U\r\na.wav\r\nb.wav\r\nc.wav\r\n");
  Place("a.wav");
  Place("long.wav", "b.wav");
  Place("long.wav", "c.wav");
  const std::string dropped = Place("long.wav", "dropped.wav");
  std::filesystem::create_directories(folder / "skin/dark");
  folder.Write("skin/dark/skin.ini", "[Skin]\r\n");
  Start();
  svtest::ProgramUnderTest show(program, {"/show"});
  // Each step is made inside the answer to a state request that finds the
  // scan running: the player waits there for the answer to be taken, so it
  // treats the step during the scan, whatever the machine's speed.
  int step = 0;
  std::string afterSongEnd;
  const auto onReply = [&](const std::string& reply) {
    // The replies to the test's own requests made here come through too.
    const auto at = reply.find("Work=");
    if (at == std::string::npos) return;
    const std::string work = reply.substr(at + 5, reply.find('\n', at) - at - 5);
    if (step == 0 && Contains(work, "TreeScan")) {
      step = 1;
      PostMessageW(TreeWindow(), WM_KEYDOWN, VK_F5, 0);
    } else if (step == 1 && Contains(work, "TreeScan") && reply.find("Held=1") != std::string::npos) {
      step = 2;
      EXPECT_EQ(SecondEnded({"/skin:dark"}), 0u);
      auto answer = client.Request(appWindow, {"drop", "Form1", "", dropped});
      EXPECT_TRUE(answer && answer->ok);
      answer = client.Request(appWindow, {"click", "Form1", "SpdBtnPlay"});
      EXPECT_TRUE(answer && answer->ok);
    } else if (step == 2 && Contains(work, "TreeScan") && reply.find("\nPlaying=1") != std::string::npos &&
               reply.find("CurrentIndex=0") != std::string::npos) {
      step = 3;
      // The player stays inside the scan until this answer is taken: the
      // 1 s song plays out meanwhile, so its end comes during the scan.
      Sleep(1500);
    } else if (step == 3 && reply.find("CurrentIndex=1") != std::string::npos) {
      step = 4;
      afterSongEnd = reply;
    }
  };
  const bool caught = PollState(onReply, [&] { return step == 4 || !player->Running(); }, 180000);
  ASSERT_TRUE(caught && step == 4) << "step " << step;
  // The next song plays while the first scan still runs and the rescan
  // and the skin switch still wait for it.
  EXPECT_NE(afterSongEnd.find("Work=TreeScan"), std::string::npos) << afterSongEnd;
  EXPECT_NE(afterSongEnd.find("Held=2"), std::string::npos) << afterSongEnd;
  EXPECT_NE(afterSongEnd.find("Entries=4"), std::string::npos) << afterSongEnd;
  EXPECT_TRUE(WaitFor("Playing", "1"));
  // The rescan runs once the scan has ended, then the switch.
  ASSERT_TRUE(WaitFor("Held", "0", 180000));
  ASSERT_TRUE(WaitFor("TreeComplete", "1", 180000));
  Quit();
  EXPECT_EQ(SavedEntries(), (std::vector<std::string>{"a.wav", "b.wav", "c.wav", "dropped.wav"}));
  EXPECT_EQ(Settings().ReadInteger("LECT", "Volume", 0), 27);
  EXPECT_GE(Settings().ReadInteger("LECT", "Index", 0), 1);
  EXPECT_EQ(Settings().ReadString("DATA", "Skin", ""), "dark");
}

// A 20,000-entry list handed over; during its import the open command
// (which waits) and then a quit: the quit ends the import, the open is
// dropped, and the program ends with every entry saved.
TEST_F(WaitingRequests, AnOpenThatWaitsDuringAnImportNeverHoldsTheQuit) {
  Prepare(kSettings);
  Place("a.wav");
  WriteLongList();
  // A busy machine may answer the state requests so late that the import
  // has ended before one finds it running: the player is then quit and the
  // list handed over again to a new one.
  bool posted = false;
  std::unique_ptr<svtest::ProgramUnderTest> second;
  for (int attempt = 0; attempt < 4 && !posted; ++attempt) {
    if (attempt > 0) {
      Quit();
      std::filesystem::remove(folder / "Sorivanel.m3u");
      Prepare(kSettings);
    }
    Start();
    watcher.reset();
    const auto onReply = [&](const std::string& state) {
      if (posted || state.find("Work=Import") == std::string::npos) return;
      posted = true;
      PostMessageW(mainWindow, kOpenMenuMessage, 0, 0);
      PostMessageW(mainWindow, WM_CLOSE, 0, 0);
    };
    second = SecondStarted({PathOf("big.pls")});
    PollState(onReply, [&] { return posted || !player->Running() || Value("Entries") == "20000"; });
    ASSERT_TRUE(posted || player->Running()) << "the player ended before the quit";
    if (!posted) {
      EXPECT_TRUE(second->WaitForExit(30000));
    }
  }
  ASSERT_TRUE(posted) << "the import was never seen running";
  const bool ended = player->WaitForExit(60000);
  EXPECT_TRUE(ended) << "the player did not end";
  if (!ended) {
    EXPECT_NE(OpenDialogOf(player->Id()), nullptr) << "held by no dialog";
    player->Kill();
    player->WaitForExit(10000);
    return;
  }
  EXPECT_EQ(player->ExitCode().value_or(1), 0u);
  EXPECT_TRUE(second->WaitForExit(30000));
  const auto saved = SavedEntries();
  ASSERT_EQ(saved.size(), 20000u);
  EXPECT_EQ(saved.front(), "a.wav");
  EXPECT_EQ(saved.back(), "missing20000.wav");
  EXPECT_EQ(Settings().ReadInteger("LECT", "Volume", 0), 27);
}

}  // namespace
}  // namespace playertest
