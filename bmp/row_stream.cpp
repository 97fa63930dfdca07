// The public row reader and writer: thin owners of the internal ones.
#include "korvel/bmp/row_stream.hpp"

#include "bmp/stream/row_reader.hpp"
#include "bmp/stream/row_writer.hpp"
#include "bmp/stream/wide/wide_row_reader.hpp"
#include "image/standard_palette.hpp"
#include "korvel/image/bit_depths.hpp"
#include "korvel/image/limits.hpp"

namespace korvel {

// The reader's state, replaced whole by each Open.
struct BmpRowReader::Impl {
  bmp_detail::WideRowReader reader;
  bool open = false;
};

namespace {

// What a moved-from reader, which owns none, answers: the fields of one never opened.
const bmp_detail::WideRowReader& NeverOpened() {
  static const bmp_detail::WideRowReader reader;
  return reader;
}

}  // namespace

BmpRowReader::BmpRowReader() : impl_(new Impl) {}
BmpRowReader::~BmpRowReader() = default;
BmpRowReader::BmpRowReader(BmpRowReader&&) noexcept = default;
BmpRowReader& BmpRowReader::operator=(BmpRowReader&&) noexcept = default;

// Both one-argument overloads forward default ReadOptions.
LoadStatus BmpRowReader::Open(const char* path) {
  return Open(path, ReadOptions{});
}

LoadStatus BmpRowReader::Open(const char* path, const ReadOptions& options) {
  // The previous Impl, and any file it held, is released before the new open.
  impl_.reset(new Impl);
  const LoadStatus status = impl_->reader.Open(path, options);
  impl_->open = status == LoadStatus::kLoaded;
  return status;
}

LoadStatus BmpRowReader::Open(const std::uint8_t* data, std::size_t size) {
  return Open(data, size, ReadOptions{});
}

LoadStatus BmpRowReader::Open(const std::uint8_t* data, std::size_t size,
                              const ReadOptions& options) {
  impl_.reset(new Impl);
  const LoadStatus status = impl_->reader.Open(data, size, options);
  impl_->open = status == LoadStatus::kLoaded;
  return status;
}

std::int32_t BmpRowReader::BitDepth() const {
  return (impl_ ? impl_->reader : NeverOpened()).BitDepth();
}
std::int32_t BmpRowReader::Width() const {
  return (impl_ ? impl_->reader : NeverOpened()).Width();
}
std::int32_t BmpRowReader::Height() const {
  return (impl_ ? impl_->reader : NeverOpened()).Height();
}
std::int32_t BmpRowReader::XPixelsPerMeter() const {
  return (impl_ ? impl_->reader : NeverOpened()).XPixelsPerMeter();
}
std::int32_t BmpRowReader::YPixelsPerMeter() const {
  return (impl_ ? impl_->reader : NeverOpened()).YPixelsPerMeter();
}

PixelBgra BmpRowReader::PaletteEntry(std::int32_t index) const {
  const std::int32_t depth = BitDepth();
  // The same guard as an indexed-depth check, with 1, 4 and 8 listed.
  if (!impl_ || !impl_->open || (depth != 1 && depth != 4 && depth != 8) || index < 0 ||
      index >= 256) {
    return kWhite;
  }
  return impl_->reader.Palette()[std::size_t(index)];
}

bool BmpRowReader::ReadRow(PixelBgra* row) {
  // Before a successful open there is no width to fill.
  return impl_ && impl_->open && impl_->reader.NextRow(row);
}

struct BmpRowWriter::Impl {
  bmp_detail::RowWriter writer;
  bool open = false;
  std::int32_t rowsLeft = 0;
};

BmpRowWriter::BmpRowWriter() : impl_(new Impl) {}
BmpRowWriter::~BmpRowWriter() = default;
BmpRowWriter::BmpRowWriter(BmpRowWriter&&) noexcept = default;
BmpRowWriter& BmpRowWriter::operator=(BmpRowWriter&&) noexcept = default;

bool BmpRowWriter::Open(const char* path, std::int32_t bitDepth, std::int32_t width,
                        std::int32_t height, const PixelBgra* palette, std::int32_t xPixelsPerMeter,
                        std::int32_t yPixelsPerMeter) {
  // Reset before validation, so a rejected call still releases any earlier writer and leaves this
  // one unopened.
  impl_.reset(new Impl);
  const bool indexed = IsIndexedDepth(bitDepth);
  if (!IsSupportedDepth(bitDepth)) return false;
  // 64-bit product, so large widths times heights cannot overflow before the limit check.
  if (width < 1 || height < 1 || std::int64_t{width} * height > kMaxPixels) return false;
  bmp_detail::RowFormat format;
  format.bitDepth = bitDepth;
  format.width = width;
  format.height = height;
  format.xPixelsPerMeter = xPixelsPerMeter;
  format.yPixelsPerMeter = yPixelsPerMeter;
  // Entries beyond 2^depth, and the whole palette for direct-colour depths, stay white.
  format.palette.fill(kWhite);
  if (indexed) {
    const std::int32_t entries = std::int32_t{1} << bitDepth;
    if (palette == nullptr) {
      FillStandardPalette(bitDepth, format.palette.data());
    } else {
      for (std::int32_t i = 0; i < entries; ++i) format.palette[std::size_t(i)] = palette[i];
    }
  }
  // On failure the writer stays unopened and Error reports the inner writer's error.
  if (!impl_->writer.Open(path, format)) return false;
  impl_->open = true;
  impl_->rowsLeft = height;
  return true;
}

bool BmpRowWriter::WriteRow(const PixelBgra* row) {
  // Rows beyond the height would make a file longer than its header says.
  if (!impl_ || !impl_->open || impl_->rowsLeft <= 0) return false;
  // Counted before the write, so a failed row still uses up one of the height's rows.
  --impl_->rowsLeft;
  return impl_->writer.WriteRow(row);
}

bool BmpRowWriter::Close() {
  if (!impl_ || !impl_->open) return false;
  impl_->open = false;
  const bool closed = impl_->writer.Close();
  // False also when fewer rows than the height were written; Error can then be 0, which tells a
  // short file from a failed write.
  return closed && impl_->rowsLeft == 0;
}

// A moved-from writer reports 0.
int BmpRowWriter::Error() const {
  return impl_ ? impl_->writer.Error() : 0;
}

}  // namespace korvel
