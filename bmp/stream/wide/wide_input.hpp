// The bytes the wide reader works from: a file, a pipe or memory, read forward, with a seek
// where the source allows one (a regular file, memory) so that top-down rows can be read from
// the file's end. A pipe whose first bytes were already taken by a strict attempt gets them back
// as a prefix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace korvel::bmp_detail {

class WideInput {
 public:
  // Reads `file` from offset `position` on, where it stands now; the stream stays the caller's.
  // `prefix`, when not empty, holds the bytes before `position` that the stream no longer has.
  void AttachFile(std::FILE* file, std::int64_t position, std::vector<std::uint8_t> prefix);
  void AttachMemory(const std::uint8_t* data, std::size_t size);

  // Up to `bytes` bytes from the position on; answers how many arrived.
  std::size_t Read(void* buffer, std::size_t bytes);
  // Moves forward by count bytes (nothing for 0 or less), by seeking when possible.
  void Skip(std::int64_t count);
  // Whether SeekTo works: memory, or a file that the system can seek.
  bool Seekable() const { return seekable_; }
  // Moves to an absolute offset; false (staying put) when the source cannot seek.
  bool SeekTo(std::int64_t offset);
  std::int64_t Position() const { return position_; }
  // The errno of the first read the system failed (EIO when it gave none), else 0. A failed
  // read ends the data as its end would.
  int Error() const { return error_; }

 private:
  std::FILE* file_ = nullptr;
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::vector<std::uint8_t> prefix_;
  std::int64_t position_ = 0;
  bool seekable_ = false;
  int error_ = 0;
};

}  // namespace korvel::bmp_detail
