// APE saving: the first input byte picks the change, the second which file
// operation fails. Either the save is refused and the file is unchanged, or
// the bytes before the old tag and the trailer (a Lyrics3 block, an ID3v1
// record) are kept and the fields read back; a failed operation leaves the
// old file or the new one.
#include <cstddef>
#include <cstdint>
#include <string>

#include "SaveChecks.h"
#include "tags/APETag.h"
#include "tags/Bytes.h"
#include "tags/MemoryFileSystem.h"

namespace {

bool Edit(std::uint8_t choice, sv::tags::TAPETag& tag) {
  // Saving what a failed read left would replace the stored items.
  tag.ReadFromFile("f.mp3");
  if (tag.LastStatus() == sv::tags::TagStatus::OpenFailed || tag.LastStatus() == sv::tags::TagStatus::IoError)
    return false;
  if (choice & 1) tag.SetField("Title", "Fuzz title é");
  if (choice & 2) tag.AddField("Комментарий", std::string(choice, 'c'));
  if ((choice & 4) && !tag.Fields.empty()) tag.Fields.erase(tag.Fields.begin());
  return tag.SaveToFile("f.mp3");
}

// The size of a Lyrics3 v2 block whose footer ends at `end`, or 0.
std::size_t Lyrics3Before(const std::string& file, std::size_t end) {
  if (end < 15 || file.compare(end - 9, 9, "LYRICS200") != 0) return 0;
  std::size_t size = 0;
  for (std::size_t i = end - 15; i < end - 9; ++i) {
    if (file[i] < '0' || file[i] > '9') return 0;
    size = size * 10 + static_cast<std::size_t>(file[i] - '0');
  }
  if (size + 15 > end || file.compare(end - 15 - size, 11, "LYRICSBEGIN") != 0) return 0;
  return size + 15;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto input = sv::fuzz::SplitSaveInput(data, size);
  if (!input) return 0;
  const std::uint8_t choice = input->choice;
  const std::string& old = input->old;

  sv::tags::MemoryFileSystem mem;
  mem.Put("f.mp3", old);
  sv::tags::TAPETag tag(mem);
  const auto result = sv::fuzz::SaveOnce(mem, "f.mp3", old, [&] { return Edit(choice, tag); });
  if (!result) return 0;
  const std::string& saved = *result;
  // A record ends the file unless an APE footer does; a Lyrics3 block may
  // stand before it, or end the file. Both are kept whole.
  const bool apeLast = old.size() > 32 && old.compare(old.size() - 32, 8, "APETAGEX") == 0;
  const bool record = old.size() > 128 && old.compare(old.size() - 128, 3, "TAG") == 0 && !apeLast;
  const std::size_t block = apeLast ? 0 : Lyrics3Before(old, old.size() - (record ? 128 : 0));
  const std::size_t trailer = (record ? 128 : 0) + block;
  const std::string_view oldTrailer = std::string_view(old).substr(old.size() - trailer);
  // The new tag goes before a record, or else after a Lyrics3 block.
  const bool tagLast = !record && block > 0 && !tag.Fields.empty();
  if (!tagLast) REQUIRE(saved.size() >= trailer && saved.compare(saved.size() - trailer, trailer, oldTrailer) == 0);
  if (tag.Fields.empty()) {
    // No item, no tag: the old one was only removed.
    REQUIRE(saved.size() <= old.size());
    sv::fuzz::RequireOldOrNew<sv::tags::TAPETag>("f.mp3", old, saved, input->failAt,
                                                  [&](sv::tags::TAPETag& retry) { return Edit(choice, retry); });
    return 0;
  }
  // The new tag, found by its footer.
  const std::size_t tagEnd = saved.size() - (tagLast ? 0 : trailer);
  REQUIRE(tagEnd >= 64 && saved.compare(tagEnd - 32, 8, "APETAGEX") == 0);
  const std::uint32_t itemsAndFooter = sv::tags::LoadLE32(saved.data() + tagEnd - 20);
  REQUIRE(itemsAndFooter <= tagEnd - 32);
  const std::size_t header = tagEnd - itemsAndFooter - 32;
  REQUIRE(saved.compare(header, 8, "APETAGEX") == 0);
  const std::size_t moved = tagLast ? block : 0;
  REQUIRE(header >= moved && saved.compare(header - moved, moved, oldTrailer, 0, moved) == 0);
  // Only the old tag (at or after the new one's place) was replaced.
  const std::size_t kept = header - moved;
  REQUIRE(kept <= old.size() - trailer && saved.compare(0, kept, old, 0, kept) == 0);

  sv::tags::TAPETag back(mem);
  REQUIRE(back.ReadFromFile("f.mp3"));
  REQUIRE(back.Exists && back.Version == 2000 && back.LastStatus() == sv::tags::TagStatus::Ok);
  REQUIRE(back.Fields.size() == tag.Fields.size());
  // Fields the caller left alone are stored as they were.
  for (std::size_t i = 0; i < back.Fields.size(); ++i) {
    const auto& f = tag.Fields[i];
    if (f.Stored && f.Name == f.Stored->shownName && f.Value == f.Stored->shownValue)
      REQUIRE(back.Fields[i].Stored->value == f.Stored->value && back.Fields[i].Stored->flags == f.Stored->flags);
  }
  if (choice & 1) REQUIRE(back.GetField("Title") == tag.GetField("Title"));

  sv::fuzz::RequireOldOrNew<sv::tags::TAPETag>("f.mp3", old, saved, input->failAt,
                                                [&](sv::tags::TAPETag& retry) { return Edit(choice, retry); });
  return 0;
}
