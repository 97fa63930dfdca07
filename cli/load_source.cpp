#include "cli/load_source.hpp"

#include <cerrno>
#include <cstring>

#include "korvel/bmp/load_status.hpp"

namespace korvel::cli {
namespace {

// open(&openError) reads the source's headers and answers the loader's reason; a refusal
// becomes a message.
template <typename Open>
FileResult OpenWithReason(const std::string& source, std::int64_t maxPixels, Open&& open) {
  int openError = 0;
  const LoadStatus status = open(&openError);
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

}  // namespace

FileResult LoadSource(BitmapImage& image, const std::string& source, const ReadOptions& options) {
  return OpenWithReason(source, options.maxPixels, [&](int* openError) {
    return image.Load(source.c_str(), options, openError);
  });
}

FileResult OpenSource(OnePassWhitening& job, const std::string& source,
                      const ReadOptions& options) {
  return OpenWithReason(source, options.maxPixels, [&](int* openError) {
    return job.Open(source.c_str(), options, openError);
  });
}

}  // namespace korvel::cli
