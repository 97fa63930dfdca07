/*
 * Saves an image to an open target stream and reports failure as text, or nothing on success.
 */
#include "cli/save_image.hpp"

#include <cstring>

#include "korvel/bmp/save_status.hpp"
#include "korvel/ops/describe.hpp"

namespace korvel::cli {

WriteFailure SaveImage(const BitmapImage& image, std::FILE* file) {
  const SaveResult saved = image.Save(file);
  if (saved.status == SaveStatus::kSaved) return std::nullopt;
  // The system's message when the save left an error number, otherwise the library's words for the
  // status.
  return saved.error != 0 ? std::strerror(saved.error) : Describe(saved.status);
}

}  // namespace korvel::cli
