/*
 * Sends bytes to a file it opened itself, to a caller's stream, or to the end of a caller's
 * vector. A file it opened is closed by Close, or else by the destructor. Write refuses every call
 * after the first failure. Fail keeps the errno of that first failure, so Close and Error report
 * the cause that stopped output, not a later one.
 */
#include "bmp/stream/byte_sink.hpp"

#include <cerrno>
#include <new>

#include "bmp/stream/byte_source.hpp"

namespace korvel::bmp_detail {

ByteSink::~ByteSink() {
  if (ownsFile_) std::fclose(file_);
}

bool ByteSink::OpenFile(const char* path) {
  if (path == nullptr) return false;
  file_ = OpenPath(path, "wb");
  ownsFile_ = file_ != nullptr;
  if (!ownsFile_) ExplainFailedOpen(path);
  return ownsFile_;
}

void ByteSink::AttachFile(std::FILE* file) {
  file_ = file;
  ownsFile_ = false;
}

void ByteSink::AttachMemory(std::vector<std::uint8_t>* out) {
  memory_ = out;
}

// Only the first error is kept; later failures leave error_ unchanged.
void ByteSink::Fail(int error) {
  if (!failed_) error_ = error;
  failed_ = true;
}

bool ByteSink::Write(const void* bytes, std::size_t count) {
  if (failed_) return false;
  if (count == 0) return true;
  if (file_) {
    // Cleared so that an fwrite failing without setting errno records 0 rather than a leftover
    // value.
    errno = 0;
    if (std::fwrite(bytes, 1, count, file_) != count) Fail(errno);
  } else if (memory_) {
    try {
      const auto* first = static_cast<const std::uint8_t*>(bytes);
      memory_->insert(memory_->end(), first, first + count);
    } catch (const std::bad_alloc&) {
      Fail(ENOMEM);
    }
  } else {
    Fail(EBADF);
  }
  return !failed_;
}

bool ByteSink::Close() {
  if (ownsFile_) {
    ownsFile_ = false;
    errno = 0;
    // Buffered bytes reach the disk here: a full disk often shows only now.
    if (std::fclose(file_) != 0) Fail(errno);
  }
  // Both destinations are dropped, so a Write after Close fails with EBADF.
  file_ = nullptr;
  memory_ = nullptr;
  return !failed_;
}

}  // namespace korvel::bmp_detail
