#pragma once
// Files, folders and lists handed over to the player (a second start's
// arguments, names dropped on the window) that still wait for long work
// to end, and what they make of the list once treated: what a close that
// cannot wait for them (the end of the session) saves. Platform-neutral:
// what each item holds is read by the caller.
#include <functional>
#include <string>
#include <vector>

#include "player/PlaylistFiles.h"

namespace player {

// One item as it was handed over.
struct HandedItem {
  std::string Argument;
  bool Play = false;     // handed over to play (no Shift); a drop plays when no entry is current
  bool Drop = false;     // dropped on the window
  bool Append = false;   // Shift held: a folder's files are appended
  bool Recurse = false;  // Ctrl held: a folder's sub-folders too
};

// What an item holds, read without tags: a song (its own path), a list's
// entries, a folder's playable files; or nothing the player takes.
struct HandedContent {
  enum class Kind { Nothing, Song, List, Folder };
  Kind What = Kind::Nothing;
  std::vector<PlaylistEntry> Entries;
};

// The list as a close saves it: paths, their texts, the current entry.
struct ListToSave {
  std::vector<std::string> Paths;
  std::vector<std::string> Texts;
  int Current = -1;
  bool SameCurrent = true;  // the current entry is still the one the player has
};

// An entry's text when its tags are not read: the list's own, or the file
// name.
std::string UntaggedText(const PlaylistEntry& entry);

// The entries of an M3U list's lines, paths resolved against `folder`, with
// the list's titles.
std::vector<PlaylistEntry> M3uEntries(const std::vector<std::string>& lines, const std::string& folder,
                                      const std::vector<std::string>& supported);
// The entries of a list file, by its extension (".m3u" or ".pls"); raises
// when it cannot be read.
std::vector<PlaylistEntry> ListFileEntries(const std::string& path, const std::vector<std::string>& supported);

// The item's treatment on the list, as the player treats it: a song is
// appended and becomes current when it plays; a list replaces the list
// (its first entry current when it plays); a folder's files are appended
// with Shift, else replace the list (the first current, or the one
// `shuffleDraw(count)` picks when given) unless there are none.
void ApplyHandedItem(ListToSave& list, const HandedItem& item, const HandedContent& content,
                     const std::function<int(int count)>& shuffleDraw);

// The hand-overs that wait, in the order they came. An item taken out when
// it runs (or will never run) is forgotten.
class WaitingHandOvers {
 public:
  // Its ticket, never 0.
  unsigned Add(HandedItem item);
  void Remove(unsigned ticket);
  std::vector<HandedItem> Items() const;

 private:
  struct Waiting {
    unsigned Ticket;
    HandedItem Item;
  };
  std::vector<Waiting> waiting_;
  unsigned next_ = 1;
};

}  // namespace player
