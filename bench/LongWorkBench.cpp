// The player's answers while it works long, under Wine on the "No sound"
// device, behind the loopback peers of mms_peer.py, each the best of three:
//   - a close while a list's first entry, a station that takes its time,
//     opens; during the import of a 20,000-entry list; while a hostile
//     station (a head that never ends) opens; each against a close at rest,
//     from the close posted to the program's end;
//   - a file handed over while a station opens, until it is treated,
//     against the same hand-over at rest;
//   - the play switch of a 1 s song until the next song plays: with a
//     second open waiting behind the open dialog, and with a rescan waiting
//     behind the scan of a base folder of 8,000 folders (once), and with a
//     skin switch waiting behind that rescan (once), against the same
//     with nothing waiting (a dialog still up after 5 s is cancelled, as a
//     user would end the wait);
//   - a close while an open waits during a 20,000-entry import, against a
//     close at rest (a dialog still up 10 s after the close is cancelled).
//   mms_peer.py tone.asf -- env SV_TEST_BIN=<build> wine player_long_work_bench.exe
//   env SV_TEST_BIN=<build> wine player_long_work_bench.exe waiting   (the
//   last three rows only; no peers needed)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "bench/BenchRow.h"
#include "tests/player/app/HeldStation.h"
#include "tests/player/app/PlayerTestSupport.h"

namespace playertest {
namespace {

constexpr char kNoSound[] = "[SOUND_DEVICE]\r\nDEVICE=0\r\n[LECT]\r\nIndex=0\r\nLectureBoucle=0\r\n";
constexpr int kRounds = 3;

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// "/open" as the menu gives it: the main window's own message.
constexpr UINT kOpenMenuMessage = WM_APP + 4;

HWND DialogOf(DWORD process) {
  for (HWND window = FindWindowExW(nullptr, nullptr, L"#32770", nullptr); window;
       window = FindWindowExW(nullptr, window, L"#32770", nullptr))
    if (IsWindowVisible(window) && svtest::WindowProcess(window) == process) return window;
  return nullptr;
}

std::string StateValue(const std::string& reply, const std::string& key) {
  const std::size_t at = reply.find(key + "=");
  if (at == std::string::npos) return {};
  const std::size_t start = at + key.size() + 1;
  return reply.substr(start, reply.find('\n', start) - start);
}

class LongWorkBench : public PlayerProgram {
 public:
  void TestBody() override {}

  // A player with this own list, started and made ready by `ready`; the
  // milliseconds from the close to the program's end.
  double QuitMs(const std::string& list, const std::function<void()>& ready) {
    Prepare(kNoSound, list);
    Place("long.wav", "a.wav");
    ReleaseHeldStation('h');
    Start();
    if (ready) ready();
    return CloseMs();
  }

  // From the close posted to the program's end; one that does not end is
  // stopped, so that the next start finds its folder free.
  double CloseMs() {
    const auto start = Clock::now();
    PostMessageW(mainWindow, WM_CLOSE, 0, 0);
    const bool ended = player->WaitForExit(120000);
    const double ms = MsSince(start);
    if (!ended) {
      std::printf("the player did not end\n");
      player->Kill();
      player->WaitForExit(10000);
    }
    return ms;
  }

  double Best(const std::function<double()>& measure) {
    double best = 1e12;
    for (int round = 0; round < kRounds; ++round) best = std::min(best, measure());
    return best;
  }

  // From the play switch of a 1 s song to the next song playing; dialogs
  // still up 5 s after the switch are cancelled.
  double NextSongMs() {
    const auto start = Clock::now();
    auto answer = client.Request(appWindow, {"click", "Form1", "SpdBtnPlay"});
    if (!answer || !answer->ok) return 1e12;
    svtest::WaitUntil(
        [&] {
          if (MsSince(start) > 5000)
            if (HWND dialog = DialogOf(player->Id())) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
          const auto state = State();
          return state.count("CurrentIndex") && state.at("CurrentIndex") == "1" && state.at("Playing") == "1";
        },
        120000);
    return MsSince(start);
  }

  void PrepareSongs(const std::string& extra) {
    Prepare(std::string(kNoSound) + extra, "#EXTM3U\r\na.wav\r\nb.wav\r\nb.wav\r\n");
    Place("a.wav");
    Place("long.wav", "b.wav");
  }

  // Settings on "No sound" and a 20,000-entry PLS whose first entry plays.
  void PrepareBigList() {
    Prepare(kNoSound);
    Place("a.wav");
    WriteLongList();
  }

