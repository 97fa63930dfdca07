#include "korvel/bmp/header_inspection.hpp"

#include "bmp/stream/byte_source.hpp"
#include "bmp/stream/header_fields.hpp"

namespace korvel {

FileHeader ReadFileHeaderOf(const char* path) {
  FileHeader header;
  bmp_detail::ByteSource source;
  if (!source.OpenFile(path)) {
    header.bfType = 0;
    return header;
  }
  // Answers are not consulted: a field the file cannot deliver keeps its value.
  source.ReadField(header.bfType);
  bmp_detail::ReadFileHeaderAfterType(source, header);
  return header;
}

InfoHeader ReadInfoHeaderOf(const char* path) {
  InfoHeader header;
  bmp_detail::ByteSource source;
  if (!source.OpenFile(path)) return header;
  for (int i = 0; i < kFileHeaderBytes; ++i) {
    unsigned char scratch;
    source.GuardedRead(&scratch, 1, 1);
  }
  bmp_detail::ReadInfoHeader(source, header);
  return header;
}

std::uint16_t BitDepthOfFile(const char* path) {
  return ReadInfoHeaderOf(path).biBitCount;
}

}  // namespace korvel
