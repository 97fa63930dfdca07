#include "cli/whiten_job.hpp"

#include <cstring>
#include <optional>

#include "cli/arguments.hpp"
#include "cli/atomic_file.hpp"
#include "cli/load_source.hpp"
#include "ops/one_pass_whitening.hpp"

namespace korvel::cli {

FileResult WhitenFile(const std::string& source, const std::string& target, std::int32_t threshold,
                      const ReadOptions& options) {
  // One job per call: batch workers run this concurrently and share nothing. The target is
  // written to a temporary file and renamed, so even a target that is the source itself is
  // never written while the source's rows are still being read.
  std::optional<OnePassWhitening> job(std::in_place);
  if (FileResult failed = OpenSource(*job, source, options)) return failed;
  return WriteAtomically(target, [&job, threshold](std::FILE* file) -> WriteFailure {
    int error = 0;
    const bool written = job->WriteTo(file, threshold, &error);
    // The source is closed before the rename: Windows replaces no file that is open.
    job.reset();
    if (written) return std::nullopt;
    return error != 0 ? std::strerror(error) : "unknown error";
  });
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
