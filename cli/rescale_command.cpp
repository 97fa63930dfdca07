#include "cli/rescale_command.hpp"

#include <cctype>

#include "cli/arguments.hpp"
#include "cli/job_output.hpp"
#include "cli/load_source.hpp"
#include "cli/report.hpp"
#include "korvel/ops/describe.hpp"
#include "korvel/ops/rescale_job.hpp"

namespace korvel::cli {
namespace {

bool IsMode(const std::string& mode) {
  if (mode.size() != 1) return false;
  const int upper = std::toupper(static_cast<unsigned char>(mode[0]));
  return upper == 'P' || upper == 'W' || upper == 'H' || upper == 'F';
}

// Rescales in one pass over the rows: a few rows are held whatever the picture's size, and the
// bytes are those of loading, rescaling and saving the whole picture.
FileResult RescaleFile(const std::string& source, const std::string& target, char mode,
                       std::int32_t value, const ReadOptions& options) {
  const std::int64_t maxPixels = options.maxPixels;
  RescaleJob job;
  if (FileResult failed = SourceFailure(source, job.Open(source.c_str(), options), maxPixels)) {
    return failed;
  }
  if (const RescaleStatus status = job.Plan(mode, value); status != RescaleStatus::kRescaled) {
    FileError failed{source, Describe(status)};
    if (status == RescaleStatus::kOverCallerPixelLimit) {
      failed.reason += " (--max-pixels " + std::to_string(maxPixels) + ")";
    }
    return failed;
  }
  return WriteJobOutput(job, source, target, options.maxPixels,
                        [&](std::FILE* file) { return job.WriteTo(file); });
}

}  // namespace

int RunRescale(const std::vector<std::string>& args, const ReadOptions& options) {
  if (args.size() != 4) {
    PrintUsageError("rescale expects MODE VALUE SOURCE TARGET");
    return kExitUsage;
  }
  const std::string& mode = args[0];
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
  if (FileResult failed = RescaleFile(args[2], args[3], mode[0], *value, options)) {
    PrintError(*failed);
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace korvel::cli
