// The exported function: whiten flat areas of a BMP file and write the result at its depth, in
// one pass over the rows.
#include "korvel/pallisk.h"

#include <string>

#include "korvel/image/bitmap_image.hpp"
#include "korvel/ops/whiten_flat_areas.hpp"
#include "ops/one_pass_whitening.hpp"
#include "platform/file_identity.hpp"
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
    {
      korvel::OnePassWhitening job;
      if (job.Open(source.c_str()) != korvel::LoadStatus::kLoaded) return kSourceNotLoaded;
      const korvel::platform::NarrowPath target(targetPath);
      if (!korvel::platform::IsSameFile(job.SourceFile(), target.c_str())) {
        int error = 0;
        // Callers expect 999 whether or not the target was written.
        (void)job.WriteTo(target.c_str(), threshold, &error);
        return kDone;
      }
    }
    // The target is the source itself, by its name or through a link: writing it would destroy
    // the rows still to be read, so the whole picture is read first, then written over it.
    korvel::BitmapImage image;
    if (!image.LoadFromFile(source.c_str())) return kSourceNotLoaded;
    korvel::WhitenFlatAreas(image, threshold);
    const korvel::platform::NarrowPath target(targetPath);
    (void)image.SaveToFile(target.c_str());  // 999 whether or not the target was written
    return kDone;
  } catch (...) {
    // Out of memory: no C++ exception may cross the C boundary; the source was not processed.
    return kSourceNotLoaded;
  }
}
