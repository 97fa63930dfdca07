/*
 * Implements Planner. Each source is recorded in a spill file and indexed by hash: by the source's
 * file identity (sources_), by the folder's key for a new target's base name (started_), and,
 * inside Finish, by the identity of an existing target. Add starts a task at once when its target
 * does not exist yet and no earlier task took the key; a task whose target exists is parked in
 * waiting_. Finish or Abandon must run after the last Add, and each hands over every parked task,
 * refused or not.
 */
#include "cli/batch_plan.hpp"

namespace korvel::cli {
namespace {

FileError AlreadyWritten(const std::string& source, const std::string& target,
                         const std::string& from) {
  return FileError{source,
                   "skipped: " + Quoted(target) + " is already written from " + Quoted(from)};
}

}  // namespace

std::optional<std::string> Planner::StartedFor(const std::string& key) const {
  // The indexes hold only hashes, so each candidate offset is checked against the key recomputed
  // from its record's name; a hash collision therefore never matches.
  const std::optional<std::uint64_t> found =
      started_.Find(HashOfText(key), [&](std::uint64_t offset) {
        return sameness_.Key(BaseNameOf(spill_.At(offset).name)) == key;
      });
  if (!found) return std::nullopt;
  return spill_.At(*found).name;
}

Task Planner::TaskOf(const SpilledName& record) const {
  return Task{record.name, JoinPath(outDir_, BaseNameOf(record.name)), std::nullopt};
}

std::optional<Task> Planner::Add(const std::string& source) {
  Task task{source, "", std::nullopt};
  const std::string base = BaseNameOf(source);
  // A source such as "dir/" or ".." gives no name to write under the output folder.
  if (base.empty() || base == "." || base == "..") {
    task.refused = FileError{source, "has no file name to write under " + Quoted(outDir_)};
    return task;
  }
  task.target = JoinPath(outDir_, base);
  // targetId starts empty and is filled only once the target is known to exist.
  SpilledName record{HashOfText(sameness_.Key(base)), IdentityOf(source), std::nullopt, source};
  // Every source counts, even one whose own target is refused: no other may replace it.
  const auto firstOfItsFile = [&] {
    // A source without an identity is never indexed, and a second name for a file already indexed
    // is not indexed again, so the first name is the one kept.
    return record.sourceId &&
           !sources_.Find(HashOfIdentity(record.sourceId), [&](std::uint64_t at) {
             return spill_.At(at, false).sourceId == record.sourceId;
           });
  };
  std::optional<std::uint64_t> offset;
  const auto spill = [&] {
    // Appends the record at most once while offset is set, so the source index and started_ can
    // share one copy.
    if (!offset) offset = spill_.Append(record);
    return *offset;
  };
  if (firstOfItsFile()) sources_.Insert(HashOfIdentity(record.sourceId), spill());
  // A later source whose base name gives the same key as an earlier new target is refused: for
  // example "x/A.bmp" after "y/a.bmp" in a folder that ignores case.
  if (const std::optional<std::string> from = StartedFor(sameness_.Key(base))) {
    task.refused = AlreadyWritten(source, task.target, *from);
    return task;
  }
  if (IsDanglingLink(task.target)) {
    task.refused = FileError{task.target, "is a dangling symbolic link: nothing written"};
    return task;
  }
  record.targetId = IdentityOf(task.target);
  // An existing target may turn out to be one of the sources, perhaps one named later, so the
  // decision waits for Finish.
  if (record.targetId) {
    offset.reset();  // spilled again with the target's identity
    waiting_.push_back(spill());
    return std::nullopt;
  }
  // Only new targets enter started_; existing targets are compared by identity in Finish.
  started_.Insert(record.keyHash, spill());
  return task;
}

void Planner::Finish(const std::function<void(Task)>& hand) {
  const std::optional<FileIdentity> outDirId = IdentityOf(outDir_);
  // Each existing target goes to the first waiting task that writes it, after those that write
  // their own source in place.
  SpillIndex claimed(spill_, IndexedBy::kTargetIdentity);
  const auto claimer = [&](const SpilledName& record) {
    return claimed.Find(HashOfIdentity(record.targetId), [&](std::uint64_t at) {
      return spill_.At(at, false).targetId == record.targetId;
    });
  };
  // First pass: a source that is its own target claims that target before any other writer, even
  // one added earlier.
  for (const std::uint64_t offset : waiting_) {
    const SpilledName record = spill_.At(offset);
    if (record.sourceId == record.targetId && !claimer(record)) {
      claimed.Insert(HashOfIdentity(record.targetId), offset);
    }
  }
  for (const std::uint64_t offset : waiting_) {
    const SpilledName record = spill_.At(offset);
    Task task = TaskOf(record);
    const std::optional<std::uint64_t> source = sources_.Find(
        HashOfIdentity(record.targetId),
        [&](std::uint64_t at) { return spill_.At(at, false).sourceId == record.targetId; });
    // A link in the output folder may lead to a new target of this run, written since.
    const std::optional<std::string> resolved = ResolvedPath(task.target);
    // A link can reach a new target of this run only when it resolves into the output folder
    // itself; that target is looked up by the folder's key for the resolved name.
    const std::optional<std::string> started =
        resolved && outDirId && IdentityOf(DirectoryOf(*resolved)) == outDirId
            ? StartedFor(sameness_.Key(BaseNameOf(*resolved)))
            : std::nullopt;
    const std::optional<std::uint64_t> first = claimer(record);
    // The checks run in this order: replacing another source refuses first, then a link to a
    // started target, then an earlier claim. An unclaimed target is claimed by this task.
    if (!(record.sourceId == record.targetId) && source) {
      task.refused =
          FileError{task.source, "skipped: its result would replace " +
                                     Quoted(spill_.At(*source).name) + ", a source of this run"};
    } else if (started) {
      task.refused = AlreadyWritten(task.source, task.target, *started);
    } else if (first && *first != offset) {
      task.refused = AlreadyWritten(task.source, task.target, spill_.At(*first).name);
    } else if (!first) {
      claimed.Insert(HashOfIdentity(record.targetId), offset);
    }
    // Every waiting task is handed over, refused ones included, so each of them is counted and
    // reported.
    hand(std::move(task));
  }
  waiting_.clear();
}

void Planner::Abandon(const std::function<void(Task)>& hand) {
  for (const std::uint64_t offset : waiting_) {
    Task task = TaskOf(spill_.At(offset));
    task.refused = FileError{task.source, "skipped: the list could not be read to its end"};
    hand(std::move(task));
  }
  waiting_.clear();
}

}  // namespace korvel::cli
