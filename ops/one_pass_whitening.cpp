/*
 * Streams the whitening of an opened file into a target. Open hands the source to the wide row
 * reader, and both WriteTo forms funnel into Write with a callback that opens the row writer
 * either on a path or on the caller's stream. Write builds the row whitener and its row buffer
 * first. It then copies the reader's depth, size, resolution and palette into the row format, and
 * moves one row at a time from reader through whitener to writer.
 */
#include "ops/one_pass_whitening.hpp"

#include <cerrno>
#include <vector>

#include "ops/row_whitener.hpp"

namespace korvel {

// Wraps maxPixels in strict-format options, so both overloads share one path.
LoadStatus OnePassWhitening::Open(const char* sourcePath, std::int64_t maxPixels, int* openError) {
  return Open(sourcePath, ReadOptions{Formats::kStrict, maxPixels}, openError);
}

LoadStatus OnePassWhitening::Open(const char* sourcePath, const ReadOptions& options,
                                  int* openError) {
  return reader_.Open(sourcePath, options, openError);
}

bool OnePassWhitening::WriteTo(const char* targetPath, std::int32_t threshold, int* error) {
  return Write(
      [targetPath](bmp_detail::RowWriter& writer, const bmp_detail::RowFormat& format) {
        return writer.Open(targetPath, format);
      },
      threshold, error);
}

bool OnePassWhitening::WriteTo(std::FILE* target, std::int32_t threshold, int* error) {
  return Write(
      [target](bmp_detail::RowWriter& writer, const bmp_detail::RowFormat& format) {
        // The stream is already open, so this callback reports no failure; write errors surface
        // later through WriteFileRow or Close.
        writer.Open(target, format);
        return true;
      },
      threshold, error);
}

bool OnePassWhitening::Write(const OpenTarget& open, std::int32_t threshold, int* error) {
  // Everything that allocates comes before the target is created: a failure then leaves no file.
  RowWhitener whitener(reader_.BitDepth(), reader_.Width(), reader_.Palette().data(),
                       reader_.Masks(), threshold);
  std::vector<std::uint8_t> row(std::size_t(whitener.RowLength()));

  // The image a load would give is saved with its palette and resolution as read.
  bmp_detail::RowFormat format;
  format.bitDepth = reader_.BitDepth();
  format.width = reader_.Width();
  format.height = reader_.Height();
  format.xPixelsPerMeter = reader_.XPixelsPerMeter();
  format.yPixelsPerMeter = reader_.YPixelsPerMeter();
  format.palette = reader_.Palette();
  bmp_detail::RowWriter writer;
  if (!open(writer, format)) {
    *error = errno;
    return false;
  }
  // One source row per output row, in the file's bottom-up order.
  for (std::int32_t k = 0; k < reader_.Height(); ++k) {
    whitener.WhitenRow(reader_.NextFileRow(), row.data());
    if (!writer.WriteFileRow(row.data())) break;  // nothing more is written after a failure
  }
  // Close runs even after a failed row write, so the target is released; its result and Error()
  // become the return value and *error.
  const bool closed = writer.Close();
  *error = writer.Error();
  return closed;
}

}  // namespace korvel
