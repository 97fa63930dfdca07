// Opening a source file with a reason a user can act on when it fails.
#pragma once

#include <cstdint>
#include <string>

#include "cli/report.hpp"
#include "korvel/bmp/read_options.hpp"
#include "korvel/image/bitmap_image.hpp"
#include "ops/one_pass_whitening.hpp"

namespace korvel::cli {

// Sources are read in the forms options.formats names; one of more than options.maxPixels pixels is
// refused after its headers, before the pixels are allocated.
FileResult LoadSource(BitmapImage& image, const std::string& source, const ReadOptions& options);
// Opens the source for whitening in one pass: its headers and palette are read and checked, and
// more than options.maxPixels pixels are refused.
FileResult OpenSource(OnePassWhitening& job, const std::string& source, const ReadOptions& options);

}  // namespace korvel::cli
