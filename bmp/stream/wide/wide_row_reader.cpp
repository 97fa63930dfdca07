#include "bmp/stream/wide/wide_row_reader.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "bmp/stream/header_fields.hpp"
#include "bmp/stream/rows_per_block.hpp"
#include "bmp/stream/wide/two_bit_rows.hpp"

namespace korvel::bmp_detail {
namespace {

// Refusals after which a wide reading may still succeed: the strict reader read a whole or
// partial header that it does not take.
bool WideMayRead(LoadStatus strict) {
  switch (strict) {
    case LoadStatus::kLoaded:
    case LoadStatus::kCannotOpen:
    case LoadStatus::kNotBmp:
    case LoadStatus::kOutOfMemory:
    case LoadStatus::kReadFailed:
      return false;
    default:
      return true;
  }
}

std::unique_ptr<std::uint8_t[]> ZeroedBytes(std::int64_t bytes) {
  return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[std::size_t(bytes)]());
}

}  // namespace

LoadStatus WideRowReader::Open(const char* path, const ReadOptions& options) {
  const LoadStatus strict = strict_.Open(path, options);
  if (options.formats == Formats::kStrict || !WideMayRead(strict)) return strict;
  std::FILE* file = strict_.SourceFile();
  input_.AttachFile(file, 0, {});
  if (!input_.Seekable()) {
    // A pipe: the strict reader took the 54 bytes of both headers (it stops there when it
    // refuses them), which are given back as they were. A shorter pipe cannot be read again.
    if (strict == LoadStatus::kTruncatedHeader) return strict;
    std::vector<std::uint8_t> headers(kHeadersBytes);
    PutHeaders(headers.data(), strict_.File(), strict_.Info());
    input_.AttachFile(file, kHeadersBytes, std::move(headers));
  }
  return OpenWide(options.maxPixels);
}

LoadStatus WideRowReader::Open(const std::uint8_t* data, std::size_t size,
                               const ReadOptions& options) {
  const LoadStatus strict = strict_.Open(data, size, options);
  if (options.formats == Formats::kStrict || !WideMayRead(strict)) return strict;
  input_.AttachMemory(data, size);
  return OpenWide(options.maxPixels);
}

LoadStatus WideRowReader::OpenWide(std::int64_t maxPixels) {
  format_ = WideFormat{};
  const LoadStatus status = ReadWideFormat(input_, maxPixels, format_);
  if (input_.Error() != 0) return LoadStatus::kReadFailed;
  if (status != LoadStatus::kLoaded) return status;
  wide_ = true;
  const WideFormat& f = format_;
  depth_ = f.fileDepth == 2 ? 4 : f.fileDepth;
  palette_ = f.palette;
  for (std::size_t i = 0; i < 3; ++i) masks_[i] = static_cast<std::uint16_t>(f.masks[i]);
  rowLength_ = korvel::RowLength(depth_, f.width);
  fileRowLength_ = korvel::RowLength(f.fileDepth, f.width);
  blockRows_ = RowsPerBlock(std::max(rowLength_, fileRowLength_));
  rowsLeft_ = f.height;
  nextStored_ = f.height - 1;
  chunkFirst_ = f.height;
  try {
    decoder_.emplace(depth_, f.width, palette_, masks_);
    if (f.coding == PixelCoding::kBitFields && f.fileDepth == 32) bitFields_.emplace(f.masks);
    if (f.coding == PixelCoding::kRunLengths8 || f.coding == PixelCoding::kRunLengths4) {
      runLengths_.emplace(input_, f.width, f.coding == PixelCoding::kRunLengths8 ? 8 : 4);
    }
  } catch (const std::bad_alloc&) {
    return LoadStatus::kOutOfMemory;
  }
  block_ = ZeroedBytes(rowLength_ * blockRows_);
  if (!block_) return LoadStatus::kOutOfMemory;

  const std::int64_t pixels = std::int64_t{f.width} * f.height;
  if (runLengths_) {
    if (f.topDown) {
      // Rows arrive top first and must leave bottom first: the picture's indices are held.
      fileRows_ = ZeroedBytes(pixels);
      if (!fileRows_) return LoadStatus::kOutOfMemory;
      for (std::int32_t r = 0; r < f.height; ++r) {
        runLengths_->NextRow(fileRows_.get() + std::size_t(r) * std::size_t(f.width));
      }
      wholePicture_ = true;
    } else {
      fileRows_ = ZeroedBytes(f.width);
    }
  } else if (f.topDown && !input_.Seekable()) {
    fileRows_ = ZeroedBytes(fileRowLength_ * f.height);
    if (!fileRows_) return LoadStatus::kOutOfMemory;
    // Rows the pipe does not deliver stay 0.
    input_.Read(fileRows_.get(), std::size_t(fileRowLength_ * f.height));
    wholePicture_ = true;
  } else {
    fileRows_ = ZeroedBytes(fileRowLength_ * (f.topDown ? blockRows_ : 1));
  }
  if (!fileRows_) return LoadStatus::kOutOfMemory;
  return LoadStatus::kLoaded;
}

