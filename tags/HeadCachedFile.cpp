#include "tags/HeadCachedFile.h"

#include <algorithm>
#include <cstring>

namespace sv::tags {

bool HeadCachedFile::LoadAt(std::uint64_t offset, std::size_t count) {
  // Not cleared first: only what was read is ever copied out.
  at_ = std::min(offset, size_);
  held_ = 0;
  count = static_cast<std::size_t>(std::min<std::uint64_t>(size_ - at_, count));
  head_ = std::make_unique_for_overwrite<char[]>(count);
  return file_.ReadAt(at_, head_.get(), count, held_);
}

bool HeadCachedFile::Size(std::uint64_t& size) {
  size = size_;
  return true;
}

bool HeadCachedFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t& got) {
  // The bytes held reach the end of the file, or past the piece.
  const bool toEnd = at_ + held_ == size_;
  if (offset < at_ || offset - at_ > held_ || (!toEnd && count > held_ - (offset - at_)))
    return file_.ReadAt(offset, buffer, count, got);
  const auto from = static_cast<std::size_t>(offset - at_);
  got = std::min(count, held_ - from);
  if (got > 0) std::memcpy(buffer, head_.get() + from, got);
  return true;
}

bool HeadCachedFile::WriteAt(std::uint64_t, const void*, std::size_t) { return false; }
bool HeadCachedFile::Truncate(std::uint64_t) { return false; }
bool HeadCachedFile::Flush() { return false; }
bool HeadCachedFile::Close() { return true; }

}  // namespace sv::tags
