// Where a BMP file's bytes go: a file or a growing memory buffer. After the first failed write
// nothing more is written, and Close answers whether every write and the close succeeded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace korvel::bmp_detail {

class ByteSink {
 public:
  ByteSink() = default;
  ~ByteSink();
  ByteSink(const ByteSink&) = delete;
  ByteSink& operator=(const ByteSink&) = delete;

  // fopen(path, "wb"): the file is created or truncated. False when it cannot be opened.
  bool OpenFile(const char* path);
  // Writes to an open stream at its current position; the stream stays the caller's and Close
  // does not close it.
  void AttachFile(std::FILE* file);
  // Appends to *out, which must outlive the sink.
  void AttachMemory(std::vector<std::uint8_t>* out);

  // False once any write has failed; then nothing is written.
  bool Write(const void* bytes, std::size_t count);
  // Closes an opened file. False when any write or the close failed.
  bool Close();
  bool Failed() const { return failed_; }
  // errno of the first failure, 0 when none failed (or the system gave none).
  int Error() const { return error_; }

 private:
  void Fail(int error);

  std::FILE* file_ = nullptr;
  bool ownsFile_ = false;
  std::vector<std::uint8_t>* memory_ = nullptr;
  bool failed_ = false;
  int error_ = 0;
};

}  // namespace korvel::bmp_detail
