// Which source of a batch may write which target.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/folder_sameness.hpp"
#include "cli/plan_index.hpp"
#include "cli/system.hpp"
#include "cli/work_queue.hpp"

namespace korvel::cli {

// Decides which source may write which target, so that no run writes onto a file that is one of
// its sources (unless it is that source's own result) or writes one file twice. Existing files
// are compared by identity, new targets by their name as the output folder compares names
// (`sameness`). A task whose target does not exist yet cannot replace a source and starts at
// once; one whose target exists waits until every source is known. A target that is a link to
// nowhere is refused, as when a single file is written: it would start to lead to another
// target's result once that is written. Memory per name is a few 8-byte slots: the names
// themselves wait in a temporary file (plan_index.hpp).
class Planner {
 public:
  Planner(std::string outDir, FolderSameness sameness)
      : outDir_(std::move(outDir)), sameness_(sameness) {}

  // The task to start now, or nothing when it waits for Finish.
  std::optional<Task> Add(const std::string& source);

  // Hands over the waiting tasks one at a time, decided now that every source is known. A
  // source written in place claims its target before any other source that would write there.
  void Finish(const std::function<void(Task)>& hand);

  // Hands over the waiting tasks when the list broke off: whether they would replace a source
  // cannot be known, so none is written.
  void Abandon(const std::function<void(Task)>& hand);

 private:
  // The source of the new target the folder knows as `key`, if any.
  std::optional<std::string> StartedFor(const std::string& key) const;
  Task TaskOf(const SpilledName& record) const;

  const std::string outDir_;
  const FolderSameness sameness_;
  NameSpill spill_;
  SpillIndex sources_{spill_, IndexedBy::kSourceIdentity};  // the first source of each file
  SpillIndex started_{spill_, IndexedBy::kKey};             // new targets
  std::vector<std::uint64_t> waiting_;                      // tasks whose target exists
};

}  // namespace korvel::cli
