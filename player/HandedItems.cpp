/*
 * Turns handed-over items into changes of the list a close saves, and keeps the items that still
 * wait. List files become PlaylistEntry values (".pls" through its own parser, any other extension
 * as M3U lines). Append adds their paths and texts to a ListToSave, and ApplyHandedItem decides by
 * content kind whether the list grows, is replaced or stays, and which entry is current.
 * WaitingHandOvers gives each item a ticket so it can be dropped when it runs.
 */
#include "player/HandedItems.h"

#include <algorithm>
#include <utility>

#include "base/Ascii.h"
#include "base/Paths.h"
#include "base/TextFile.h"

namespace player {

std::string UntaggedText(const PlaylistEntry& entry) {
  // Texts built here start with a blank, like the titles M3uEntries keeps; an entry's own text is
  // returned unchanged.
  return entry.Text.empty() ? " " + sv::ExtractFileName(entry.Path) : entry.Text;
}

std::vector<PlaylistEntry> M3uEntries(const std::vector<std::string>& lines, const std::string& folder,
                                      const std::vector<std::string>& supported) {
  std::vector<PlaylistEntry> entries;
  for (auto& entry : ParseM3u(lines, folder, supported))
    entries.push_back(PlaylistEntry{std::move(entry.Path), entry.Title.empty() ? std::string() : " " + entry.Title});
  return entries;
}

std::vector<PlaylistEntry> ListFileEntries(const std::string& path, const std::vector<std::string>& supported) {
  const std::string folder = sv::ExtractFilePath(path);
  // Lowercasing lets ".PLS" count too; every other extension is read as M3U lines.
  if (sv::LowerAscii(sv::ExtractFileExt(path)) == ".pls") {
    std::vector<PlaylistEntry> entries;
    for (auto& entry : ParsePls(sv::ReadFileBytes(path), folder))
      entries.push_back(PlaylistEntry{std::move(entry.Path), std::move(entry.Title)});
    return entries;
  }
  std::vector<std::string> lines;
  ReadPlaylistLines(path, lines);
  return M3uEntries(lines, folder, supported);
}

namespace {

void Append(ListToSave& list, const std::vector<PlaylistEntry>& entries) {
  // A list saved with fewer texts than paths names the rest by file name.
  list.Texts.resize(list.Paths.size());
  for (const PlaylistEntry& entry : entries) {
    list.Paths.push_back(entry.Path);
    list.Texts.push_back(UntaggedText(entry));
  }
}

}  // namespace

void ApplyHandedItem(ListToSave& list, const HandedItem& item, const HandedContent& content,
                     const std::function<int(int count)>& shuffleDraw) {
  // A drop plays only when the list has no current entry; otherwise the item's Play flag decides.
  const bool play = item.Drop ? list.Current == -1 : item.Play;
  switch (content.What) {
    case HandedContent::Kind::Nothing:
      return;
    case HandedContent::Kind::Song:
      Append(list, content.Entries);
      if (play && !content.Entries.empty()) {
        // The last appended entry becomes current: with 3 paths and 2 new entries, Current is 4.
        list.Current = static_cast<int>(list.Paths.size()) - 1;
        list.SameCurrent = false;
      }
      return;
    case HandedContent::Kind::List:
      // Even an empty list file replaces the list, leaving no entry and Current -1.
      list = ListToSave{{}, {}, -1, false};
      Append(list, content.Entries);
      list.Current = play && !list.Paths.empty() ? 0 : -1;
      return;
    case HandedContent::Kind::Folder:
      if (item.Append) {
        Append(list, content.Entries);
        return;
      }
      // The list is cleared only for files that take its place.
      if (content.Entries.empty()) return;
      list = ListToSave{{}, {}, -1, false};
      Append(list, content.Entries);
      // The drawn index is used unchecked, and a file is made current whether or not the item
      // plays.
      list.Current = shuffleDraw ? shuffleDraw(static_cast<int>(list.Paths.size())) : 0;
      return;
  }
}

unsigned WaitingHandOvers::Add(HandedItem item) {
  const unsigned ticket = next_++;
  // Skipping 0 after wrap-around keeps every ticket nonzero.
  if (next_ == 0) next_ = 1;
  waiting_.push_back(Waiting{ticket, std::move(item)});
  return ticket;
}

void WaitingHandOvers::Remove(unsigned ticket) {
  // Removes every item with this ticket; an unknown ticket changes nothing.
  std::erase_if(waiting_, [ticket](const Waiting& waiting) { return waiting.Ticket == ticket; });
}

std::vector<HandedItem> WaitingHandOvers::Items() const {
  std::vector<HandedItem> items;
  items.reserve(waiting_.size());
  for (const Waiting& waiting : waiting_) items.push_back(waiting.Item);
  return items;
}

}  // namespace player
