/*
 * Moves the file and information headers between a ByteSource or a byte buffer and the header
 * structs, one field at a time in file order. The readers go through ByteSource::ReadField, which
 * is little-endian whatever the host is. PutHeaders writes with Put16 and Put32 into a buffer the
 * caller supplies.
 */
#include "bmp/stream/header_fields.hpp"

namespace korvel::bmp_detail {

bool ReadFileHeaderAfterType(ByteSource& source, FileHeader& header) {
  // Combined with &= rather than &&, so each later field is still attempted after one fails and
  // receives whatever whole bytes arrive.
  bool ok = source.ReadField(header.bfSize);
  ok &= source.ReadField(header.bfReserved1);
  ok &= source.ReadField(header.bfReserved2);
  ok &= source.ReadField(header.bfOffBits);
  return ok;
}

bool ReadInfoHeader(ByteSource& source, InfoHeader& header) {
  bool ok = source.ReadField(header.biSize);
  ok &= source.ReadField(header.biWidth);
  ok &= source.ReadField(header.biHeight);
  ok &= source.ReadField(header.biPlanes);
  ok &= source.ReadField(header.biBitCount);
  ok &= source.ReadField(header.biCompression);
  ok &= source.ReadField(header.biSizeImage);
  ok &= source.ReadField(header.biXPelsPerMeter);
  ok &= source.ReadField(header.biYPelsPerMeter);
  ok &= source.ReadField(header.biClrUsed);
  ok &= source.ReadField(header.biClrImportant);
  return ok;
}

// File header 14 bytes (2 + 4 + 2 + 2 + 4) then information header 40 bytes, 54 in all; out must
// hold that many.
void PutHeaders(std::uint8_t* out, const FileHeader& file, const InfoHeader& info) {
  out = Put16(out, file.bfType);
  out = Put32(out, file.bfSize);
  out = Put16(out, file.bfReserved1);
  out = Put16(out, file.bfReserved2);
  out = Put32(out, file.bfOffBits);
  out = Put32(out, info.biSize);
  // Signed fields are cast to uint32_t, so a negative height such as -1 is written as its
  // two's-complement bits FF FF FF FF.
  out = Put32(out, static_cast<std::uint32_t>(info.biWidth));
  out = Put32(out, static_cast<std::uint32_t>(info.biHeight));
  out = Put16(out, info.biPlanes);
  out = Put16(out, info.biBitCount);
  out = Put32(out, info.biCompression);
  out = Put32(out, info.biSizeImage);
  out = Put32(out, static_cast<std::uint32_t>(info.biXPelsPerMeter));
  out = Put32(out, static_cast<std::uint32_t>(info.biYPelsPerMeter));
  out = Put32(out, info.biClrUsed);
  Put32(out, info.biClrImportant);
}

}  // namespace korvel::bmp_detail
