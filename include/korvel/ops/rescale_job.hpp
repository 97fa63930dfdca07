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
#include "korvel/bmp/row_files.hpp"
#include "korvel/bmp/save_status.hpp"
#include "korvel/ops/rescale.hpp"

namespace korvel {

// How writing a rescaled file ended. `source` says why the source failed (kLoaded when it did
// not: a read that fails midway is kReadFailed), `target` why the target failed (kSaved when it
// did not), and `error` carries the system's errno of the failure (0 when none or the system gave
// none). A source failure is reported first: the target then holds nothing of use.
struct RescaleFileResult {
  LoadStatus source = LoadStatus::kLoaded;
  SaveStatus target = SaveStatus::kSaved;
  int error = 0;

  bool Rescaled() const { return source == LoadStatus::kLoaded && target == SaveStatus::kSaved; }
};

class RescaleJob {
 public:
  RescaleJob();
  ~RescaleJob();
  RescaleJob(RescaleJob&&) noexcept;
  RescaleJob& operator=(RescaleJob&&) noexcept;

  // Opens the source through a BmpRowReader, with Load's answers (options.maxPixels refuses a
  // larger picture before anything is allocated; it also bounds the result, see Plan).
  [[nodiscard]] LoadResult Open(const char* sourcePath, const ReadOptions& options = {});
  // The same from a file's bytes in memory, which must outlive the job.
  [[nodiscard]] LoadStatus Open(const std::uint8_t* data, std::size_t size,
                                const ReadOptions& options = {});

  // Chooses the result's size as Rescale would for the open source, with the same refusals (a
  // result of more than options.maxPixels pixels is kOverCallerPixelLimit), and allocates the
  // few rows the job holds (kOutOfMemory when it cannot). Nothing is read yet. Call after Open
  // answered kLoaded.
  [[nodiscard]] RescaleStatus Plan(char mode, std::int32_t value);
  // The result's header, once Plan answered kRescaled: a BmpRowWriter opened at 24 bits with
  // these, and no palette, receives it.
  std::int32_t Width() const;
  std::int32_t Height() const;
  std::int32_t XPixelsPerMeter() const;
  std::int32_t YPixelsPerMeter() const;

  // Writes every result row, bottom row first, into `target`, opened as said above; the caller
  // closes it. Call once, after Plan answered kRescaled.
  [[nodiscard]] RescaleFileResult WriteTo(BmpRowWriter& target);
  // Creates targetPath ("wb") and writes the whole file. A target that is the source is refused
  // (kTargetIsSource) before it is touched: writing it would destroy the rows still to come. A
  // source that fails midway leaves an incomplete target, so a caller who must keep the old
  // target writes to a temporary file through the overload below and renames it.
  [[nodiscard]] RescaleFileResult WriteTo(const char* targetPath);
  // The same into an open stream at its position. The stream stays the caller's: bytes still
  // buffered when this answers reach the file, or fail to, only when the caller closes it.
  [[nodiscard]] RescaleFileResult WriteTo(std::FILE* target);
  // Closes the source; Windows replaces no file that is open.
  void Close();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace korvel
