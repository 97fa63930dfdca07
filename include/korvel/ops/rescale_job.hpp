// Rescaling a BMP file in one pass over its rows: source rows are read bottom-up as the file
// stores them and each result row is written as soon as it is complete, so that only a few rows
// are held whatever the picture's size. The bytes written are those of loading the source,
// RescaleImage and SaveToFile: 24 bits, no palette, the source's resolution (an unset one written
// as the default).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "korvel/bmp/load_status.hpp"
#include "korvel/bmp/read_options.hpp"
#include "korvel/bmp/row_stream.hpp"
#include "korvel/ops/rescale.hpp"

namespace korvel {

class RescaleJob {
 public:
  RescaleJob();
  ~RescaleJob();
  RescaleJob(RescaleJob&&) noexcept;
  RescaleJob& operator=(RescaleJob&&) noexcept;

  // Opens the source and reads its headers and palette, answering what loading it would;
  // options.maxPixels also bounds the result (see Plan). *openError, when given, receives the
  // errno of a failed open.
  [[nodiscard]] LoadStatus Open(const char* sourcePath, const ReadOptions& options = {},
                                int* openError = nullptr);
  // The same from a file's bytes in memory, which must outlive the job.
  [[nodiscard]] LoadStatus Open(const std::uint8_t* data, std::size_t size,
                                const ReadOptions& options = {});

  // Chooses the result's size as Rescale would for the open source, with the same refusals (a
  // result of more than options.maxPixels pixels is kOverCallerPixelLimit), and allocates the
  // few rows the job holds (kOutOfMemory when it cannot). Nothing is read yet. Call after Open
  // answered kLoaded.
  [[nodiscard]] RescaleStatus Plan(char mode, std::int32_t value);
  // The result's header, valid once Plan answered kRescaled: open a BmpRowWriter at 24 bits with
  // these to receive it.
  std::int32_t Width() const;
  std::int32_t Height() const;
  std::int32_t XPixelsPerMeter() const;
  std::int32_t YPixelsPerMeter() const;

  // Writes every result row, bottom row first, into `target`, opened as said above; the caller
  // closes it. False when a row could not be written. Call once, after Plan answered kRescaled.
  [[nodiscard]] bool WriteTo(BmpRowWriter& target);
  // Creates targetPath ("wb") and writes the whole file. False when the target cannot be
  // created, or any write or the close fails; *error then holds the errno of the first failure.
  [[nodiscard]] bool WriteTo(const char* targetPath, int* error);
  // The same into an open stream at its position; the stream stays the caller's, who closes it.
  [[nodiscard]] bool WriteTo(std::FILE* target, int* error);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace korvel