  void EndDialogs() {
    while (HWND dialog = DialogOf(player->Id())) {
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      svtest::WaitUntil([&] { return !IsWindow(dialog); }, 10000);
    }
  }

  double BehindOpenMs(bool waiting) {
    PrepareSongs("");
    Start();
    watcher.reset();
    if (waiting) {
      PostMessageW(mainWindow, kOpenMenuMessage, 0, 0);
      svtest::WaitUntil([&] { return DialogOf(player->Id()) != nullptr; }, 30000);
      PostMessageW(mainWindow, kOpenMenuMessage, 0, 0);
      WaitFor("Held", "1");
    }
    const double ms = NextSongMs();
    EndDialogs();
    Quit();
    return ms;
  }

  // `skin`: a skin switch waits behind the rescan too (it reads the
  // settings the rescan reads).
  double BehindRescanMs(bool waiting, bool skin = false) {
    const std::filesystem::path wide = folder / "wide";
    if (waiting)
      for (int i = 0; i < 8000; ++i) std::filesystem::create_directories(wide / std::to_string(i));
    PrepareSongs(waiting ? "[REPERTOIRES]\r\n0=" + svtest::PathToUtf8(wide) + "\\\r\n" : "");
    std::filesystem::create_directories(folder / "skin/dark");
    folder.Write("skin/dark/skin.ini", "[Skin]\r\n");
    // No tree cache of an earlier round: the scan runs.
    std::filesystem::remove(folder / "Sorivanel.tree");
    Start();
    double ms = 1e12;
    if (!waiting) {
      ms = NextSongMs();
    } else {
      svtest::ProgramUnderTest show(program, {"/show"});
      // The rescan is asked inside the answer to a state request that finds
      // the scan running; the play switch once it waits.
      int step = 0;
      const auto onReply = [&](const std::string& reply) {
        const std::string work = StateValue(reply, "Work");
        if (step == 0 && work.find("TreeScan") != std::string::npos) {
          step = 1;
          PostMessageW(TreeWindow(), WM_KEYDOWN, VK_F5, 0);
        } else if (step == 1 && work.find("TreeScan") != std::string::npos && StateValue(reply, "Held") == "1") {
          step = skin ? 3 : 2;
          if (skin) SecondEnded({"/skin:dark"});
        } else if (step == 3 && StateValue(reply, "Held") == "2") {
          step = 2;
        }
      };
      PollState(onReply, [&] { return step == 2 || !player->Running(); });
      if (step == 2) ms = NextSongMs();
      WaitFor("Held", "0", 180000);
      WaitFor("TreeComplete", "1", 180000);
    }
    Quit();
    std::filesystem::remove_all(wide);
    return ms;
  }

  // From the close to the program's end, with an open waiting during a long
  // import; a dialog still up 10 s after the close is cancelled.
  double QuitBehindOpenMs() {
    PrepareBigList();
    Start();
    watcher.reset();
    Clock::time_point posted{};
    const auto onReply = [&](const std::string& state) {
      if (posted != Clock::time_point{} || state.find("Work=Import") == std::string::npos) return;
      posted = Clock::now();
      PostMessageW(mainWindow, kOpenMenuMessage, 0, 0);
      PostMessageW(mainWindow, WM_CLOSE, 0, 0);
    };
    const auto second = SecondStarted({PathOf("big.pls")});
    PollState(onReply, [&] { return posted != Clock::time_point{} || !player->Running(); });
    bool ended = false;
    svtest::WaitUntil(
        [&] {
          if (MsSince(posted) > 10000)
            if (HWND dialog = DialogOf(player->Id())) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
          ended = !player->Running();
          return ended;
        },
        120000);
    const double ms = posted == Clock::time_point{} ? 1e12 : MsSince(posted);
    if (!ended) player->Kill();
    player->WaitForExit(10000);
    second->WaitForExit(30000);
    return ms;
  }

