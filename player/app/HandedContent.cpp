/*
 * Reads what a handed-over argument names. An existing supported file becomes one song, an
 * existing .m3u or .pls file becomes its list's entries, and an existing folder becomes its
 * gathered files. Anything else, or a read that throws, gives empty content.
 */
#include "player/app/HandedContent.h"

#include <windows.h>

#include <exception>

#include "base/Ascii.h"
#include "base/Paths.h"
#include "base/TextFile.h"
#include "forms/Wide.h"
#include "player/Extensions.h"
#include "player/app/FolderFiles.h"

namespace player {

HandedContent ReadHandedContent(const HandedItem& item, const std::vector<std::string>& supported) {
  const std::string& path = item.Argument;
  HandedContent content;
  try {
    if (sv::FileExists(path)) {
      // Compared in lower case, so "Mix.PLS" gives ".pls" and is read as a list; an existing file
      // of any other kind returns with no entries.
      const std::string extension = sv::LowerAscii(sv::ExtractFileExt(path));
      if (IsSupportedFile(path, supported)) {
        content.What = HandedContent::Kind::Song;
        content.Entries.push_back(PlaylistEntry{path, {}});
      } else if (extension == ".m3u" || extension == ".pls") {
        content.Entries = ListFileEntries(path, supported);
        content.What = HandedContent::Kind::List;
      }
      return content;
    }
    const DWORD attributes = GetFileAttributesW(forms::widen(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return content;
    for (std::string& file : GatherFolderFiles(path, item.Recurse, supported))
      content.Entries.push_back(PlaylistEntry{std::move(file), {}});
    content.What = HandedContent::Kind::Folder;
  } catch (const std::exception&) {
    // A list that cannot be read changes nothing, as its treatment would.
    return {};
  }
  return content;
}

}  // namespace player
