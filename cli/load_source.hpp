// Opening a source file with a reason a user can act on when it fails.
#pragma once

#include <cstdint>
#include <string>

#include "cli/report.hpp"
#include "korvel/image/bitmap_image.hpp"
#include "korvel/ops/rescale_job.hpp"
#include "ops/one_pass_whitening.hpp"

namespace korvel::cli {

// A source of more than maxPixels pixels is refused after its headers, before the pixels are
// allocated.
FileResult LoadSource(BitmapImage& image, const std::string& source, std::int64_t maxPixels);
// Opens the source for whitening in one pass: its headers and palette are read and checked, and
// more than maxPixels pixels are refused.
FileResult OpenSource(OnePassWhitening& job, const std::string& source, std::int64_t maxPixels);
// Opens the source for rescaling in one pass, under the same rules.
FileResult OpenSource(RescaleJob& job, const std::string& source, std::int64_t maxPixels);

}  // namespace korvel::cli
