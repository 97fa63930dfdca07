// Pallisk's job in one pass over the file: rows are read bottom-up as the file stores them, each
// is whitened against the row below and written at once, so that only a few rows are held
// whatever the picture's size. Every byte written is the byte that loading the source,
// WhitenFlatAreas and SaveToFile write.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

#include "bmp/stream/row_reader.hpp"
#include "bmp/stream/row_writer.hpp"
#include "bmp/stream/wide/wide_row_reader.hpp"
#include "korvel/bmp/load_status.hpp"
#include "korvel/bmp/read_options.hpp"
#include "korvel/image/limits.hpp"

namespace korvel {

class OnePassWhitening {
 public:
  // Opens the source and reads its headers and palette, with the loader's reasons for a refusal;
  // more than maxPixels pixels are refused (kOverCallerPixelLimit). *openError, when given,
  // receives the errno of a failed open.
  [[nodiscard]] LoadStatus Open(const char* sourcePath, std::int64_t maxPixels = kMaxPixels,
                                int* openError = nullptr);
  // The same under options. A file read widely that the strict reading refuses is written as
  // Load, WhitenFlatAreas and SaveToFile write its wide reading.
  [[nodiscard]] LoadStatus Open(const char* sourcePath, const ReadOptions& options,
                                int* openError = nullptr);
  // The open source, to tell whether a target is the same file: writing that one while it is
  // read would destroy the rows still to come.
  std::FILE* SourceFile() const { return reader_.SourceFile(); }

  // Creates targetPath ("wb") and writes the whitened picture, reading the source's rows as it
  // goes. False when the target cannot be opened, or any write or the close fails; *error then
  // holds the errno of the first failure (0 when the system gave none). Call once, after Open
  // answered kLoaded, with a target that is not the source.
  [[nodiscard]] bool WriteTo(const char* targetPath, std::int32_t threshold, int* error);
  // The same into an open stream at its position. The stream stays the caller's: bytes still
  // buffered when this answers reach the file, or fail to, only when the caller closes it.
  [[nodiscard]] bool WriteTo(std::FILE* target, std::int32_t threshold, int* error);

 private:
  // Opens the writer on the target; false when the target cannot be created.
  using OpenTarget =
      std::function<bool(bmp_detail::RowWriter& writer, const bmp_detail::RowFormat& format)>;
  bool Write(const OpenTarget& open, std::int32_t threshold, int* error);

  bmp_detail::WideRowReader reader_;
};

}  // namespace korvel
