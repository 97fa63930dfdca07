/*
 * LoadSource loads the image and hands the result to SourceFailure. SourceFailure builds the
 * message from the status phrase, the error text when errno is set, and the --max-pixels limit for
 * that status.
 */
#include "cli/load_source.hpp"

#include <cerrno>
#include <cstring>

#include "korvel/bmp/read_options.hpp"
#include "korvel/ops/describe.hpp"

namespace korvel::cli {

FileResult SourceFailure(const std::string& source, const LoadResult& result,
                         std::int64_t maxPixels) {
  if (result.status == LoadStatus::kLoaded) return std::nullopt;
  if (result.status == LoadStatus::kCannotOpen && result.error == EISDIR) {
    return FileError{source, "is a directory, not a BMP file"};
  }
  std::string reason = Describe(result.status);
  if (result.error != 0) reason += std::string(" (") + std::strerror(result.error) + ")";
  // For example: " (--max-pixels 1000000)".
  if (result.status == LoadStatus::kOverCallerPixelLimit) {
    reason += " (--max-pixels " + std::to_string(maxPixels) + ")";
  }
  return FileError{source, reason};
}

FileResult LoadSource(BitmapImage& image, const std::string& source, const ReadOptions& options) {
  return SourceFailure(source, image.Load(source.c_str(), options), options.maxPixels);
}

}  // namespace korvel::cli
