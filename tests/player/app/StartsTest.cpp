// Two starts of the player at almost the same moment, in both orders and
// with each kind of argument: one player remains whatever the timing, every
// argument is treated once, its list paints, and a quit ends it.
#include "tests/player/app/PlayerTestSupport.h"

#include <algorithm>
#include <set>
#include <thread>

#include "tests/player/app/PngWriter.h"
#include "tests/support/ScreenPicture.h"
#include "tests/support/WindowLookup.h"

namespace playertest {
namespace {

enum class Kind { List, Show, File, Quit };

const char* Name(Kind kind) {
  switch (kind) {
    case Kind::List:
      return "list";
    case Kind::Show:
      return "/show";
    case Kind::File:
      return "file";
    case Kind::Quit:
      return "/quit";
  }
  return "";
}

// One pair: the kinds in the order they are started, and how long the
// second start follows the first (only to vary the meeting point: the
// outcome must be the same for any).
struct Pair {
  Kind first;
  Kind second;
  DWORD gapMs;
};

class Starts : public PlayerProgram {
 protected:
  void SetUp() override {
    Prepare();
    list = PathOf("given.m3u");
    for (const char* name : {"l1.wav", "l2.wav", "l3.wav"}) songs.push_back(Place("a.wav", name));
    folder.Write("given.m3u", "#EXTM3U\r\nl1.wav\r\nl2.wav\r\nl3.wav\r\n");
    file = Place("b.wav", "f.wav");
  }

  std::vector<std::string> Arguments(Kind kind) const {
    switch (kind) {
      case Kind::List:
        return {list};
      case Kind::Show:
        return {"/show"};
      case Kind::File:
        return {file};
      case Kind::Quit:
        return {"/quit"};
    }
    return {};
  }

  // The entries the pair may leave, by the order in which the player treats
  // its two arguments: a list replaces what the list held, a file joins it.
  std::set<std::vector<std::string>> Outcomes(const Pair& pair) const {
    std::set<std::vector<std::string>> outcomes;
    for (const bool firstFirst : {true, false}) {
      std::vector<std::string> entries;
      for (const Kind kind : firstFirst ? std::vector<Kind>{pair.first, pair.second}
                                        : std::vector<Kind>{pair.second, pair.first}) {
        if (kind == Kind::List) entries = songs;
        if (kind == Kind::File) entries.push_back(file);
      }
      outcomes.insert(entries);
    }
    return outcomes;
  }

