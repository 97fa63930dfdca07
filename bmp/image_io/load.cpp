// Loading a BMP file into the image: the row reader hands out stored rows bottom-up, a block at
// a time, and each row is decoded into a strip of columns, copied into the image a column run at
// a time. Short pixel data is not an error: rows that never arrive stay white.
#include <memory>
#include <new>

#include "bmp/image_io/pixel_blocks.hpp"
#include "bmp/stream/row_reader.hpp"
#include "bmp/stream/wide/wide_row_reader.hpp"
#include "korvel/bmp/load_status.hpp"
#include "korvel/bmp/read_options.hpp"
#include "korvel/image/bitmap_image.hpp"

namespace korvel {
namespace {

// From this many pixels up, a 16-bit picture's words are decoded through a table: building it
// costs about as much as decoding a sixteenth of these pixels word by word.
constexpr std::int64_t kTabulatedPixels = 16 * std::int64_t(bmp_detail::WordTable16::kWords);

// Reader: RowReader, or WideRowReader, which hands out the same stored rows.
template <typename Reader>
LoadStatus LoadThrough(BitmapImage& image, Reader& reader, LoadStatus opened) {
  const auto reset = [&image](LoadStatus status) {
    (void)image.Resize(1, 1);
    (void)image.ChangeBitDepth(1);
    return status;
  };
  switch (opened) {
    case LoadStatus::kCannotOpen:
      (void)image.ChangeBitDepth(1);
      (void)image.Resize(1, 1);
      return opened;
    case LoadStatus::kNotBmp:  // the image is not touched
      return opened;
    case LoadStatus::kTruncatedHeader:
    case LoadStatus::kReadFailed:
      return reset(opened);
    default:
      break;
  }
  // Kept even when the header is refused.
  image.SetPixelsPerMeter(reader.XPixelsPerMeter(), reader.YPixelsPerMeter());
  if (opened != LoadStatus::kLoaded) return reset(opened);
  (void)image.ChangeBitDepth(reader.BitDepth());
  if (!image.Resize(reader.Width(), reader.Height())) return reset(LoadStatus::kOutOfMemory);
  if (image.HasPalette()) {
    for (std::int32_t i = 0; i < image.ColorCount(); ++i) {
      (void)image.SetPaletteEntry(i, reader.Palette()[std::size_t(i)]);
    }
  }

  std::unique_ptr<PixelBgra[]> strip(new (std::nothrow)
                                         PixelBgra[std::size_t(bmp_detail::kStripColumns) *
                                                   std::size_t(bmp_detail::kMostBlockRows)]);
  if (!strip) return LoadStatus::kLoaded;
  bmp_detail::RowDecoder& decoder = reader.Decoder();
  if (std::int64_t{image.Width()} * image.Height() >= kTabulatedPixels) decoder.TabulateWords();
  const auto rowLength = std::size_t(reader.RowLength());
  // Rows past the data are not handed out and keep the white of Resize.
  std::int32_t rows = 0;
  for (std::int32_t bottomRow = image.Height() - 1;; bottomRow -= rows) {
    const std::uint8_t* bytes = reader.NextFileRows(bmp_detail::kMostBlockRows, &rows);
    if (bytes == nullptr) break;
    bmp_detail::ForEachStripRowThrough(
        image, strip.get(), bottomRow, rows,
        [&](std::int32_t k, std::int32_t first, std::int32_t count, auto pixels) {
          decoder.DecodeSpan(bytes + rowLength * std::size_t(k), first, count, pixels);
        });
  }
  // A read the system failed is not short data: the rows after it are not white, they are lost.
  if (reader.Error() != 0) return reset(LoadStatus::kReadFailed);
  return LoadStatus::kLoaded;
}

}  // namespace

bool BitmapImage::LoadFromFile(const char* path) {
  return Load(path) == LoadStatus::kLoaded;
}

LoadStatus BitmapImage::Load(const char* path) {
  return Load(path, ReadOptions{}).status;
}

LoadResult BitmapImage::Load(const char* path, const ReadOptions& options) {
  bmp_detail::WideRowReader reader;
  const LoadStatus opened = reader.Open(path, options);
  const LoadStatus status = LoadThrough(*this, reader, opened);
  const bool withError = status == LoadStatus::kCannotOpen || status == LoadStatus::kReadFailed;
  return LoadResult{status, withError ? reader.Error() : 0};
}

LoadStatus BitmapImage::Load(const std::uint8_t* data, std::size_t size) {
  return Load(data, size, ReadOptions{});
}

LoadStatus BitmapImage::Load(const std::uint8_t* data, std::size_t size,
                             const ReadOptions& options) {
  bmp_detail::WideRowReader reader;
  const LoadStatus opened = reader.Open(data, size, options);
  return LoadThrough(*this, reader, opened);
}

}  // namespace korvel
