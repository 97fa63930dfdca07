/*
 * Turns a RowFormat into the two headers and the colour block, then gathers rows in one block
 * buffer that goes to the sink when it fills or at Close. Each Open attaches the sink and runs
 * WriteHeaders: it stores the format, writes the headers and the colour block, and then
 * PrepareRows sizes the buffer and, at indexed depths, builds the palette matcher. StartPixels16
 * does the same without the headers. Rows come in through RowSlots followed by CommitRows, or
 * through WriteRow and WriteFileRow, which use one slot each. failed_ records a failed allocation:
 * RowSlots then answers null and Close writes nothing more.
 */
#include "bmp/stream/row_writer.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>

#include "bmp/codec/row_codec.hpp"
#include "bmp/stream/header_fields.hpp"
#include "bmp/stream/rows_per_block.hpp"
#include "korvel/bmp/headers.hpp"
#include "korvel/image/bit_depths.hpp"
#include "korvel/image/bitmap_image.hpp"

namespace korvel::bmp_detail {
namespace {

// Header size fields are computed in double precision, as files written by this library always
// have been; for every image within kMaxPixels they agree with the integer row length.
struct HeaderSizes {
  std::uint32_t bfSize;
  std::uint32_t bfOffBits;
  std::uint32_t biSizeImage;
};

std::uint32_t ToUint32(double value) {
  // Clamps to the field's range: 2^32 - 1 and above give 0xFFFFFFFF, and zero and below give 0.
  if (value >= 4294967295.0) return 0xFFFFFFFFu;
  return value > 0 ? static_cast<std::uint32_t>(value) : 0;
}

// Example: at 4 bits, width 5 and height 2, ceil(2.5) is 3 bytes, pad is 1 and dataSize is 8; the
// palette adds 64, so bfSize is 126, bfOffBits 118 and biSizeImage 8.
HeaderSizes ComputeHeaderSizes(std::int32_t bitDepth, std::int32_t width, std::int32_t height) {
  const double rowD = std::ceil((bitDepth * 0.125) * width);
  // A row that is already a multiple of 4 bytes gives 4 here, which means no pad.
  std::int64_t pad = 4 - static_cast<std::int64_t>(rowD) % 4;
  if (pad == 4) pad = 0;
  const double dataSize = (static_cast<double>(pad) + rowD) * height;
  double extra = 0.0;
  if (IsIndexedDepth(bitDepth)) {
    extra = IntegerPower(2, bitDepth) * 4.0;
  } else if (bitDepth == 16) {
    // The 16-bit mask block. At 24 and 32 bits nothing is added here; PutHeadersOf adds the
    // 108-byte header tail.
    extra = 12.0;
  }
  return HeaderSizes{ToUint32((extra + dataSize) + 54.0), ToUint32(extra + 54.0),
                     ToUint32(dataSize)};
}

// The 68 bytes a 108-byte header has after the first 40: masks red, green, blue, alpha, the
// sRGB colour space, and endpoints and gammas (unused with sRGB) at 0.
constexpr std::uint32_t kAlphaHeaderTailBytes = 68;
constexpr std::uint32_t kColorSpaceSrgb = 0x73524742;  // "sRGB" read little-endian

bool WithAlphaMask(const RowFormat& format) {
  return format.alphaMask && format.bitDepth == 32;
}

void PutHeadersOf(const RowFormat& format, std::uint8_t* out) {
  const HeaderSizes sizes = ComputeHeaderSizes(format.bitDepth, format.width, format.height);
  // The alpha-mask header grows biSize to 108 and moves both the size field and the offset field
  // by 68 bytes.
  const std::uint32_t tail = WithAlphaMask(format) ? kAlphaHeaderTailBytes : 0;
  FileHeader fileHeader;
  fileHeader.bfSize = sizes.bfSize + tail;
  fileHeader.bfOffBits = sizes.bfOffBits + tail;
  InfoHeader info;
  info.biSize = 40 + tail;
  info.biWidth = format.width;
  info.biHeight = format.height;
  info.biBitCount = static_cast<std::uint16_t>(format.bitDepth);
  // Bit masks are declared both at 16 bits and for the alpha-mask header.
  info.biCompression = format.bitDepth == 16 || tail != 0 ? kCompressionMasks : kCompressionNone;
  info.biSizeImage = sizes.biSizeImage;
  // A value of 0 asks for the default resolution.
  info.biXPelsPerMeter =
      format.xPixelsPerMeter != 0 ? format.xPixelsPerMeter : DefaultPixelsPerMeter;
  info.biYPelsPerMeter =
      format.yPixelsPerMeter != 0 ? format.yPixelsPerMeter : DefaultPixelsPerMeter;
  PutHeaders(out, fileHeader, info);
}

}  // namespace

bool RowWriter::Open(const char* path, const RowFormat& format) {
  // When the file cannot be opened, nothing is written and format_ is left unchanged.
  if (!sink_.OpenFile(path)) return false;
  WriteHeaders(format);
  return true;
}

void RowWriter::Open(std::FILE* file, const RowFormat& format) {
  sink_.AttachFile(file);
  WriteHeaders(format);
}

void RowWriter::Open(std::vector<std::uint8_t>* out, const RowFormat& format) {
  sink_.AttachMemory(out);
  WriteHeaders(format);
}

void RowWriter::WriteHeaders(const RowFormat& format) {
  // Stored first because the colour block and the row buffer are both sized from format_.
  format_ = format;
  std::uint8_t headers[kHeadersBytes];
  PutHeadersOf(format_, headers);
  sink_.Write(headers, sizeof headers);
  WriteColorBlock();
  PrepareRows();
}

// The other format_ fields keep their values. At 16 bits WriteColorBlock writes the mask block and
// no palette.
void RowWriter::StartPixels16(std::FILE* file, std::int32_t width, std::int32_t height) {
  sink_.AttachFile(file);
  format_.bitDepth = 16;
  format_.width = width;
  format_.height = height;
  WriteColorBlock();
  PrepareRows();
}

void RowWriter::WriteColorBlock() {
  // Big enough for the largest case, 256 palette entries of 4 bytes each; the alpha-mask tail
  // needs only 68 bytes.
  std::uint8_t block[4 * 256];
  std::uint8_t* out = block;
  if (IsIndexedDepth(format_.bitDepth)) {
    for (std::int32_t i = 0; i < IntegerPower(2, format_.bitDepth); ++i) {
      const PixelBgra e = format_.palette[std::size_t(i)];
      *out++ = e.blue;
      *out++ = e.green;
      *out++ = e.red;
      *out++ = e.alpha;
    }
  } else if (format_.bitDepth == 16) {
    for (std::uint16_t mask : kWrittenMasks16) out = Put32(out, mask);
  } else if (WithAlphaMask(format_)) {
    for (std::uint32_t field :
         {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u, kColorSpaceSrgb}) {
      out = Put32(out, field);
    }
    // After 20 bytes of masks and colour space, the remaining 48 bytes of endpoints and gammas are
    // zero.
    out = std::fill_n(out, kAlphaHeaderTailBytes - 20, std::uint8_t{0});
  }
  // At 24 bits, and at 32 bits without the alpha mask, out has not moved, so nothing is written.
  sink_.Write(block, std::size_t(out - block));
}

void RowWriter::PrepareRows() {
  rowLength_ = korvel::RowLength(format_.bitDepth, format_.width);
  // Row bytes without the pad: at 4 bits and width 5 this is (20 + 7) / 8 = 3, against a row
  // length of 4.
  pixelBytes_ = (std::int64_t{format_.bitDepth} * format_.width + 7) / 8;
  blockRows_ = RowsPerBlock(rowLength_);
  // Cleared once: encoders write only pixel bytes, so pad bytes stay zero in every row.
  block_.reset(new (std::nothrow)
                   std::uint8_t[std::size_t(rowLength_) * std::size_t(blockRows_)]());
  if (IsIndexedDepth(format_.bitDepth)) {
    matcher_.reset(new (std::nothrow)
                       PaletteMatcher(format_.palette.data(), IntegerPower(2, format_.bitDepth)));
  }
  // The matcher is needed only at indexed depths, so only there does its absence count as a
  // failure.
  failed_ = !block_ || (IsIndexedDepth(format_.bitDepth) && !matcher_);
}

std::uint8_t* RowWriter::RowSlot() {
  std::int32_t count = 0;
  // count is dropped because one slot is all a single row needs.
  return RowSlots(1, &count);
}

std::uint8_t* RowWriter::RowSlots(std::int32_t most, std::int32_t* count) {
  *count = 0;
  if (failed_ || most < 1) return nullptr;
  // CommitRows flushes as soon as the block is full, so room is at least 1 as long as commits stay
  // within the counts handed out.
  const std::int32_t room = blockRows_ - rowsInBlock_;
  *count = room < most ? room : most;
  // Slots begin after the rows already committed to this block.
  std::uint8_t* slots = block_.get() + std::size_t(rowLength_) * std::size_t(rowsInBlock_);
  // A row given as bytes may have left other pad bytes in these slots.
  for (std::int32_t k = 0; k < *count; ++k) {
    std::uint8_t* slot = slots + std::size_t(rowLength_) * std::size_t(k);
    std::fill(slot + pixelBytes_, slot + rowLength_, std::uint8_t{0});
  }
  return slots;
}

bool RowWriter::CommitRows(std::int32_t count) {
  rowsInBlock_ += count;
  // Only a full block is written; otherwise the answer reports a write that already failed.
  if (rowsInBlock_ >= blockRows_) return Flush();
  return !sink_.Failed();
}

bool RowWriter::Flush() {
  const std::size_t bytes = std::size_t(rowLength_) * std::size_t(rowsInBlock_);
  // Cleared before the write, so the rows of a failed write are dropped, not retried.
  rowsInBlock_ = 0;
  return sink_.Write(block_.get(), bytes);
}

bool RowWriter::WriteFileRow(const std::uint8_t* bytes) {
  std::uint8_t* slot = RowSlot();
  if (slot == nullptr) return false;
  // A row built in its own slot is already in place, so copying it onto itself is skipped.
  if (bytes != slot) std::memcpy(slot, bytes, std::size_t(rowLength_));
  return CommitRows(1);
}

void RowWriter::EncodeSpan(StridedPixels<const PixelBgra> pixels, std::int32_t first,
                           std::int32_t count, std::uint8_t* row) {
  // Because first is a multiple of 8, each 8 columns take bitDepth bytes: at 4 bits, column 16
  // starts at byte 8.
  EncodeRow(format_.bitDepth, pixels, count, IndexOfPixel(),
            row + std::size_t(first) / 8 * std::size_t(format_.bitDepth));
}

bool RowWriter::WriteRow(const PixelBgra* pixels) {
  std::uint8_t* slot = RowSlot();
  if (slot == nullptr) return false;
  // The pad bytes after the pixels were zeroed by RowSlots.
  EncodeRow(format_.bitDepth, pixels, format_.width, IndexOfPixel(), slot);
  return CommitRows(1);
}

bool RowWriter::Close() {
  // Writes the last, partly filled block; with failed_ set there is no buffer to write.
  if (!failed_) Flush();
  const bool closed = sink_.Close();
  return closed && !failed_;
}

int RowWriter::Error() const {
  // The sink's errno comes first; ENOMEM stands for a failed allocation only when the sink holds
  // no errno.
  return sink_.Error() == 0 && failed_ ? ENOMEM : sink_.Error();
}

}  // namespace korvel::bmp_detail