  void RunWaiting() {
    const double rest = Best([&] {
      Prepare(kNoSound, "#EXTM3U\r\na.wav\r\n");
      Place("long.wav", "a.wav");
      Start();
      Second({"/play"});
      return CloseMs();
    });
    const double quitBehindOpen = Best([&] { return QuitBehindOpenMs(); });
    const double alone = Best([&] { return BehindOpenMs(false); });
    const double behindOpen = Best([&] { return BehindOpenMs(true); });
    // Once: each round scans the base folder twice.
    const double behindRescan = BehindRescanMs(true);
    const double behindSkin = BehindRescanMs(true, true);
    std::printf("next song after a 1 s song: alone %.0f ms, behind a waiting open %.0f ms, behind a waiting rescan "
                "%.0f ms, behind a rescan and a skin switch %.0f ms\n",
                alone, behindOpen, behindRescan, behindSkin);
    std::printf("close: at rest %.0f ms, with an open waiting during an import %.0f ms\n", rest, quitBehindOpen);
    PrintBenchRow("next song after a 1 s song: second open waiting behind a dialog vs none", behindOpen, alone, "ms");
    PrintBenchRow("next song after a 1 s song: rescan waiting during a scan vs none", behindRescan, alone, "ms");
    PrintBenchRow("next song after a 1 s song: F5 and a skin switch waiting during a scan vs none", behindSkin, alone,
                  "ms");
    PrintBenchRow("close with an open waiting during a 20,000-entry import vs at rest", quitBehindOpen, rest, "ms");
  }

  void Run() {
    const std::string atRest = "#EXTM3U\r\na.wav\r\n";
    const double rest = Best([&] { return QuitMs(atRest, [&] { Second({"/play"}); }); });

    // A list whose first entry is the held station, given at the start.
    const double stationFirst = Best([&] {
      Prepare(kNoSound);
      Place("long.wav", "a.wav");
      folder.Write("list.m3u", "#EXTM3U\r\n" + HeldStation() + "\r\na.wav\r\na.wav\r\na.wav\r\n");
      ReleaseHeldStation('h');
      Start({PathOf("list.m3u")});
      return CloseMs();
    });

    // The close posted as the import is seen running.
    const double longImport = Best([&] {
      PrepareBigList();
      Start();
      Clock::time_point posted{};
      const auto onReply = [&](const std::string& state) {
        if (posted != Clock::time_point{} || state.find("Work=Import") == std::string::npos) return;
        posted = Clock::now();
        PostMessageW(mainWindow, WM_CLOSE, 0, 0);
      };
      const auto second = SecondStarted({PathOf("big.pls")});
      PollState(onReply, [&] { return posted != Clock::time_point{} || !player->Running(); });
      const bool ended = player->WaitForExit(120000);
      // Not seen running: no figure (the best of the others stands).
      const double ms = posted == Clock::time_point{} ? 1e12 : MsSince(posted);
      if (!ended) player->Kill();
      second->WaitForExit(30000);
      return ms;
    });

    const double hostile = Best([&] {
      return QuitMs("#EXTM3U\r\n" + PeerStation("ENDLESS") + "\r\n", [&] {
        Second({"/play"});
        WaitFor("Opening", "1");
      });
    });

    // A hand-over until it is treated: during the held station's open, and
    // at rest.
    const auto handOverMs = [&](bool opening) {
      Prepare(kNoSound, opening ? "#EXTM3U\r\n" + HeldStation() + "\r\n" : "#EXTM3U\r\n");
      const std::string a = Place("long.wav", "a.wav");
      ReleaseHeldStation('h');
      Start();
      if (opening) {
        Second({"/play"});
        WaitFor("Opening", "1");
      }
      const auto start = Clock::now();
      Second({a});
      WaitFor("Playing", "1");
      const double ms = MsSince(start);
      Quit();
      return ms;
    };
    const double handOverOpening = Best([&] { return handOverMs(true); });
    const double handOverRest = Best([&] { return handOverMs(false); });

    std::printf("close: at rest %.0f ms, station first %.0f ms, 20,000-entry import %.0f ms, hostile station %.0f ms\n",
                rest, stationFirst, longImport, hostile);
    std::printf("hand-over of a file: during a station's open %.0f ms, at rest %.0f ms\n", handOverOpening,
                handOverRest);
    PrintBenchRow("close while a list's first entry, a station, opens vs at rest", stationFirst, rest, "ms");
    PrintBenchRow("close during a 20,000-entry import vs at rest", longImport, rest, "ms");
    PrintBenchRow("close while a hostile station opens vs at rest", hostile, rest, "ms");
    PrintBenchRow("hand-over of a file: during a station's open vs at rest", handOverOpening, handOverRest, "ms");
    RunWaiting();
  }
};

}  // namespace
}  // namespace playertest

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "waiting") {
    playertest::LongWorkBench().RunWaiting();
    return 0;
  }
  if (playertest::PeerPort("HELD").empty()) {
    std::printf("run behind mms_peer.py\n");
    return 2;
  }
  playertest::LongWorkBench().Run();
  return 0;
}
