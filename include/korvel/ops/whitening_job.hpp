// Pallisk's job in one pass over the file: rows are read bottom-up as the file stores them, each
// is whitened against the row below and written at once, so that only a few rows are held
// whatever the picture's size. Every byte written is the byte that loading the source,
// WhitenFlatAreas and SaveToFile write. The command, the shared library and bindings all run
// this one job.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "korvel/bmp/load_status.hpp"
#include "korvel/bmp/read_options.hpp"
#include "korvel/bmp/save_status.hpp"

namespace korvel {

// How a whitening job ended. `source` says why the source failed (kLoaded when it did not: a
// read that fails midway is kReadFailed), `target` why the target failed (kSaved when it did
// not), and `error` carries the system's errno of the failure (0 when none or the system gave
// none). A source failure is reported first: the target then holds nothing of use.
struct WhitenResult {
  LoadStatus source = LoadStatus::kLoaded;
  SaveStatus target = SaveStatus::kSaved;
  int error = 0;

  bool Whitened() const { return source == LoadStatus::kLoaded && target == SaveStatus::kSaved; }
};

class WhiteningJob {
 public:
  WhiteningJob();
  ~WhiteningJob();
  WhiteningJob(WhiteningJob&&) noexcept;
  WhiteningJob& operator=(WhiteningJob&&) noexcept;

  // Opens the source and reads its headers and palette, with Load's answers (options.maxPixels
  // refuses a larger picture before anything is allocated).
  [[nodiscard]] LoadResult Open(const char* sourcePath, const ReadOptions& options = {});
  // True when `path` names the open source: by the same name, through a hard or a symbolic link.
  bool IsSource(const char* path) const;

  // Creates targetPath ("wb") and writes the whitened picture, reading the source's rows as it
  // goes. A target that is the source is refused (kTargetIsSource) before it is touched: writing
  // it would destroy the rows still to come. Call once, after Open answered kLoaded; a source
  // that fails midway leaves an incomplete target, so a caller who must keep the old target
  // writes to a temporary file through the overload below and renames it.
  [[nodiscard]] WhitenResult WriteTo(const char* targetPath, std::int32_t threshold);
  // The same into an open stream at its position. The stream stays the caller's: bytes still
  // buffered when this answers reach the file, or fail to, only when the caller closes it.
  [[nodiscard]] WhitenResult WriteTo(std::FILE* target, std::int32_t threshold);
  // Closes the source; Windows replaces no file that is open.
  void Close();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Opens sourcePath and writes its whitened picture to targetPath, as Pallisk does.
[[nodiscard]] WhitenResult WhitenFile(const char* sourcePath, const char* targetPath,
                                      std::int32_t threshold, const ReadOptions& options = {});

}  // namespace korvel
