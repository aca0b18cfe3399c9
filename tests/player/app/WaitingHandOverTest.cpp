// Files, folders and lists handed over while a long import runs wait for
// it; the end of the Windows session then saves them with the list, as
// their turn would have treated them, without reading a tag. The program
// still ends.
#include <cstdlib>
#include <functional>

#include "tests/player/app/PlayerTestSupport.h"

namespace playertest {
namespace {

class WaitingHandOver : public PlayerProgram {
 protected:
  // An own list of two songs, the second current.
  void PrepareRound() {
    Prepare("ReglageVolumeGlobal=0\r\n[LECT]\r\nVolume=27\r\nIndex=1\r\nLectureBoucle=0\r\n",
            "#EXTM3U\r\n#EXTINF:-1,Song A\r\na.wav\r\n#EXTINF:-1,Song B\r\nb.wav\r\n");
    Place("a.wav");
    Place("b.wav");
    Place("c.wav");
    Place("a.wav", "d.wav");
    WriteLongList();
    std::filesystem::create_directories(folder / "songs");
    folder.CopyIn(Fixture("c.wav"), "songs/y.wav");
    folder.CopyIn(Fixture("b.wav"), "songs/x.wav");
    std::filesystem::create_directories(folder / "nothing");
    folder.Write("nothing/readme.txt", "no song here");
    folder.Write("list.m3u", "#EXTM3U\r\n#EXTINF:-1,Listed C\r\nc.wav\r\nsongs\\x.wav\r\n");
  }

  // Starts the player and hands the long list over. Inside the answer to a
  // state request that finds its import running (nothing else holds the
  // list then), `handOver` runs; once that many requests wait, the session
  // ends inside a later answer. The saved list and settings are kept as the
  // session end left them. False when the import ended before that many
  // requests were seen waiting: the player is then quit.
  bool EndTheSessionDuringTheImport(const std::function<void()>& handOver, int waiting) {
    Start();
    enum class Phase { Before, HandedOver, Ended, ImportEnded } phase = Phase::Before;
    const auto onReply = [&](const std::string& state) {
      if (phase == Phase::Ended || phase == Phase::ImportEnded) return;
      if (state.find("Busy=1") == std::string::npos) {
        if (phase == Phase::HandedOver && state.find("Busy=0") != std::string::npos) phase = Phase::ImportEnded;
        return;
      }
      if (phase == Phase::Before) {
        phase = Phase::HandedOver;
        handOver();
        return;
      }
      const auto held = state.find("\nHeld=");
      if (held == std::string::npos || std::atoi(state.c_str() + held + 6) < waiting) return;
      phase = Phase::Ended;
      ASSERT_EQ(svtest::SendTo(mainWindow, WM_QUERYENDSESSION, 0, 0), 1);
      svtest::SendTo(mainWindow, WM_ENDSESSION, TRUE, 0);
    };
    const auto second = SecondStarted({PathOf("big.pls")});
    PollState(onReply, [&] { return phase == Phase::Ended || phase == Phase::ImportEnded || !player->Running(); });
    EXPECT_TRUE(second->WaitForExit(30000));
    if (phase == Phase::ImportEnded) {
      Quit();
      return false;
    }
    EXPECT_EQ(phase, Phase::Ended) << "the player ended before the session did";
    if (phase != Phase::Ended) return true;
    savedList = folder.Read("Sorivanel.m3u").value_or("");
    savedIndex = Settings().ReadInteger("LECT", "Index", 99);
    // The session's end may end the process at once; when it does not, the
    // waiting work is done and the close that waited for it ends the
    // player, leaving what was saved as it is.
    const bool ended = player->WaitForExit(120000);
    EXPECT_TRUE(ended) << "the player did not end";
    if (!ended) return true;
    EXPECT_EQ(player->ExitCode().value_or(1), 0u);
    EXPECT_EQ(folder.Read("Sorivanel.m3u").value_or(""), savedList);
    EXPECT_EQ(Settings().ReadInteger("LECT", "Volume", 0), 27);
    return true;
  }

  // A busy machine may answer the state requests so late that the import
  // has ended before what was handed over is seen waiting: the round is
  // then played again from the start.
  void Round(const std::function<void()>& handOver, int waiting) {
    for (int attempt = 0; attempt < 4; ++attempt) {
      PrepareRound();
      if (EndTheSessionDuringTheImport(handOver, waiting)) return;
    }
    FAIL() << "the import was never seen running with what was handed over waiting";
  }

  void HandOver(const std::string& name) { EXPECT_EQ(SecondEnded({PathOf(name)}), 0u) << name; }

  std::string savedList;
  int savedIndex = 99;
};

TEST_F(WaitingHandOver, WhatWaitsAtTheEndOfTheSessionIsSavedWithTheList) {
  // A song to play, as a double-click in the file manager hands it over:
  // behind the list's 20,000 entries, and current.
  ASSERT_NO_FATAL_FAILURE(Round([&] { HandOver("c.wav"); }, 1));
  auto saved = SavedEntries();
  ASSERT_EQ(saved.size(), 20001u);
  EXPECT_EQ(saved[0], "a.wav");
  EXPECT_EQ(saved[19999], "missing20000.wav");
  EXPECT_EQ(saved[20000], "c.wav");
  EXPECT_EQ(savedIndex, 20000);

  // A folder to play takes the list's place, a folder with nothing to play
  // leaves it as it is, a dropped song is appended and does not play.
  ASSERT_NO_FATAL_FAILURE(Round(
      [&] {
        HandOver("songs");
        HandOver("nothing");
        // Posted: it waits once the import lets messages run again.
        ASSERT_TRUE(client.Request(appWindow, {"drop", "Form1", "", PathOf("d.wav")}));
      },
      3));
  EXPECT_EQ(SavedEntries(), (std::vector<std::string>{"songs\\x.wav", "songs\\y.wav", "d.wav"}));
  EXPECT_EQ(savedIndex, 0);
  // Named by their files: no tag was read.
  EXPECT_NE(savedList.find("#EXTINF:-1,y.wav\r\nsongs\\y.wav\r\n"), std::string::npos) << savedList;

  // A list to play takes the list's place with its own titles.
  ASSERT_NO_FATAL_FAILURE(Round([&] { HandOver("list.m3u"); }, 1));
  EXPECT_EQ(SavedEntries(), (std::vector<std::string>{"c.wav", "songs\\x.wav"}));
  EXPECT_NE(savedList.find("#EXTINF:-1,Listed C\r\nc.wav\r\n"), std::string::npos) << savedList;
  EXPECT_EQ(savedIndex, 0);
}

}  // namespace
}  // namespace playertest
