// Saving the image at its own depth: the row writer takes rows bottom-up, a block at a time
// moved out of the columns.
#include <cerrno>
#include <memory>
#include <new>

#include "bmp/image_io/pixel_blocks.hpp"
#include "bmp/image_io/save_to_stream.hpp"
#include "bmp/stream/row_writer.hpp"
#include "korvel/bmp/save_status.hpp"
#include "korvel/image/bitmap_image.hpp"

namespace korvel {
namespace bmp_detail {
namespace {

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

// Writes the rows to a writer whose headers are written, and closes it.
SaveResult WriteRows(const BitmapImage& image, RowWriter& writer) {
  const std::int32_t width = image.Width();
  std::unique_ptr<PixelBgra[]> strip(new (std::nothrow)
                                         PixelBgra[std::size_t(kStripColumns) * kMostStripRows]);
  bool written = strip != nullptr;
  const auto rowLength = std::size_t(writer.RowLength());
  std::int32_t rows = 0;
  for (std::int32_t bottomRow = image.Height() - 1; written && bottomRow >= 0; bottomRow -= rows) {
    const std::int32_t most = bottomRow + 1 < kMostStripRows ? bottomRow + 1 : kMostStripRows;
    std::uint8_t* slots = writer.RowSlots(most, &rows);
    if (slots == nullptr) {
      written = false;
      break;
    }
    for (std::int32_t first = 0; first < width; first += kStripColumns) {
      const std::int32_t count = width - first < kStripColumns ? width - first : kStripColumns;
      GatherStrip(image, first, count, bottomRow, rows, strip.get());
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

}  // namespace

SaveResult SaveToStream(const BitmapImage& image, std::FILE* file) {
  RowWriter writer;
  writer.Open(file, FormatOf(image));
  return WriteRows(image, writer);
}

}  // namespace bmp_detail

SaveResult BitmapImage::Save(const char* path) {
  bmp_detail::RowWriter writer;
  if (!writer.Open(path, bmp_detail::FormatOf(*this))) {
    return SaveResult{SaveStatus::kCannotOpen, errno};
  }
  return bmp_detail::WriteRows(*this, writer);
}

bool BitmapImage::SaveToFile(const char* path) {
  return Save(path).status == SaveStatus::kSaved;
}

}  // namespace korvel
