// Saving an image as a target's writer, with the system's reason when it fails.
#pragma once

#include <cstdio>

#include "cli/atomic_file.hpp"
#include "korvel/image/bitmap_image.hpp"

namespace korvel::cli {

WriteFailure SaveImage(const BitmapImage& image, std::FILE* file);

}  // namespace korvel::cli
