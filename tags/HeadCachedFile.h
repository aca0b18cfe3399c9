#pragma once
// A read-only view of an open file that holds its first bytes (or another
// stretch of it) in memory, so that a reader taking many small pieces of a
// file's start or end (headers, their lengths, then their bodies) reads the
// device once.
#include <cstdint>
#include <memory>
#include <string_view>

#include "tags/FileAccess.h"

namespace sv::tags {

class HeadCachedFile final : public RandomAccessFile {
 public:
  // `file`, of `size` bytes, must outlive this view.
  HeadCachedFile(RandomAccessFile& file, std::uint64_t size) : file_(file), size_(size) {}
  // Reads up to `head` bytes at the start. False on an I/O error.
  bool Load(std::size_t head) { return LoadAt(0, head); }
  // Reads up to `count` bytes at `offset` in place of those held.
  bool LoadAt(std::uint64_t offset, std::size_t count);
  // The bytes held, and where they lie in the file.
  std::string_view Held() const { return {head_.get(), held_}; }
  std::uint64_t HeldAt() const { return at_; }

  bool Size(std::uint64_t& size) override;
  // Served from memory when the piece lies within the bytes held.
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t& got) override;
  // A view only: writes fail.
  bool WriteAt(std::uint64_t offset, const void* data, std::size_t count) override;
  bool Truncate(std::uint64_t size) override;
  bool Flush() override;
  bool Close() override;

 private:
  RandomAccessFile& file_;
  std::uint64_t size_;
  std::unique_ptr<char[]> head_;
  std::uint64_t at_ = 0;
  std::size_t held_ = 0;
};

}  // namespace sv::tags
