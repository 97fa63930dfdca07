// Which source of a batch may write which target.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/system.hpp"
#include "cli/work_queue.hpp"

namespace korvel::cli {

// Decides which source may write which target, so that no run writes onto a file that is one of
// its sources (unless it is that source's own result) or writes one target twice. Files are
// compared by identity, not by name. A task whose target does not exist yet cannot replace a
// source and starts at once; one whose target exists waits until every source is known.
class Planner {
 public:
  explicit Planner(std::string outDir) : outDir_(std::move(outDir)) {}

  // The task to start now, or nothing when it waits for Finish.
  std::optional<Task> Add(const std::string& source);

  // The waiting tasks, decided now that every source is known. A source written in place claims
  // its target before any other source that would write there.
  std::vector<Task> Finish();

  // The waiting tasks when the list broke off: whether they would replace a source cannot be
  // known, so none is written.
  std::vector<Task> Abandon();

 private:
  struct Waiting {
    Task task;
    std::optional<FileIdentity> sourceId;
    FileIdentity targetId;
  };

  const std::string outDir_;
  std::map<FileIdentity, std::string> sources_;  // identity -> first source name
  std::map<std::string, std::string> started_;   // new target -> its source
  std::vector<Waiting> waiting_;
};

}  // namespace korvel::cli