  // The playlist as the screen shows it; written as a PNG once per kind.
  void CheckListPaints(const std::string& png) {
    HWND listBox = svtest::FindChildByName(mainWindow, "ListBox1");
    ASSERT_NE(listBox, nullptr);
    RECT area{};
    // Once the window has painted, what it shows stays.
    svtest::WaitUntil([&] {
      RedrawWindow(mainWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      Value("Entries");
      GetWindowRect(listBox, &area);
      const auto pixels = svtest::ScreenPixels(area);
      return std::any_of(pixels.begin(), pixels.end(), [](std::uint32_t pixel) { return (pixel & 0xFFFFFF) != 0; });
    }, 20000);
    const auto pixels = svtest::ScreenPixels(area);
    ASSERT_FALSE(pixels.empty());
    const auto lit = std::count_if(pixels.begin(), pixels.end(), [](std::uint32_t pixel) { return (pixel & 0xFFFFFF) != 0; });
    EXPECT_GT(lit, static_cast<std::ptrdiff_t>(pixels.size() / 2)) << "the list area is not painted";
    if (!png.empty())
      WritePng(svtest::BuiltFile("tests/player/app") / (png + ".png"), area.right - area.left, area.bottom - area.top,
               pixels);
  }

  void RunPair(const Pair& pair, std::set<std::string>& pictured) {
    const std::string label = std::string(Name(pair.first)) + " then " + Name(pair.second) + " after " +
                              std::to_string(pair.gapMs) + " ms";
    SCOPED_TRACE(label);
    folder.Write("Sorivanel.m3u", "#EXTM3U\r\n");
    std::unique_ptr<svtest::ProgramUnderTest> starts[2];
    starts[0] = Launch(Arguments(pair.first));
    if (pair.gapMs) std::this_thread::sleep_for(std::chrono::milliseconds(pair.gapMs));
    starts[1] = Launch(Arguments(pair.second));
    const bool quits = pair.first == Kind::Quit || pair.second == Kind::Quit;

    // The start that hands over ends; the player stays (after a quit, none
    // may). Never both stay.
    HANDLE processes[2] = {starts[0]->Handle(), starts[1]->Handle()};
    ASSERT_NE(WaitForMultipleObjects(2, processes, FALSE, 60000), WAIT_TIMEOUT) << "neither start ended";
    const int stayed = starts[0]->Running() ? 0 : 1;
    player = std::move(starts[stayed]);
    ASSERT_TRUE(starts[1 - stayed]->WaitForExit(60000)) << "two players run side by side";
    EXPECT_EQ(starts[1 - stayed]->ExitCode().value_or(~DWORD(0)), 0u);
    appWindow = player->WaitForWindow("TApplication", "Sorivanel", 60000);
    mainWindow = player->WaitForWindow("TForm1", "", 60000);
    EXPECT_TRUE(quits || mainWindow) << "the player has no window";
    const auto outcomes = Outcomes(pair);
    if (!quits) {
      ASSERT_TRUE(WaitFor("Started", "1", 60000));
      WaitUntilTreated();
      const auto entries = Entries();
      EXPECT_TRUE(outcomes.count(entries)) << "entries: " << entries.size();
      const bool shows = (pair.first == Kind::Show) != (pair.second == Kind::Show);
      EXPECT_TRUE(WaitFor("FormShown", shows ? "1" : "0")) << "shown: " << Value("FormShown");
      if (shows) {
        const std::string kind = pair.first == Kind::Show ? Name(pair.second) : Name(pair.first);
        CheckListPaints(pictured.insert(kind).second ? "two-starts-" + kind : std::string());
      }
    }
    // The /quit of the pair may have ended the player, or may end it now:
    // another one ends it (or, given when none runs, ends what it starts).
    if (player->Running()) {
      EXPECT_EQ(SecondEnded({"/quit"}), 0u);
    }
    if (!player->WaitForExit(60000)) {
      auto state = State();
      ADD_FAILURE() << "the player did not end after /quit: started " << state["Started"] << ", work "
                    << state["Work"] << ", held " << state["Held"] << ", entries " << state["Entries"];
    }
    std::vector<std::string> saved;
    for (const std::string& entry : SavedEntries()) saved.push_back(PathOf(entry));
    EXPECT_TRUE(outcomes.count(saved)) << "saved: " << saved.size() << (saved.empty() ? "" : " " + saved[0]);
    player.reset();
    watcher.reset();
    // Nothing of this pair runs on.
    EXPECT_TRUE(svtest::WaitUntil([] { return FindWindowW(L"TForm1", L"Sorivanel") == nullptr; }, 60000))
        << "a player is left";
  }

  std::string list;
  std::string file;
  std::vector<std::string> songs;
};

// A hand-over is taken wherever the player's thread waits on another
// process, also while its windows are being made, before the start-up has
// read anything: sent the moment the main window exists, it must wait for
// the start-up and then be treated as at rest.
TEST_F(Starts, AHandOverBeforeTheStartUpWaitsForIt) {
  const Kind kinds[][2] = {{Kind::List, Kind::Show}, {Kind::Show, Kind::List}, {Kind::File, Kind::Show}};
  for (int round = 0; round < 3; ++round)
    for (const auto& kind : kinds) {
      SCOPED_TRACE(std::string(Name(kind[0])) + " started, " + Name(kind[1]) + " handed over");
      folder.Write("Sorivanel.m3u", "#EXTM3U\r\n");
      player = Launch(Arguments(kind[0]));
      HWND window = nullptr;
      for (int tries = 0; tries < 600000 && !window && player->Running(); ++tries) {
        window = FindWindowW(L"TForm1", L"Sorivanel");
        if (!window) Sleep(0);
      }
      ASSERT_NE(window, nullptr);
      // A window still being made may refuse it (its atom stays with the
      // sender): then it is sent again, as a sender does.
      DWORD_PTR taken = 0;
      for (int tries = 0; tries < 100000 && taken != 1 && player->Running(); ++tries) {
        const ATOM atom = GlobalAddAtomW(svtest::PathFromUtf8(Arguments(kind[1]).front()).wstring().c_str());
        ASSERT_TRUE(SendMessageTimeoutW(window, RegisterWindowMessageW(L"WM_ENVOI_ATOM"), atom, 0, SMTO_NORMAL,
                                        60000, &taken));
        if (taken != 1) GlobalDeleteAtom(atom);
      }
      EXPECT_EQ(taken, 1u);
      appWindow = player->WaitForWindow("TApplication", "Sorivanel", 60000);
      mainWindow = window;
      ASSERT_TRUE(WaitFor("Started", "1", 60000));
      WaitUntilTreated();
      const std::vector<std::string> given = kind[0] == Kind::File ? std::vector<std::string>{file} : songs;
      EXPECT_EQ(Entries(), given);
      EXPECT_TRUE(WaitFor("FormShown", "1")) << "the window is not shown";
      CheckListPaints(round == 0 ? std::string("handover-before-startup-") + (kind[0] == Kind::Show ? "show" : Name(kind[0]))
                                 : std::string());
      EXPECT_EQ(SecondEnded({"/quit"}), 0u);
      if (!player->WaitForExit(60000)) {
        auto state = State();
        ADD_FAILURE() << "the player did not end after /quit: work " << state["Work"] << ", held " << state["Held"];
      }
      std::vector<std::string> saved;
      for (const std::string& entry : SavedEntries()) saved.push_back(PathOf(entry));
      EXPECT_EQ(saved, given);
      player.reset();
      if (HasFatalFailure()) return;
    }
}

TEST_F(Starts, TwoStartsAtOnceLeaveOnePlayerThatTreatsBothAndQuits) {
  const Kind kinds[][2] = {{Kind::List, Kind::Show}, {Kind::File, Kind::Show}, {Kind::List, Kind::File},
                           {Kind::Show, Kind::Show}, {Kind::List, Kind::Quit}, {Kind::File, Kind::Quit}};
  std::vector<Pair> pairs;
  for (const DWORD gap : {0u, 60u, 120u})
    for (const auto& kind : kinds) {
      pairs.push_back({kind[0], kind[1], gap});
      if (kind[0] != kind[1]) pairs.push_back({kind[1], kind[0], gap});
    }
  // By hand, many more rounds: SV_START_PAIRS=<rounds>.
  const char* many = std::getenv("SV_START_PAIRS");
  const std::size_t rounds = many ? std::max(1, std::atoi(many)) : 1;
  std::set<std::string> pictured;
  for (std::size_t round = 0; round < rounds; ++round)
    for (const Pair& pair : pairs) {
      RunPair(pair, pictured);
      if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace playertest
