// Saving an image as a target's writer, with the system's reason when it fails.
#pragma once

#include <string>

#include "cli/atomic_file.hpp"
#include "korvel/image/bitmap_image.hpp"

namespace korvel::cli {

WriteFailure SaveImage(BitmapImage& image, const std::string& path);

}  // namespace korvel::cli
