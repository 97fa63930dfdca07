// The pallisk command: the library's job with messages, plus inspect, rescale and batch mode.
// Run: pallisk --help
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "cli/arguments.hpp"
#include "cli/atomic_file.hpp"
#include "cli/batch.hpp"
#include "cli/help.hpp"
#include "cli/inspect.hpp"
#include "cli/report.hpp"
#include "cli/rescale_command.hpp"
#include "cli/system.hpp"
#include "cli/whiten_job.hpp"

namespace {

int Run(std::vector<std::string> args) {
  using namespace korvel::cli;
  std::string problem;
  const std::optional<std::int64_t> maxPixels = TakeMaxPixels(args, problem);
  if (!maxPixels) {
    PrintUsageError(problem);
    return kExitUsage;
  }
  const korvel::ReadOptions options{TakeFormats(args), *maxPixels};
  if (args.empty()) {
    PrintUsageError("missing arguments: pallisk SOURCE TARGET THRESHOLD");
    return kExitUsage;
  }
  const std::string& first = args[0];
  if (first == "--help" || first == "-h") {
    PrintHelp();
    return kExitOk;
  }
  if (first == "--version") {
    PrintVersion();
    return kExitOk;
  }
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  // "--" lets a source start with a dash or be called inspect or rescale.
  if (first == "--") return RunWhiten(rest, options);
  if (first == "inspect") return RunInspect(rest);
  if (first == "rescale") return RunRescale(rest, options);
  if (IsBatchCommand(args)) return RunBatch(args, options);
  return RunWhiten(args, options);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace korvel::cli;
  GuardStandardStreams();
  RemoveTemporariesOnSignals();
  int status = kExitFailed;
  try {
    std::string problem;
    if (const auto args = CommandArguments(argc, argv, problem)) {
      status = Run(*args);
    } else {
      PrintUsageError(problem);
      status = kExitUsage;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pallisk: %s\n", e.what());
  }
  // Lost output (a full disk, a closed pipe) must not pass for success.
  if (const auto lost = CloseStandardOutput()) {
    std::fprintf(stderr, "pallisk: %s\n", lost->c_str());
    if (status == kExitOk) status = kExitFailed;
  }
  return status;
}
