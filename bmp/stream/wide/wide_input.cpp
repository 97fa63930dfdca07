/*
 * Reads bytes forward from memory, a file, or a pipe whose first bytes are replayed from a prefix,
 * keeping one position_ for all three. Read serves a memory slice, or the prefix and then fread.
 * Skip seeks when it can and otherwise reads and drops bytes. SeekTo moves the file and position_
 * together. The first failed read is kept in error_, and no later fread is tried.
 */
#include "bmp/stream/wide/wide_input.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace korvel::bmp_detail {
namespace {

// A wide-offset seek rather than fseek, whose long offset is 32 bits on Windows.
bool SeekFile(std::FILE* file, std::int64_t offset) {
#ifdef _WIN32
  return _fseeki64(file, offset, SEEK_SET) == 0;
#else
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

}  // namespace

void WideInput::AttachFile(std::FILE* file, std::int64_t position,
                           std::vector<std::uint8_t> prefix) {
  file_ = file;
  data_ = nullptr;
  prefix_ = std::move(prefix);
  // With a prefix, offset 0 is the prefix's first byte, so reading starts inside it.
  position_ = prefix_.empty() ? position : 0;
  // A pipe cannot seek; a regular file can, and is then read through seeks alone.
  seekable_ = prefix_.empty() && SeekFile(file, position);
}

void WideInput::AttachMemory(const std::uint8_t* data, std::size_t size) {
  file_ = nullptr;
  data_ = data;
  size_ = size;
  prefix_.clear();
  position_ = 0;
  seekable_ = true;
}

std::size_t WideInput::Read(void* buffer, std::size_t bytes) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::size_t got = 0;
  // With nothing attached, size_ is 0 and every read returns 0 bytes.
  if (data_ != nullptr || file_ == nullptr) {
    const auto at = static_cast<std::size_t>(std::max<std::int64_t>(position_, 0));
    if (at < size_) got = std::min(bytes, size_ - at);
    if (got > 0) std::memcpy(out, data_ + at, got);
  } else {
    // The prefix covers offsets 0 .. prefix_.size() - 1 of a pipe.
    if (!prefix_.empty() && position_ < std::int64_t(prefix_.size())) {
      got = std::min(bytes, prefix_.size() - std::size_t(position_));
      std::memcpy(out, prefix_.data() + position_, got);
    }
    // Example: a 54-byte prefix at position 50 and 10 bytes asked for gives 4 from the prefix,
    // then 6 from fread.
    if (got < bytes && error_ == 0) {
      errno = 0;
      got += std::fread(out + got, 1, bytes - got, file_);
      if (std::ferror(file_) && error_ == 0) error_ = errno != 0 ? errno : EIO;
    }
  }
  position_ += std::int64_t(got);
  return got;
}

void WideInput::Skip(std::int64_t count) {
  if (count <= 0) return;
  if (seekable_ && SeekTo(position_ + count)) return;
  std::uint8_t scratch[4096];
  while (count > 0) {
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(count, sizeof scratch));
    const std::size_t got = Read(scratch, want);
    // A short read is the end of the data or an error, so skipping stops there. position_ has
    // moved only by the bytes that arrived.
    if (got < want) return;
    count -= std::int64_t(got);
  }
}

bool WideInput::SeekTo(std::int64_t offset) {
  if (!seekable_ || offset < 0) return false;
  // When the system refuses the seek, position_ keeps its old value.
  if (file_ != nullptr && !SeekFile(file_, offset)) return false;
  position_ = offset;
  return true;
}

}  // namespace korvel::bmp_detail
