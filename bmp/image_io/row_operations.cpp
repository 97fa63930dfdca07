// The image's one-row operations, on the shared row codecs: a row of the image is gathered from
// its columns, coded, and scattered back. ReadPixels16 and WritePixels16 run the 16-bit part of
// a file through the row reader and writer on a stream the caller holds.
#include <array>
#include <vector>

#include "bmp/codec/row_codec.hpp"
#include "bmp/stream/row_reader.hpp"
#include "bmp/stream/row_writer.hpp"
#include "korvel/image/bitmap_image.hpp"

namespace korvel {
namespace {

// The row codecs refuse a row outside the image as they refuse a short buffer.
bool HasRow(const BitmapImage& image, std::int32_t row) {
  return row >= 0 && row < image.Height();
}

std::vector<PixelBgra> GatherRow(const BitmapImage& image, std::int32_t row) {
  std::vector<PixelBgra> pixels(std::size_t(image.Width()));
  for (std::int32_t c = 0; c < image.Width(); ++c) pixels[std::size_t(c)] = image.Column(c)[row];
  return pixels;
}

void ScatterRow(BitmapImage& image, std::int32_t row, const std::vector<PixelBgra>& pixels) {
  for (std::int32_t c = 0; c < image.Width(); ++c) image.Column(c)[row] = pixels[std::size_t(c)];
}

// Every index a row can carry has an entry: those the image's palette does not hold (an 8-bit
// row decoded into a 4-bit image, any row into an image without palette) read as white, as
// PaletteEntry answers them.
std::array<PixelBgra, 256> EntryTable(const BitmapImage& image) {
  std::array<PixelBgra, 256> table;
  for (std::int32_t i = 0; i < 256; ++i) table[std::size_t(i)] = image.PaletteEntry(i);
  return table;
}

template <int Bits>
bool DecodeIndexed(BitmapImage& image, const std::uint8_t* rowBytes, std::int64_t rowLength,
                   std::int32_t row) {
  if (!HasRow(image, row) || image.Width() > bmp_detail::kIndicesPerByte<Bits> * rowLength) {
    return false;
  }
  std::vector<PixelBgra> pixels(std::size_t(image.Width()));
  bmp_detail::DecodeIndexedRow<Bits>(rowBytes, image.Width(), EntryTable(image).data(),
                                     pixels.data());
  ScatterRow(image, row, pixels);
  return true;
}

template <int Bits>
bool EncodeIndexed(const BitmapImage& image, std::uint8_t* rowBytes, std::int64_t rowLength,
                   std::int32_t row) {
  if (!HasRow(image, row) || image.Width() > bmp_detail::kIndicesPerByte<Bits> * rowLength) {
    return false;
  }
  const std::vector<PixelBgra> pixels = GatherRow(image, row);
  bmp_detail::EncodeIndexedRow<Bits>(
      pixels.data(), image.Width(), [&image](PixelBgra p) { return image.NearestPaletteIndex(p); },
      rowBytes);
  return true;
}

}  // namespace

bool BitmapImage::DecodeRow32(const std::uint8_t* rowBytes, std::int64_t rowLength,
                              std::int32_t row) {
  if (!HasRow(*this, row) || rowLength < 4 * std::int64_t{width_}) return false;
  std::vector<PixelBgra> pixels(static_cast<std::size_t>(width_));
  bmp_detail::DecodeRow32(rowBytes, width_, pixels.data());
  ScatterRow(*this, row, pixels);
  return true;
}

bool BitmapImage::DecodeRow24(const std::uint8_t* rowBytes, std::int64_t rowLength,
                              std::int32_t row) {
  if (!HasRow(*this, row) || rowLength < 3 * std::int64_t{width_}) return false;
  std::vector<PixelBgra> pixels = GatherRow(*this, row);  // alpha keeps its value
  bmp_detail::DecodeRow24<true>(rowBytes, width_, pixels.data());
  ScatterRow(*this, row, pixels);
  return true;
}

bool BitmapImage::DecodeRow8(const std::uint8_t* rowBytes, std::int64_t rowLength,
                             std::int32_t row) {
  return DecodeIndexed<8>(*this, rowBytes, rowLength, row);
}
bool BitmapImage::DecodeRow4(const std::uint8_t* rowBytes, std::int64_t rowLength,
                             std::int32_t row) {
  return DecodeIndexed<4>(*this, rowBytes, rowLength, row);
}
bool BitmapImage::DecodeRow1(const std::uint8_t* rowBytes, std::int64_t rowLength,
                             std::int32_t row) {
  return DecodeIndexed<1>(*this, rowBytes, rowLength, row);
}

bool BitmapImage::EncodeRow32(std::uint8_t* rowBytes, std::int64_t rowLength,
                              std::int32_t row) const {
  if (!HasRow(*this, row) || rowLength < 4 * std::int64_t{width_}) return false;
  bmp_detail::EncodeRow32(GatherRow(*this, row).data(), width_, rowBytes);
  return true;
}

bool BitmapImage::EncodeRow24(std::uint8_t* rowBytes, std::int64_t rowLength,
                              std::int32_t row) const {
  if (!HasRow(*this, row) || rowLength < 3 * std::int64_t{width_}) return false;
  bmp_detail::EncodeRow24(GatherRow(*this, row).data(), width_, rowBytes);
  return true;
}

bool BitmapImage::EncodeRow8(std::uint8_t* rowBytes, std::int64_t rowLength,
                             std::int32_t row) const {
  return EncodeIndexed<8>(*this, rowBytes, rowLength, row);
}
bool BitmapImage::EncodeRow4(std::uint8_t* rowBytes, std::int64_t rowLength,
                             std::int32_t row) const {
  return EncodeIndexed<4>(*this, rowBytes, rowLength, row);
}
bool BitmapImage::EncodeRow1(std::uint8_t* rowBytes, std::int64_t rowLength,
                             std::int32_t row) const {
  return EncodeIndexed<1>(*this, rowBytes, rowLength, row);
}

void BitmapImage::ReadPixels16(std::FILE* file, std::uint32_t biCompression, std::int32_t skip) {
  bmp_detail::RowReader reader;
  reader.StartPixels16(file, width_, height_, biCompression, skip);
  const bmp_detail::WordDecoder16 decoder(reader.Masks());
  for (std::int32_t row = height_ - 1; row >= 0; --row) {
    const std::uint8_t* bytes = reader.NextFileRow();
    if (bytes == nullptr) return;                           // no memory for the row
    std::vector<PixelBgra> pixels = GatherRow(*this, row);  // alpha keeps its value
    bmp_detail::DecodeRow16<true>(bytes, width_, decoder, pixels.data());
    ScatterRow(*this, row, pixels);
  }
}

bool BitmapImage::WritePixels16(std::FILE* file) const {
  bmp_detail::RowWriter writer;
  writer.StartPixels16(file, width_, height_);
  bool written = true;
  for (std::int32_t row = height_ - 1; written && row >= 0; --row) {
    written = writer.WriteRow(GatherRow(*this, row).data());
  }
  return writer.Close() && written;
}

}  // namespace korvel
