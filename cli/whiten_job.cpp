#include "cli/whiten_job.hpp"

#include <cstring>

#include "cli/arguments.hpp"
#include "cli/atomic_file.hpp"
#include "cli/load_source.hpp"
#include "korvel/ops/describe.hpp"
#include "korvel/ops/whitening_job.hpp"

namespace korvel::cli {

FileResult WhitenFile(const std::string& source, const std::string& target, std::int32_t threshold,
                      const ReadOptions& options) {
  // One job per call: batch workers run this concurrently and share nothing. The target is
  // written to a temporary file and renamed, so even a target that is the source itself is
  // never written while the source's rows are still being read, and a source that fails midway
  // leaves the target as it was.
  WhiteningJob job;
  if (FileResult failed =
          SourceFailure(source, job.Open(source.c_str(), options), options.maxPixels)) {
    return failed;
  }
  WhitenResult result;
  FileResult written = WriteAtomically(target, [&](std::FILE* file) -> WriteFailure {
    result = job.WriteTo(file, threshold);
    // The source is closed before the rename: Windows replaces no file that is open.
    job.Close();
    if (result.source != LoadStatus::kLoaded) return std::string(Describe(result.source));
    if (result.target == SaveStatus::kSaved) return std::nullopt;
    return result.error != 0 ? std::strerror(result.error) : Describe(result.target);
  });
  // A source that failed midway is the source's fault, whatever the target's message says.
  if (result.source != LoadStatus::kLoaded) {
    return SourceFailure(source, LoadResult{result.source, result.error}, options.maxPixels);
  }
  return written;
}

int RunWhiten(const std::vector<std::string>& args, const ReadOptions& options) {
  if (args.size() != 3) {
    PrintUsageError("expected SOURCE TARGET THRESHOLD, got " + std::to_string(args.size()) +
                    (args.size() == 1 ? " argument" : " arguments"));
    return kExitUsage;
  }
  std::string problem;
  const auto threshold = ParseInt32(args[2], "threshold", problem);
  if (!threshold) {
    PrintUsageError(problem);
    return kExitUsage;
  }
  if (FileResult failed = WhitenFile(args[0], args[1], *threshold, options)) {
    PrintError(*failed);
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace korvel::cli
