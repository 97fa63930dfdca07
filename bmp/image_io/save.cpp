// Saving the image at its own depth: the row writer takes rows bottom-up, a block at a time
// moved out of the columns.
#include <cerrno>
#include <memory>
#include <new>

#include "bmp/image_io/pixel_blocks.hpp"
#include "bmp/stream/row_writer.hpp"
#include "korvel/bmp/save_status.hpp"
#include "korvel/image/bitmap_image.hpp"

namespace korvel {

SaveResult BitmapImage::Save(const char* path) {
  bmp_detail::RowFormat format;
  format.bitDepth = bitDepth_;
  format.width = width_;
  format.height = height_;
  format.xPixelsPerMeter = xPixelsPerMeter_;
  format.yPixelsPerMeter = yPixelsPerMeter_;
  for (std::int32_t i = 0; i < 256; ++i) format.palette[std::size_t(i)] = PaletteEntry(i);
  bmp_detail::RowWriter writer;
  if (!writer.Open(path, format)) return SaveResult{SaveStatus::kCannotOpen, errno};

  using bmp_detail::kStripColumns;
  std::unique_ptr<PixelBgra[]> strip(
      new (std::nothrow) PixelBgra[std::size_t(kStripColumns) * bmp_detail::kMostStripRows]);
  bool written = strip != nullptr;
  const auto rowLength = std::size_t(writer.RowLength());
  std::int32_t rows = 0;
  for (std::int32_t bottomRow = height_ - 1; written && bottomRow >= 0; bottomRow -= rows) {
    const std::int32_t most =
        bottomRow + 1 < bmp_detail::kMostStripRows ? bottomRow + 1 : bmp_detail::kMostStripRows;
    std::uint8_t* slots = writer.RowSlots(most, &rows);
    if (slots == nullptr) {
      written = false;
      break;
    }
    for (std::int32_t first = 0; first < width_; first += kStripColumns) {
      const std::int32_t count = width_ - first < kStripColumns ? width_ - first : kStripColumns;
      bmp_detail::GatherStrip(*this, first, count, bottomRow, rows, strip.get());
      for (std::int32_t k = 0; k < rows; ++k) {
        writer.EncodeSpan(strip.get() + std::size_t(kStripColumns) * std::size_t(k), first, count,
                          slots + rowLength * std::size_t(k));
      }
    }
    written = writer.CommitRows(rows);
  }
  const bool closed = writer.Close();
  if (strip == nullptr) return SaveResult{SaveStatus::kOutOfMemory, ENOMEM};
  if (!written || !closed) return SaveResult{SaveStatus::kWriteFailed, writer.Error()};
  return SaveResult{};
}

bool BitmapImage::SaveToFile(const char* path) {
  return Save(path).status == SaveStatus::kSaved;
}

}  // namespace korvel
