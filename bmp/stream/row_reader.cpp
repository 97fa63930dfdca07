#include "bmp/stream/row_reader.hpp"

#include <algorithm>
#include <cerrno>
#include <new>

#include "bmp/stream/header_fields.hpp"
#include "bmp/stream/rows_layout.hpp"
#include "bmp/stream/rows_per_block.hpp"
#include "image/standard_palette.hpp"
#include "korvel/bmp/header_validation.hpp"
#include "korvel/image/bit_depths.hpp"

namespace korvel::bmp_detail {

LoadStatus RowReader::Open(const char* path, const ReadOptions& options) {
  if (!source_.OpenFile(path)) {
    openError_ = errno;
    return LoadStatus::kCannotOpen;
  }
  return ReadHeadersAndPalette(options.maxPixels);
}

LoadStatus RowReader::Open(const std::uint8_t* data, std::size_t size, const ReadOptions& options) {
  source_.AttachMemory(data, size);
  return ReadHeadersAndPalette(options.maxPixels);
}

void RowReader::StartPixels16(std::FILE* file, std::int32_t width, std::int32_t height,
                              std::uint32_t biCompression, std::int32_t skip) {
  source_.AttachFile(file);
  info_.biBitCount = 16;
  info_.biWidth = width;
  info_.biHeight = height;
  info_.biCompression = biCompression;
  ReadMasksAndSkip(biCompression, skip);
  PrepareRows();
}

LoadStatus RowReader::ReadHeadersAndPalette(std::int64_t maxPixels) {
  bool headersRead = source_.ReadField(fileHeader_.bfType);
  if (source_.Error() != 0) return LoadStatus::kReadFailed;
  // A file too short for these two bytes keeps the initial "BM" and fails as truncated below.
  if (fileHeader_.bfType != kBmpSignature) return LoadStatus::kNotBmp;
  headersRead &= ReadFileHeaderAfterType(source_, fileHeader_);
  headersRead &= ReadInfoHeader(source_, info_);
  if (source_.Error() != 0) return LoadStatus::kReadFailed;
  if (!headersRead) return LoadStatus::kTruncatedHeader;
  const LoadStatus verdict = CheckInfoHeader(info_);
  if (verdict != LoadStatus::kLoaded) return verdict;
  // Checked dimensions: the product fits in 64 bits.
  if (std::int64_t{info_.biWidth} * info_.biHeight > maxPixels) {
    return LoadStatus::kOverCallerPixelLimit;
  }

  const RowsLayout layout = ComputeRowsLayout(fileHeader_, info_);
  palette_.fill(kWhite);
  const std::int32_t depth = BitDepth();
  if (IsIndexedDepth(depth)) {
    FillStandardPalette(depth, palette_.data());
    source_.Skip(layout.paletteStart - kHeadersBytes);
    for (std::int32_t i = 0; i < layout.paletteEntries; ++i) {
      std::uint8_t e[4];
      // An entry the file cannot deliver keeps its standard colour.
      if (source_.GuardedRead(e, 4, 1))
        palette_[std::size_t(i)] = PixelBgra{e[0], e[1], e[2], e[3]};
    }
    std::fill(palette_.begin() + layout.paletteEntries, palette_.end(), kWhite);
    source_.Skip(layout.skip);
  } else if (depth == 16) {
    ReadMasksAndSkip(info_.biCompression, layout.skip);
  } else {
    source_.Skip(layout.skip);
  }
  if (source_.Error() != 0) return LoadStatus::kReadFailed;  // in the palette or the masks
  return PrepareRows() ? LoadStatus::kLoaded : LoadStatus::kOutOfMemory;
}

void RowReader::ReadMasksAndSkip(std::uint32_t biCompression, std::int32_t skip) {
  if (biCompression != kCompressionNone) {
    for (std::uint16_t& mask : masks_) {
      source_.ReadField(mask);  // a failed read keeps the default
      std::uint16_t unused = 0;
      source_.ReadField(unused);
    }
  }
  source_.Skip(skip);
}

bool RowReader::PrepareRows() {
  rowLength_ = korvel::RowLength(BitDepth(), Width());
  blockRows_ = RowsPerBlock(rowLength_);
  // Zeroed so that a 16-bit row's pad bytes hold no stale memory.
  block_.reset(new (std::nothrow)
                   std::uint8_t[std::size_t(rowLength_) * std::size_t(blockRows_)]());
  if (!block_) return false;
  decoder_.emplace(BitDepth(), Width(), palette_, masks_);
  rowsLeft_ = Height();
  rowsInBlock_ = nextInBlock_ = 0;
  // Seen already while reading the headers, the palette or the masks: no row arrives.
  ended_ = source_.AtEnd();
  lastWord_ = 0;
  return true;
}

void RowReader::FillBlock() {
  const std::int32_t rows = rowsLeft_ < blockRows_ ? rowsLeft_ : blockRows_;
  const auto length = std::size_t(rowLength_);
  const std::size_t wanted = length * std::size_t(rows);
  std::size_t arrived = 0;
  if (!ended_) {
    arrived = source_.Read(block_.get(), wanted);
    ended_ = arrived != wanted;
  }
  nextInBlock_ = 0;
  const auto complete = static_cast<std::int32_t>(arrived / length);
  if (BitDepth() != 16) {
    // The first incomplete row ends the data.
    rowsInBlock_ = complete;
    return;
  }
  // 16 bits: every row is handed out. A row the data does not cover takes, word by word, the
  // words that did arrive and then the last whole word received.
  rowsInBlock_ = rows;
  const auto width = std::size_t(Width());
  for (std::int32_t k = complete > 0 ? complete - 1 : 0; k < rows; ++k) {
    std::uint8_t* row = block_.get() + length * std::size_t(k);
    const std::size_t got =
        arrived > length * std::size_t(k) ? arrived - length * std::size_t(k) : 0;
    const std::size_t whole = std::min(got / 2, width);
    if (whole > 0) {
      lastWord_ = static_cast<std::uint16_t>(row[2 * whole - 2] | row[2 * whole - 1] << 8);
    }
    for (std::size_t c = whole; c < width; ++c) {
      row[2 * c] = static_cast<std::uint8_t>(lastWord_);
      row[2 * c + 1] = static_cast<std::uint8_t>(lastWord_ >> 8);
    }
  }
}

const std::uint8_t* RowReader::NextFileRow() {
  std::int32_t count = 0;
  return NextFileRows(1, &count);
}

const std::uint8_t* RowReader::NextFileRows(std::int32_t most, std::int32_t* count) {
  *count = 0;
  if (rowsLeft_ <= 0 || !block_ || most < 1) return nullptr;
  if (nextInBlock_ == rowsInBlock_) {
    // Once the data has ended, later blocks are not read: they hold no row past its end.
    if (BitDepth() != 16 && ended_) {
      --rowsLeft_;
      return nullptr;
    }
    FillBlock();
    if (rowsInBlock_ == 0) {
      --rowsLeft_;
      return nullptr;
    }
  }
  const std::int32_t available = rowsInBlock_ - nextInBlock_;
  *count = available < most ? available : most;
  const std::uint8_t* rows = block_.get() + std::size_t(rowLength_) * std::size_t(nextInBlock_);
  nextInBlock_ += *count;
  rowsLeft_ -= *count;
  return rows;
}

bool RowReader::NextRow(PixelBgra* out) {
  return DecodeNextRow(*this, out);
}

}  // namespace korvel::bmp_detail
