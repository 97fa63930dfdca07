// Saving the image at its own depth: the row writer takes rows bottom-up, a block at a time
// moved out of the columns.
#include <memory>
#include <new>

#include "bmp/image_io/pixel_blocks.hpp"
#include "bmp/stream/row_writer.hpp"
#include "korvel/image/bitmap_image.hpp"

namespace korvel {

bool BitmapImage::SaveToFile(const char* path) {
  bmp_detail::RowFormat format;
  format.bitDepth = bitDepth_;
  format.width = width_;
  format.height = height_;
  format.xPixelsPerMeter = xPixelsPerMeter_;
  format.yPixelsPerMeter = yPixelsPerMeter_;
  for (std::int32_t i = 0; i < 256; ++i) format.palette[std::size_t(i)] = PaletteEntry(i);
  bmp_detail::RowWriter writer;
  if (!writer.Open(path, format)) return false;

  const std::int32_t blockRows = bmp_detail::RowsPerBlock(std::int64_t{width_} * 4);
  std::unique_ptr<PixelBgra[]> block(new (std::nothrow)
                                         PixelBgra[std::size_t(width_) * std::size_t(blockRows)]);
  bool written = block != nullptr;
  for (std::int32_t bottomRow = height_ - 1; written && bottomRow >= 0; bottomRow -= blockRows) {
    const std::int32_t rows = bottomRow + 1 < blockRows ? bottomRow + 1 : blockRows;
    bmp_detail::GatherRows(*this, bottomRow, rows, block.get());
    for (std::int32_t k = 0; written && k < rows; ++k) {
      written = writer.WriteRow(block.get() + std::size_t(width_) * std::size_t(k));
    }
  }
  const bool closed = writer.Close();
  return written && closed;
}

}  // namespace korvel
