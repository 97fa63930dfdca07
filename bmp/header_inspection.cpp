/*
 * Opens a file, reads its first bytes into a zero-filled buffer and parses the file and
 * information headers from them through a memory ByteSource, so a short file leaves the fields it
 * cannot reach as they were. ReadHeadersOf supplies a kHeadersBytes buffer, and the one-header
 * helpers and BitDepthOfFile build on it.
 */
#include "korvel/bmp/header_inspection.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "bmp/stream/byte_source.hpp"
#include "bmp/stream/header_fields.hpp"

namespace korvel {

LoadResult ReadHeadersOf(const char* path, FileHeader& fileHeader, InfoHeader& infoHeader,
                         std::int64_t* bytesRead) {
  std::uint8_t bytes[kHeadersBytes];
  return ReadHeaderBytesOf(path, bytes, sizeof bytes, fileHeader, infoHeader, bytesRead);
}

LoadResult ReadHeaderBytesOf(const char* path, std::uint8_t* bytes, std::size_t size,
                             FileHeader& fileHeader, InfoHeader& infoHeader,
                             std::int64_t* bytesRead) {
  if (bytesRead != nullptr) *bytesRead = 0;
  bmp_detail::ByteSource file;
  if (!file.OpenFile(path)) return LoadResult{LoadStatus::kCannotOpen, errno};
  // Bytes past the end of a short file read as zero in the caller's buffer.
  std::fill_n(bytes, size, std::uint8_t{0});
  const std::size_t got = file.Read(bytes, size);
  if (bytesRead != nullptr) *bytesRead = static_cast<std::int64_t>(got);
  // Parsing sees at most kHeadersBytes, even when the caller's buffer holds more.
  const std::size_t headers = got < std::size_t(kHeadersBytes) ? got : std::size_t(kHeadersBytes);
  // Field by field from the bytes that arrived: a field the file cannot deliver, and every field
  // after it, keeps its value, as when each header is read on its own.
  bmp_detail::ByteSource source;
  source.AttachMemory(bytes, headers);
  source.ReadField(fileHeader.bfType);
  bmp_detail::ReadFileHeaderAfterType(source, fileHeader);
  bmp_detail::ReadInfoHeader(source, infoHeader);
  // Checked after parsing, so the headers still hold the fields that arrived before the failure.
  if (file.Error() != 0) return LoadResult{LoadStatus::kReadFailed, file.Error()};
  return LoadResult{};
}

FileHeader ReadFileHeaderOf(const char* path) {
  FileHeader header;
  InfoHeader ignored;
  // Only an open failure zeroes bfType; a short or failed read returns whatever was parsed.
  if (ReadHeadersOf(path, header, ignored).status == LoadStatus::kCannotOpen) header.bfType = 0;
  return header;
}

InfoHeader ReadInfoHeaderOf(const char* path) {
  FileHeader ignored;
  InfoHeader header;
  (void)ReadHeadersOf(path, ignored, header);
  return header;
}

std::uint16_t BitDepthOfFile(const char* path) {
  return ReadInfoHeaderOf(path).biBitCount;
}

}  // namespace korvel
