/*
 * Whitens one source into one target and parses the command line for it. WhitenFile opens the
 * source, stops with its failure when it cannot be used, then leaves writing to WriteJobOutput
 * with a writer that applies the threshold; RunWhiten checks the arguments and maps the outcome to
 * an exit status.
 */
#include "cli/whiten_job.hpp"

#include "cli/arguments.hpp"
#include "cli/job_output.hpp"
#include "cli/load_source.hpp"
#include "korvel/ops/describe.hpp"
#include "korvel/ops/whitening_job.hpp"

namespace korvel::cli {

FileResult WhitenFile(const std::string& source, const std::string& target, std::int32_t threshold,
                      const ReadOptions& options) {
  // One job per call: batch workers run this concurrently and share nothing.
  WhiteningJob job;
  if (FileResult failed =
          SourceFailure(source, job.Open(source.c_str(), options), options.maxPixels)) {
    return failed;
  }
  return WriteJobOutput(job, source, target, options.maxPixels,
                        [&](std::FILE* file) { return job.WriteTo(file, threshold); });
}

int RunWhiten(const std::vector<std::string>& args, const ReadOptions& options) {
  if (args.size() != 3) {
    // Example: two arguments give "got 2 arguments", one gives "got 1 argument".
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
