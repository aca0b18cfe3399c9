#include "tags/HeadCachedFile.h"

#include <algorithm>
#include <cstring>

namespace sv::tags {

bool HeadCachedFile::Load(std::size_t head) {
  // Not cleared first: only what was read is ever copied out.
  const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(size_, head));
  head_ = std::make_unique_for_overwrite<char[]>(count);
  return file_.ReadAt(0, head_.get(), count, held_);
}

bool HeadCachedFile::Size(std::uint64_t& size) {
  size = size_;
  return true;
}

bool HeadCachedFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t& got) {
  // The bytes held reach the end of the file, or past the piece.
  const bool whole = held_ == size_;
  if (offset > held_ || (!whole && count > held_ - offset)) return file_.ReadAt(offset, buffer, count, got);
  got = std::min(count, held_ - static_cast<std::size_t>(offset));
  if (got > 0) std::memcpy(buffer, head_.get() + offset, got);
  return true;
}

bool HeadCachedFile::WriteAt(std::uint64_t, const void*, std::size_t) { return false; }
bool HeadCachedFile::Truncate(std::uint64_t) { return false; }
bool HeadCachedFile::Flush() { return false; }
bool HeadCachedFile::Close() { return true; }

}  // namespace sv::tags
