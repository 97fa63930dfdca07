#include "cli/rescale_command.hpp"

#include <cctype>

#include "cli/arguments.hpp"
#include "cli/atomic_file.hpp"
#include "cli/load_source.hpp"
#include "cli/report.hpp"
#include "cli/save_image.hpp"
#include "korvel/ops/describe.hpp"
#include "korvel/ops/rescale.hpp"

namespace korvel::cli {
namespace {

bool IsMode(const std::string& mode) {
  if (mode.size() != 1) return false;
  const int upper = std::toupper(static_cast<unsigned char>(mode[0]));
  return upper == 'P' || upper == 'W' || upper == 'H' || upper == 'F';
}

}  // namespace

int RunRescale(const std::vector<std::string>& args, const ReadOptions& options) {
  const std::int64_t maxPixels = options.maxPixels;
  if (args.size() != 4) {
    PrintUsageError("rescale expects MODE VALUE SOURCE TARGET");
    return kExitUsage;
  }
  const std::string& mode = args[0];
  const std::string& source = args[2];
  const std::string& target = args[3];
  if (!IsMode(mode)) {
    PrintUsageError("rescale mode " + QuotedWord(mode) +
                    " is none of P (percent), W (width), H (height), F (fit in a square)");
    return kExitUsage;
  }
  std::string problem;
  const auto value = ParseInt32(args[1], "rescale value", problem);
  if (!value) {
    PrintUsageError(problem);
    return kExitUsage;
  }
  // The library turns a size below 1 into a 1 x 1 picture; asked for on purpose, it never is.
  if (*value < 1) {
    PrintUsageError("rescale value " + QuotedWord(args[1]) + " must be at least 1");
    return kExitUsage;
  }

  BitmapImage image;
  FileResult failed = LoadSource(image, source, options);
  if (!failed) {
    if (const RescaleStatus status = Rescale(image, mode[0], *value, maxPixels);
        status != RescaleStatus::kRescaled) {
      failed = FileError{source, Describe(status)};
      if (status == RescaleStatus::kOverCallerPixelLimit) {
        failed->reason += " (--max-pixels " + std::to_string(maxPixels) + ")";
      }
    }
  }
  if (!failed) {
    failed = WriteAtomically(target, [&image](std::FILE* file) { return SaveImage(image, file); });
  }
  if (failed) {
    PrintError(*failed);
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace korvel::cli
