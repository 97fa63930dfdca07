/*
 * Turns a job's load and save statuses into its write-failure phrase, where a source failure wins
 * over a target one.
 */
#include "cli/job_output.hpp"

#include <cstring>

#include "korvel/ops/describe.hpp"

namespace korvel::cli {

WriteFailure JobWriteFailure(LoadStatus source, SaveStatus target, int error) {
  if (source != LoadStatus::kLoaded) return std::string(Describe(source));
  if (target == SaveStatus::kSaved) return std::nullopt;
  return error != 0 ? std::strerror(error) : Describe(target);
}

}  // namespace korvel::cli
