// Where a BMP file's bytes come from: a file or a span of memory, behind one small interface with
// the stream semantics every reader of the format relies on. The end-of-file indicator is set by
// the first read that asks for more than is left, not by reaching the end, and once set it stays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace korvel::bmp_detail {

// fopen(path, mode) ("rb" or "wb"). On Windows the path, in the ANSI code page, is opened
// through the wide functions, which take paths longer than MAX_PATH where the program and the
// system allow them.
std::FILE* OpenPath(const char* path, const char* mode);

// After fopen of `path` failed: leaves errno as the system set it, except EISDIR for a directory
// on every system.
void ExplainFailedOpen(const char* path);

class ByteSource {
 public:
  ByteSource() = default;
  ~ByteSource();
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;

  // fopen(path, "rb"), except that a directory counts as a file that cannot be opened: POSIX
  // systems open one for reading and fail only its reads, which would pass for an empty file.
  // On failure errno says why (EISDIR for a directory).
  bool OpenFile(const char* path);
  // Reads an open stream from its current position; the stream stays the caller's.
  void AttachFile(std::FILE* file);
  // Reads data[0 .. size - 1]; the bytes must outlive the source.
  void AttachMemory(const std::uint8_t* data, std::size_t size);

  // Up to `bytes` bytes, as fread: answers how many arrived, and sets the end-of-file indicator
  // when fewer than asked did.
  std::size_t Read(void* buffer, std::size_t bytes);
  // True once the data has ended or a read has failed: nothing more is read after either.
  bool AtEnd() const;
  // The errno of the first read the system failed (EIO when it gave none), 0 when none did. The
  // end of the data is not a failure.
  int Error() const { return error_; }
  // The stream read from, or nullptr when reading memory.
  std::FILE* File() const { return file_; }

  // Reads `count` items of `size` bytes and answers whether all of them arrived. Answers false
  // without reading once the end-of-file indicator is set. Only whole items are stored: an item
  // cut short by the end leaves its bytes in buffer as they were.
  bool GuardedRead(void* buffer, std::size_t size, std::size_t count);

  // Reads sizeof(T) bytes little-endian into field through GuardedRead; a failed read leaves
  // field as it was.
  template <typename T>
  bool ReadField(T& field) {
    unsigned char bytes[sizeof(T)];
    if (!GuardedRead(bytes, sizeof(T), 1)) return false;
    std::uint32_t value = 0;
    for (std::size_t i = sizeof(T); i-- > 0;) value = value << 8 | bytes[i];
    field = static_cast<T>(value);
    return true;
  }

  // Moves `count` bytes forward without a buffer of that size, like a seek: moving past the end
  // does not set the end-of-file indicator, the next read does. Nothing happens once the
  // indicator is set, or for a count of 0 or less.
  void Skip(std::int64_t count);

 private:
  std::FILE* file_ = nullptr;
  bool ownsFile_ = false;
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t at_ = 0;
  bool atEnd_ = false;  // memory only; a file keeps its own indicator
  int error_ = 0;

  // After a read that delivered less than asked: tells a failure from the end of the data.
  void NoteShortRead();
};

}  // namespace korvel::bmp_detail
