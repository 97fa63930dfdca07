// Writing what a whitening or rescaling job makes of its source into a target, as the command
// writes every target.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

#include "cli/atomic_file.hpp"
#include "cli/load_source.hpp"
#include "cli/report.hpp"
#include "korvel/bmp/load_status.hpp"
#include "korvel/bmp/save_status.hpp"

namespace korvel::cli {

// The phrase for a job's write that failed as its result says; nothing when it did not.
WriteFailure JobWriteFailure(LoadStatus source, SaveStatus target, int error);

// Runs write(FILE*), which answers the job's result ({source, target, error}), on a temporary
// file that is then renamed over `target` (WriteAtomically). So a target that is the source
// itself is never written while the source's rows are still being read, and a source that fails
// midway leaves the target as it was and is reported as the source's failure. The job is
// closed before the rename: Windows replaces no file that is open.
template <typename Job, typename Write>
FileResult WriteJobOutput(Job& job, const std::string& source, const std::string& target,
                          std::int64_t maxPixels, Write&& write) {
  std::invoke_result_t<Write&, std::FILE*> result{};
  FileResult written = WriteAtomically(target, [&](std::FILE* file) -> WriteFailure {
    result = write(file);
    job.Close();
    return JobWriteFailure(result.source, result.target, result.error);
  });
  if (result.source != LoadStatus::kLoaded) {
    return SourceFailure(source, LoadResult{result.source, result.error}, maxPixels);
  }
  return written;
}

}  // namespace korvel::cli
