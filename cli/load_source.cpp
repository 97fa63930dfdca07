#include "cli/load_source.hpp"

#include <cerrno>
#include <cstring>

namespace korvel::cli {

FileResult LoadSource(BitmapImage& image, const std::string& source, std::int64_t maxPixels) {
  int openError = 0;
  const LoadStatus status = image.Load(source.c_str(), maxPixels, &openError);
  if (status == LoadStatus::kLoaded) return std::nullopt;
  std::string reason = Describe(status);
  if (status == LoadStatus::kCannotOpen) {
    if (openError == EISDIR) return FileError{source, "is a directory, not a BMP file"};
    if (openError != 0) reason += std::string(" (") + std::strerror(openError) + ")";
  }
  if (status == LoadStatus::kOverCallerPixelLimit) {
    reason += " (--max-pixels " + std::to_string(maxPixels) + ")";
  }
  return FileError{source, reason};
}

}  // namespace korvel::cli