void WideRowReader::ToStoredRow(const std::uint8_t* fileRow, std::uint8_t* out) const {
  if (format_.fileDepth == 2) {
    WidenTwoBitRow(fileRow, format_.width, out);
  } else if (bitFields_) {
    bitFields_->Convert(fileRow, format_.width, out);
  } else {
    std::memcpy(out, fileRow, std::size_t(rowLength_));
  }
}

void WideRowReader::IndicesToStoredRow(const std::uint8_t* indices, std::uint8_t* out) const {
  const std::int32_t width = format_.width;
  if (depth_ == 8) {
    std::memcpy(out, indices, std::size_t(width));
    return;
  }
  for (std::int32_t c = 0; c + 1 < width; c += 2) {
    out[c / 2] = static_cast<std::uint8_t>(indices[c] << 4 | indices[c + 1]);
  }
  if (width % 2 == 1) out[width / 2] = static_cast<std::uint8_t>(indices[width - 1] << 4);
}

const std::uint8_t* WideRowReader::TopDownFileRow(std::int32_t index) {
  if (wholePicture_) return fileRows_.get() + std::size_t(fileRowLength_) * std::size_t(index);
  if (index < chunkFirst_) {
    // The block of rows ending at `index`, read in one go from where it lies in the file.
    chunkRows_ = std::min(blockRows_, index + 1);
    chunkFirst_ = index - chunkRows_ + 1;
    const auto bytes = std::size_t(fileRowLength_) * std::size_t(chunkRows_);
    std::size_t got = 0;
    if (input_.SeekTo(format_.pixelsStart + fileRowLength_ * chunkFirst_)) {
      got = input_.Read(fileRows_.get(), bytes);
    }
    // Rows past the end of the file's data read as zeros, as a pipe's do.
    std::memset(fileRows_.get() + got, 0, bytes - got);
  }
  return fileRows_.get() + std::size_t(fileRowLength_) * std::size_t(index - chunkFirst_);
}

bool WideRowReader::ProduceRow(std::uint8_t* out) {
  const std::int32_t index = nextStored_--;  // in the file's order: 0 is stored first
  if (runLengths_) {
    const std::uint8_t* indices = fileRows_.get();
    if (wholePicture_) {
      indices += std::size_t(format_.width) * std::size_t(index);
    } else {
      runLengths_->NextRow(fileRows_.get());
    }
    IndicesToStoredRow(indices, out);
    return true;
  }
  if (format_.topDown) {
    // Top-down: the bottom row, handed out first, is stored last.
    ToStoredRow(TopDownFileRow(index), out);
    return true;
  }
  // Bottom-up, uncompressed: as the strict reader, the first incomplete row ends the data.
  const bool direct = format_.fileDepth != 2 && !bitFields_;
  std::uint8_t* fileRow = direct ? out : fileRows_.get();
  if (input_.Read(fileRow, std::size_t(fileRowLength_)) != std::size_t(fileRowLength_)) {
    return false;
  }
  if (!direct) ToStoredRow(fileRow, out);
  return true;
}

const std::uint8_t* WideRowReader::NextFileRow() {
  std::int32_t count = 0;
  return NextFileRows(1, &count);
}

const std::uint8_t* WideRowReader::NextFileRows(std::int32_t most, std::int32_t* count) {
  if (!wide_) return strict_.NextFileRows(most, count);
  *count = 0;
  if (rowsLeft_ <= 0 || most < 1) return nullptr;
  if (nextInBlock_ == rowsInBlock_) {
    nextInBlock_ = rowsInBlock_ = 0;
    if (ended_) {
      --rowsLeft_;
      return nullptr;
    }
    const std::int32_t rows = std::min(rowsLeft_, blockRows_);
    for (; rowsInBlock_ < rows; ++rowsInBlock_) {
      if (!ProduceRow(block_.get() + std::size_t(rowLength_) * std::size_t(rowsInBlock_))) {
        ended_ = true;
        break;
      }
    }
    if (rowsInBlock_ == 0) {
      --rowsLeft_;
      return nullptr;
    }
  }
  *count = std::min(rowsInBlock_ - nextInBlock_, most);
  const std::uint8_t* rows = block_.get() + std::size_t(rowLength_) * std::size_t(nextInBlock_);
  nextInBlock_ += *count;
  rowsLeft_ -= *count;
  return rows;
}

bool WideRowReader::NextRow(PixelBgra* out) {
  return DecodeNextRow(*this, out);
}

}  // namespace korvel::bmp_detail
