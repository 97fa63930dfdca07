#include "cli/save_image.hpp"

#include <cstring>

#include "korvel/bmp/save_status.hpp"

namespace korvel::cli {

WriteFailure SaveImage(BitmapImage& image, const std::string& path) {
  const SaveResult saved = image.Save(path.c_str());
  if (saved.status == SaveStatus::kSaved) return std::nullopt;
  return saved.error != 0 ? std::strerror(saved.error) : Describe(saved.status);
}

}  // namespace korvel::cli
