// The exported function: whiten flat areas of a BMP file and write the result at its depth, in
// one pass over the rows, through a temporary file renamed onto the target.
#include "korvel/pallisk.h"

#include <optional>
#include <string>

#include "korvel/ops/whitening_job.hpp"
#include "platform/atomic_replace.hpp"
#include "platform/narrow_path.hpp"

namespace {

constexpr std::int32_t kSourceNotLoaded = 1;
constexpr std::int32_t kDone = 999;

}  // namespace

// On Windows the module definition file exports it; elsewhere only this symbol is visible.
#ifdef _WIN32
#define KORVEL_PALLISK_EXPORT
#else
#define KORVEL_PALLISK_EXPORT __attribute__((visibility("default")))
#endif

extern "C" KORVEL_PALLISK_EXPORT std::int32_t KORVEL_PALLISK_CALL Pallisk(
    const KorvelPathChar* sourcePath, const KorvelPathChar* targetPath, std::int32_t threshold) {
  try {
    // A null path stays null: the source then fails as a file that cannot be opened.
    const korvel::platform::NarrowPath source(sourcePath);
    korvel::WhiteningJob job;
    if (job.Open(source.c_str()).status != korvel::LoadStatus::kLoaded) return kSourceNotLoaded;
    const korvel::platform::NarrowPath target(targetPath);
    if (target.c_str() == nullptr) return kDone;  // a target that cannot be written
    // Through a temporary file and a rename, as the command writes: a target that is the source
    // itself is never written while its rows are read, and a failed write or read leaves the
    // old target as it was.
    korvel::WhitenResult result;
    (void)korvel::platform::ReplaceAtomically(
        target.c_str(), [&](std::FILE* file) -> korvel::platform::WriteFailure {
          result = job.WriteTo(file, threshold);
          job.Close();  // Windows renames onto no file that is open
          if (result.Whitened()) return std::nullopt;
          return std::string("not whitened");
        });
    // Callers expect 999 whether or not the target was written.
    return result.source == korvel::LoadStatus::kLoaded ? kDone : kSourceNotLoaded;
  } catch (...) {
    // Out of memory: no C++ exception may cross the C boundary; the source was not processed.
    return kSourceNotLoaded;
  }
}
