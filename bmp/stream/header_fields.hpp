// The two header records field by field, little-endian, so that no struct layout or host byte
// order ever reaches a file.
#pragma once

#include <cstdint>

#include "bmp/stream/byte_source.hpp"
#include "korvel/bmp/headers.hpp"

namespace korvel::bmp_detail {

// Reads the five file-header fields after bfType; every read is made even after one fails.
bool ReadFileHeaderAfterType(ByteSource& source, FileHeader& header);
// Reads the eleven information-header fields; every read is made even after one fails.
bool ReadInfoHeader(ByteSource& source, InfoHeader& header);

inline std::uint8_t* Put16(std::uint8_t* out, std::uint32_t value) {
  out[0] = static_cast<std::uint8_t>(value);
  out[1] = static_cast<std::uint8_t>(value >> 8);
  return out + 2;
}
inline std::uint8_t* Put32(std::uint8_t* out, std::uint32_t value) {
  return Put16(Put16(out, value & 0xFFFFu), value >> 16);
}

// The 54 bytes of both headers.
void PutHeaders(std::uint8_t* out, const FileHeader& file, const InfoHeader& info);

}  // namespace korvel::bmp_detail
