// What hand-overs still waiting make of the list a close saves, on paper:
// one table of items over a list of two songs, and the waiting queue.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "player/HandedItems.h"

using namespace player;

namespace {

using Kind = HandedContent::Kind;

// Entries default to none, so Holding(Kind::List) is the empty list and Holding(Kind::Folder) a
// folder with nothing to play.
HandedContent Holding(Kind what, std::vector<PlaylistEntry> entries = {}) {
  return HandedContent{what, std::move(entries)};
}

// Fields go by position: the argument, then the play, drop and append flags; the last one, which
// the queue test reads back as Recurse, stays false here.
HandedItem Handed(bool play, bool drop = false, bool append = false) {
  return HandedItem{"C:\\given", play, drop, append, false};
}

}  // namespace

// Every case starts from a.mp3 and b.mp3 with the given current index; for example a song to play
// is appended at index 2 and becomes current, so SameCurrent turns false, while a list always
// replaces the two songs and is current at 0 only when played, else -1.
TEST(HandedItems, EachItemChangesTheListAsItsTreatmentWould) {
  // It has no text of its own, so its saved text becomes a blank and the file name, " new.mp3".
  const PlaylistEntry song{"C:\\new.mp3", {}};
  // The first entry keeps its own text " Ex"; the second has none and gets " y.mp3".
  const std::vector<PlaylistEntry> listed{{"C:\\x.mp3", " Ex"}, {"C:\\y.mp3", {}}};
  struct Case {
    const char* name;
    int current;  // before
    HandedItem item;
    HandedContent content;
    std::vector<std::string> paths;
    std::vector<std::string> texts;
    // Index into the resulting list, or -1 when nothing is current.
    int expectedCurrent;
    // Whether the current entry is still the one it was before, as in the cases that leave the
    // index untouched.
    bool sameCurrent;
  };
  const std::vector<std::string> before{"C:\\a.mp3", "C:\\b.mp3"};
  const std::vector<std::string> beforeTexts{" A", " B"};
  const Case cases[] = {
      {"nothing taken", 1, Handed(true), Holding(Kind::Nothing), before, beforeTexts, 1, true},
      {"a song to play", 1, Handed(true), Holding(Kind::Song, {song}),
       {"C:\\a.mp3", "C:\\b.mp3", "C:\\new.mp3"}, {" A", " B", " new.mp3"}, 2, false},
      {"a song appended", 1, Handed(false), Holding(Kind::Song, {song}),
       {"C:\\a.mp3", "C:\\b.mp3", "C:\\new.mp3"}, {" A", " B", " new.mp3"}, 1, true},
      {"a song dropped while one is current", 1, Handed(false, true), Holding(Kind::Song, {song}),
       {"C:\\a.mp3", "C:\\b.mp3", "C:\\new.mp3"}, {" A", " B", " new.mp3"}, 1, true},
      {"a song dropped while none is", -1, Handed(false, true), Holding(Kind::Song, {song}),
       {"C:\\a.mp3", "C:\\b.mp3", "C:\\new.mp3"}, {" A", " B", " new.mp3"}, 2, false},
      {"a list to play", 1, Handed(true), Holding(Kind::List, listed),
       {"C:\\x.mp3", "C:\\y.mp3"}, {" Ex", " y.mp3"}, 0, false},
      {"a list appended still replaces", 1, Handed(false), Holding(Kind::List, listed),
       {"C:\\x.mp3", "C:\\y.mp3"}, {" Ex", " y.mp3"}, -1, false},
      {"an empty list", 1, Handed(true), Holding(Kind::List), {}, {}, -1, false},
      {"a folder to play", 1, Handed(true), Holding(Kind::Folder, listed),
       {"C:\\x.mp3", "C:\\y.mp3"}, {" Ex", " y.mp3"}, 0, false},
      {"a folder with nothing to play", 1, Handed(true), Holding(Kind::Folder), before, beforeTexts, 1, true},
      {"a folder appended", 1, Handed(false, false, true), Holding(Kind::Folder, listed),
       {"C:\\a.mp3", "C:\\b.mp3", "C:\\x.mp3", "C:\\y.mp3"}, {" A", " B", " Ex", " y.mp3"}, 1, true},
      {"a folder dropped", 1, Handed(false, true), Holding(Kind::Folder, listed),
       {"C:\\x.mp3", "C:\\y.mp3"}, {" Ex", " y.mp3"}, 0, false},
  };
  for (const Case& c : cases) {
    ListToSave list{before, beforeTexts, c.current};
    // A null draw means no shuffle, so a folder that is played starts at its first entry, index 0.
    ApplyHandedItem(list, c.item, c.content, nullptr);
    EXPECT_EQ(list.Paths, c.paths) << c.name;
    EXPECT_EQ(list.Texts, c.texts) << c.name;
    EXPECT_EQ(list.Current, c.expectedCurrent) << c.name;
    EXPECT_EQ(list.SameCurrent, c.sameCurrent) << c.name;
  }
}

// The draw is asked with the folder's entry count, 3, and its answer 2 becomes the current index
// in the list the folder replaced.
TEST(HandedItems, AFolderPlayedInShuffleStartsWhereTheDrawSays) {
  ListToSave list{{"C:\\a.mp3"}, {" A"}, 0};
  int asked = 0;
  ApplyHandedItem(list, Handed(true), Holding(Kind::Folder, {{"C:\\x.mp3", {}}, {"C:\\y.mp3", {}}, {"C:\\z.mp3", {}}}),
                  [&](int count) {
                    asked = count;
                    return 2;
                  });
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(list.Current, 2);
}

TEST(HandedItems, TextsMissingForTheListGoToItsNewEntriesOnlyAsFileNames) {
  // The list's own entries may have fewer texts (a list still filling).
  ListToSave list{{"C:\\a.mp3", "C:\\b.mp3"}, {" A"}, -1};
  ApplyHandedItem(list, Handed(false), Holding(Kind::Song, {{"C:\\c.mp3", {}}}), nullptr);
  // b.mp3 has no text and is padded with the empty text rather than a file name; only the new
  // c.mp3 gets " c.mp3".
  EXPECT_EQ(list.Texts, (std::vector<std::string>{" A", "", " c.mp3"}));
}

// Ids from Add are nonzero and distinct; removing 0 or an id already removed changes nothing, and
// Items keeps the order of adding.
TEST(HandedItems, TheWaitingQueueKeepsTheOrderAndForgetsWhatRan) {
  WaitingHandOvers waiting;
  const unsigned first = waiting.Add(HandedItem{"one", true, false, false, false});
  const unsigned second = waiting.Add(HandedItem{"two", false, true, false, false});
  const unsigned third = waiting.Add(HandedItem{"three", false, false, true, true});
  EXPECT_NE(first, 0u);
  EXPECT_NE(first, second);
  waiting.Remove(second);
  waiting.Remove(0);
  waiting.Remove(second);
  const auto items = waiting.Items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].Argument, "one");
  EXPECT_EQ(items[1].Argument, "three");
  EXPECT_TRUE(items[1].Recurse);
  waiting.Remove(first);
  waiting.Remove(third);
  EXPECT_TRUE(waiting.Items().empty());
}
