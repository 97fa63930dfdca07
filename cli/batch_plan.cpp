#include "cli/batch_plan.hpp"

namespace korvel::cli {
namespace {

FileError AlreadyWritten(const std::string& source, const std::string& target,
                         const std::string& from) {
  return FileError{source,
                   "skipped: " + Quoted(target) + " is already written from " + Quoted(from)};
}

}  // namespace

std::optional<Task> Planner::Add(const std::string& source) {
  Task task{source, "", std::nullopt};
  const std::string base = BaseNameOf(source);
  if (base.empty() || base == "." || base == "..") {
    task.refused = FileError{source, "has no file name to write under " + Quoted(outDir_)};
    return task;
  }
  task.target = JoinPath(outDir_, base);
  const std::optional<FileIdentity> sourceId = IdentityOf(source);
  if (sourceId) sources_.emplace(*sourceId, source);
  if (const auto claimed = started_.find(task.target); claimed != started_.end()) {
    task.refused = AlreadyWritten(source, task.target, claimed->second);
    return task;
  }
  if (const std::optional<FileIdentity> targetId = IdentityOf(task.target)) {
    waiting_.push_back({std::move(task), sourceId, *targetId});
    return std::nullopt;
  }
  started_.emplace(task.target, source);
  return task;
}

std::vector<Task> Planner::Finish() {
  std::map<FileIdentity, std::size_t> claimed;  // existing target -> the waiting task writing it
  for (std::size_t i = 0; i < waiting_.size(); ++i) {
    if (waiting_[i].sourceId == waiting_[i].targetId) claimed.emplace(waiting_[i].targetId, i);
  }
  std::vector<Task> tasks;
  for (std::size_t i = 0; i < waiting_.size(); ++i) {
    Waiting& w = waiting_[i];
    const auto source = sources_.find(w.targetId);
    if (!(w.sourceId == w.targetId) && source != sources_.end()) {
      w.task.refused =
          FileError{w.task.source, "skipped: its result would replace " + Quoted(source->second) +
                                       ", a source of this run"};
    } else if (const auto [first, isNew] = claimed.emplace(w.targetId, i);
               !isNew && first->second != i) {
      w.task.refused =
          AlreadyWritten(w.task.source, w.task.target, waiting_[first->second].task.source);
    }
    tasks.push_back(w.task);
  }
  waiting_.clear();
  return tasks;
}

std::vector<Task> Planner::Abandon() {
  std::vector<Task> tasks;
  for (Waiting& w : waiting_) {
    w.task.refused = FileError{w.task.source, "skipped: the list could not be read to its end"};
    tasks.push_back(std::move(w.task));
  }
  waiting_.clear();
  return tasks;
}

}  // namespace korvel::cli
