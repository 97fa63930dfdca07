// The exported function: whiten flat areas of a BMP file and write the result at its depth, in
// one pass over the rows.
#include "korvel/pallisk.h"

#include "korvel/image/bitmap_image.hpp"
#include "korvel/ops/whiten_flat_areas.hpp"
#include "korvel/ops/whitening_job.hpp"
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
    // A null path stays null: the source or target then fails as a file that cannot be opened.
    const korvel::platform::NarrowPath source(sourcePath);
    const korvel::platform::NarrowPath target(targetPath);
    {
      korvel::WhiteningJob job;
      if (job.Open(source.c_str()).status != korvel::LoadStatus::kLoaded) return kSourceNotLoaded;
      const korvel::WhitenResult result = job.WriteTo(target.c_str(), threshold);
      if (result.source != korvel::LoadStatus::kLoaded) return kSourceNotLoaded;
      // Callers expect 999 whether or not the target was written.
      if (result.target != korvel::SaveStatus::kTargetIsSource) return kDone;
    }
    // The target is the source itself, by its name or through a link: writing it would destroy
    // the rows still to be read, so the whole picture is read first, then written over it.
    korvel::BitmapImage image;
    if (!image.LoadFromFile(source.c_str())) return kSourceNotLoaded;
    korvel::WhitenFlatAreas(image, threshold);
    (void)image.SaveToFile(target.c_str());  // 999 whether or not the target was written
    return kDone;
  } catch (...) {
    // Out of memory: no C++ exception may cross the C boundary; the source was not processed.
    return kSourceNotLoaded;
  }
}
