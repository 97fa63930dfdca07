/*
 * Opens paths and reads bytes from a file or a memory span for the BMP readers, with fread-like
 * results in both cases. A file records end and failure in its own stream flags. Memory uses at_
 * and atEnd_, and the end flag is set only by a read that asks past the end. NoteShortRead turns a
 * short file read into a stored errno only when the stream's error flag is set. GuardedRead copies
 * whole items only, and Skip moves forward by seeking or by reading through.
 */
#include "bmp/stream/byte_source.hpp"

#include <cerrno>
#include <cstring>
#include <vector>

#include <sys/stat.h>

#ifdef _WIN32
#include <windows.h>

#include <string>
#endif

namespace korvel::bmp_detail {

std::FILE* OpenPath(const char* path, const char* mode) {
#ifdef _WIN32
  // The first call only measures the wide path, counting its terminator. MB_ERR_INVALID_CHARS
  // makes bytes the code page cannot convert give 0, which falls through to plain fopen below.
  const int units = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
  if (units > 0) {
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, wide.data(), units);
    // Each mode character is widened on its own, which holds for the plain ASCII modes passed
    // here.
    const std::wstring wideMode(mode, mode + std::strlen(mode));
    return _wfopen(wide.c_str(), wideMode.c_str());
  }
#endif
  // Bytes the code page cannot read fail there as they would in fopen.
  return std::fopen(path, mode);
}

void ExplainFailedOpen(const char* path) {
#ifdef _WIN32
  // Windows refuses to open a directory (EACCES), where Linux says EISDIR or opens it.
  const int error = errno;
  struct stat status;
  // stat is called after the failed open, so the saved errno is put back unless the path is a
  // directory.
  errno = stat(path, &status) == 0 && S_ISDIR(status.st_mode) ? EISDIR : error;
#else
  (void)path;
#endif
}

ByteSource::~ByteSource() {
  if (ownsFile_) std::fclose(file_);
}

bool ByteSource::OpenFile(const char* path) {
  if (path == nullptr) return false;
  std::FILE* file = OpenPath(path, "rb");
  if (file == nullptr) {
    ExplainFailedOpen(path);
    return false;
  }
#ifndef _WIN32
  // fstat on the open descriptor checks the file actually opened, not the path again.
  struct stat status;
  if (fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
    std::fclose(file);
    errno = EISDIR;
    return false;
  }
#endif
  file_ = file;
  ownsFile_ = true;
  return true;
}

void ByteSource::AttachFile(std::FILE* file) {
  file_ = file;
  ownsFile_ = false;
}

void ByteSource::AttachMemory(const std::uint8_t* data, std::size_t size) {
  data_ = data;
  // A null data pointer is treated as an empty span whatever size is given.
  size_ = data ? size : 0;
  at_ = 0;
  atEnd_ = false;
}

bool ByteSource::AtEnd() const {
  // For a file the stream's own end flag decides; for memory atEnd_ does. A stored error counts as
  // the end in both cases.
  return error_ != 0 || (file_ ? std::feof(file_) != 0 : atEnd_);
}

void ByteSource::NoteShortRead() {
  // A short read that is not a stream error is just the end of the data and leaves error_ at 0.
  if (error_ == 0 && file_ && std::ferror(file_)) error_ = errno != 0 ? errno : EIO;
}

std::size_t ByteSource::Read(void* buffer, std::size_t bytes) {
  if (file_) {
    errno = 0;
    const std::size_t arrived = std::fread(buffer, 1, bytes, file_);
    if (arrived < bytes) NoteShortRead();
    return arrived;
  }
  // Memory read: copies what is left, e.g. asking 10 with 6 left copies 6, moves at_ to the end
  // and sets atEnd_.
  const std::size_t left = size_ - at_;
  const std::size_t arrived = bytes < left ? bytes : left;
  if (arrived > 0) std::memcpy(buffer, data_ + at_, arrived);
  at_ += arrived;
  if (arrived < bytes) atEnd_ = true;
  return arrived;
}

bool ByteSource::GuardedRead(void* buffer, std::size_t size, std::size_t count) {
  if (AtEnd()) return false;
  if (size == 0 || count == 0) return true;
  // Guards the multiplication below against size_t overflow; such a request fails without reading.
  if (count > SIZE_MAX / size) return false;
  const std::size_t bytes = size * count;
  if (!file_) {
    const std::size_t left = size_ - at_;
    const std::size_t arrived = bytes < left ? bytes : left;
    // Only whole items are copied but at_ still moves past the partial one. For example, size 4
    // and count 3 with 10 bytes left copies 8 bytes, advances 10 and answers false.
    if (arrived >= size) std::memcpy(buffer, data_ + at_, arrived / size * size);
    at_ += arrived;
    if (arrived < bytes) atEnd_ = true;
    return arrived == bytes;
  }
  // Read into scratch first: the stream may deliver part of an item before it runs dry, and
  // callers rely on a failed item leaving its destination as it was.
  unsigned char small[64];
  std::vector<unsigned char> large;
  unsigned char* scratch = small;
  if (bytes > sizeof small) {
    large.resize(bytes);
    scratch = large.data();
  }
  errno = 0;
  const std::size_t arrived = std::fread(scratch, 1, bytes, file_);
  if (arrived < bytes) NoteShortRead();
  // arrived / size * size rounds down to whole items, so a cut-short item never reaches buffer.
  std::memcpy(buffer, scratch, arrived / size * size);
  return arrived == bytes;
}

void ByteSource::Skip(std::int64_t count) {
  if (count <= 0 || AtEnd()) return;
  if (!file_) {
    const std::size_t left = size_ - at_;
    // The skip is clamped to what is left and never sets atEnd_: only the next read past the end
    // does.
    at_ += std::uint64_t(count) < left ? std::size_t(count) : left;
    return;
  }
#ifdef _WIN32
  // A successful seek past the end does not set the end flag either; the next read does.
  if (_fseeki64(file_, count, SEEK_CUR) == 0) return;
#else
  if (fseeko(file_, static_cast<off_t>(count), SEEK_CUR) == 0) return;
#endif
  // A stream that cannot seek is read through in bounded pieces.
  unsigned char scratch[4096];
  // Reads at most 4096 bytes at a time until count is consumed or a short read stops it.
  while (count > 0) {
    const auto want = static_cast<std::size_t>(count < 4096 ? count : 4096);
    errno = 0;
    if (std::fread(scratch, 1, want, file_) != want) {
      NoteShortRead();
      return;
    }
    count -= static_cast<std::int64_t>(want);
  }
}

}  // namespace korvel::bmp_detail
