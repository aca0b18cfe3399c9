// The running player's list edited while a station of it opens (the
// "held" loopback peer of mms_peer.py, released by the test): an edit that
// leaves the station in the list changes nothing that plays, wherever the
// station moves to; one that takes the station away ends its open.
#include "tests/player/app/HeldStation.h"
#include "tests/player/app/PlayerTestSupport.h"

namespace playertest {
namespace {

class StationEdit : public PlayerProgram {
 protected:
  // Own list [first.wav, station, last.wav], the station current and
  // asked by the player; the list shown.
  void StartOpeningTheStation() {
    ASSERT_TRUE(ReleaseHeldStation('h'));
    Prepare("[LECT]\r\nIndex=1\r\nLectureBoucle=0\r\n",
            "#EXTM3U\r\nfirst.wav\r\n" + HeldStation() + "\r\nlast.wav\r\n");
    Place("long.wav", "first.wav");
    Place("long.wav", "last.wav");
    Start();
    EXPECT_EQ(Second({"/show"}), 0u);
    ASSERT_TRUE(WaitFor("FormShown", "1"));
    list = svtest::FindChildByName(mainWindow, "ListBox1");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Second({"/play"}), 0u);
    ASSERT_TRUE(svtest::WaitUntil([] { return HeldRequests() == 1; }, 30000)) << "the station was not asked";
    EXPECT_EQ(Value("Opening"), "1");
    EXPECT_EQ(Value("CurrentIndex"), "1");
  }

  // Selects the entry and presses Delete, as the user does.
  void RemoveEntry(int entry, const std::string& entriesAfter) {
    const int height = std::max(1, std::atoi(Value("ItemHeight", "ListBox1").c_str()));
    const LPARAM at = MAKELPARAM(20, entry * height + height / 2);
    PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(list, WM_LBUTTONUP, 0, at);
    ASSERT_TRUE(WaitFor("Selection", std::to_string(entry), 10000, "ListBox1"));
    // The mouse over the list gives it the keys.
    PostMessageW(list, WM_MOUSEMOVE, 0, at);
    PostMessageW(list, WM_KEYDOWN, VK_DELETE, 0);
    ASSERT_TRUE(WaitFor("Entries", entriesAfter));
  }

  HWND list = nullptr;
};

TEST_F(StationEdit, AnEntryRemovedAboveAnOpeningStationLeavesItsOpenToEnd) {
  if (PeerPort("HELD").empty()) GTEST_SKIP() << "run through mms_peer.py, which starts the loopback peers";
  const std::vector<std::string> left{HeldStation(), "last.wav"};

  // The station answers: it plays, and stays the current entry where the
  // edit moved it.
  StartOpeningTheStation();
  RemoveEntry(0, "2");
  EXPECT_EQ(Value("CurrentIndex"), "0");
  EXPECT_EQ(Value("Opening"), "1");
  EXPECT_EQ(HeldRequests(), 1);
  ASSERT_TRUE(ReleaseHeldStation('p'));
  EXPECT_TRUE(Plays("0", " Loopback Tone"));
  Quit();
  EXPECT_EQ(SavedEntries(), left);
  EXPECT_EQ(Settings().ReadInteger("LECT", "Index", 99), 0);

  // The station fails: the list goes on from where the station is now.
  StartOpeningTheStation();
  RemoveEntry(0, "2");
  ASSERT_TRUE(ReleaseHeldStation('f'));
  EXPECT_TRUE(WaitFor("CurrentIndex", "1", 60000));
  EXPECT_TRUE(WaitFor("Playing", "1"));
  EXPECT_EQ(Value("Bubble"), " last.wav");
  Quit();
  EXPECT_EQ(SavedEntries(), left);
  EXPECT_EQ(Settings().ReadInteger("LECT", "Index", 99), 1);

  // The station itself removed: its open ends, and nothing plays when it
  // would have answered.
  StartOpeningTheStation();
  RemoveEntry(1, "2");
  EXPECT_EQ(Value("CurrentIndex"), "-1");
  EXPECT_EQ(Value("Opening"), "0");
  EXPECT_TRUE(svtest::WaitUntil([] { return HeldRequests() == 0; }, 30000)) << "the open went on";
  ASSERT_TRUE(ReleaseHeldStation('p'));
  EXPECT_EQ(Second({"/show"}), 0u);
  EXPECT_EQ(Value("Channel"), "0");
  EXPECT_EQ(Value("CurrentIndex"), "-1");
  Quit();
  EXPECT_EQ(SavedEntries(), (std::vector<std::string>{"first.wav", "last.wav"}));
}

}  // namespace
}  // namespace playertest
