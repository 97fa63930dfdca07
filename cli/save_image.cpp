#include "cli/save_image.hpp"

#include <cstring>

#include "bmp/image_io/save.hpp"
#include "korvel/bmp/save_status.hpp"

namespace korvel::cli {

WriteFailure SaveImage(const BitmapImage& image, std::FILE* file) {
  const SaveResult saved = bmp_detail::SaveToStream(image, file);
  if (saved.status == SaveStatus::kSaved) return std::nullopt;
  return saved.error != 0 ? std::strerror(saved.error) : Describe(saved.status);
}

}  // namespace korvel::cli
