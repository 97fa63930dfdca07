// Reading a source file with a reason a user can act on when it fails.
#pragma once

#include <cstdint>
#include <string>

#include "cli/report.hpp"
#include "korvel/bmp/load_status.hpp"
#include "korvel/bmp/read_options.hpp"
#include "korvel/image/bitmap_image.hpp"

namespace korvel::cli {

// Sources are read in the forms options.formats names; one of more than options.maxPixels pixels
// is refused after its headers, before the pixels are allocated.
FileResult LoadSource(BitmapImage& image, const std::string& source, const ReadOptions& options);

// The message for a source that failed as `result` says; nothing for kLoaded. maxPixels is the
// --max-pixels limit the source was read under.
FileResult SourceFailure(const std::string& source, const LoadResult& result,
                         std::int64_t maxPixels);

}  // namespace korvel::cli
