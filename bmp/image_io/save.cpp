// Saving the image at its own depth: the row writer takes rows bottom-up, a block at a time,
// each row encoded straight from the columns.
#include <cerrno>

#include "bmp/image_io/pixel_blocks.hpp"
#include "bmp/image_io/save.hpp"
#include "bmp/stream/row_writer.hpp"
#include "korvel/bmp/save_status.hpp"
#include "korvel/image/bitmap_image.hpp"

namespace korvel {
namespace bmp_detail {

RowFormat FormatOf(const BitmapImage& image) {
  RowFormat format;
  format.bitDepth = image.BitDepth();
  format.width = image.Width();
  format.height = image.Height();
  format.xPixelsPerMeter = image.XPixelsPerMeter();
  format.yPixelsPerMeter = image.YPixelsPerMeter();
  for (std::int32_t i = 0; i < 256; ++i) format.palette[std::size_t(i)] = image.PaletteEntry(i);
  return format;
}

namespace {

// Writes the rows to a writer whose headers are written, and closes it.
SaveResult WriteRows(const BitmapImage& image, RowWriter& writer) {
  bool written = true;
  const auto rowLength = std::size_t(writer.RowLength());
  std::int32_t rows = 0;
  for (std::int32_t bottomRow = image.Height() - 1; written && bottomRow >= 0; bottomRow -= rows) {
    std::uint8_t* slots = writer.RowSlots(bottomRow + 1, &rows);
    if (slots == nullptr) {  // only when the rows' buffer could not be allocated
      (void)writer.Close();
      return SaveResult{SaveStatus::kOutOfMemory, ENOMEM};
    }
    ForEachStripRow(image, bottomRow, rows,
                    [&](std::int32_t k, std::int32_t first, std::int32_t count, auto pixels) {
                      writer.EncodeSpan(pixels, first, count, slots + rowLength * std::size_t(k));
                    });
    written = writer.CommitRows(rows);
  }
  const bool closed = writer.Close();
  if (!written || !closed) return SaveResult{SaveStatus::kWriteFailed, writer.Error()};
  return SaveResult{};
}

}  // namespace
}  // namespace bmp_detail

SaveResult BitmapImage::Save(const char* path) const {
  bmp_detail::RowWriter writer;
  if (!writer.Open(path, bmp_detail::FormatOf(*this))) {
    return SaveResult{SaveStatus::kCannotOpen, errno};
  }
  return bmp_detail::WriteRows(*this, writer);
}

SaveResult BitmapImage::Save(std::FILE* file) const {
  bmp_detail::RowWriter writer;
  writer.Open(file, bmp_detail::FormatOf(*this));
  return bmp_detail::WriteRows(*this, writer);
}

bool BitmapImage::SaveToFile(const char* path) {
  return Save(path).status == SaveStatus::kSaved;
}

}  // namespace korvel
