#include "cli/batch.hpp"

#include <exception>
#include <memory>
#include <optional>
#include <thread>

#include "cli/atomic_file.hpp"
#include "cli/batch_plan.hpp"
#include "cli/batch_progress.hpp"
#include "cli/list_reader.hpp"
#include "cli/report.hpp"
#include "cli/shard.hpp"
#include "cli/system.hpp"
#include "cli/whiten_job.hpp"
#include "cli/work_queue.hpp"

namespace korvel::cli {

static_assert(kMaxJobs < kMaxTemporaries, "every worker and the main thread may hold one");

namespace {

// Workers stream rows, so each holds a few rows of its picture; tasks waiting in the queue
// hold only two names each.
constexpr std::size_t kQueuedTasksPerWorker = 4;

std::size_t ThreadsFor(const BatchOptions& options) {
  std::size_t threads = options.jobs > 0 ? std::size_t(options.jobs)
                                         : std::size_t{std::thread::hardware_concurrency()};
  if (threads == 0) threads = 1;
  // Without a list the number of files is known: more threads than files would only wait.
  if (options.lists.empty() && threads > options.sources.size()) threads = options.sources.size();
  return threads;
}

}  // namespace

int RunBatch(const std::vector<std::string>& args, const ReadOptions& readOptions) {
  std::string problem;
  const std::optional<BatchOptions> options = ParseBatchOptions(args, problem);
  if (!options) {
    PrintUsageError(problem);
    return kExitUsage;
  }
  // Every list opens before any work, so that a mistyped name stops the run untouched.
  std::vector<std::unique_ptr<ListReader>> lists;
  for (const ListSource& list : options->lists) {
    lists.push_back(std::make_unique<ListReader>(list));
    if (FileResult failed = lists.back()->Open()) {
      PrintError(*failed);
      return kExitFailed;
    }
  }

  Progress progress(IsTerminal(stderr));
  const auto run = [&](const Task& task) {
    FileResult failed = task.refused;
    if (!failed) {
      try {
        failed = WhitenFile(task.source, task.target, options->threshold, readOptions);
      } catch (const std::exception& e) {
        // One file's failure must not end the batch or the process.
        failed = FileError{task.source, e.what()};
      }
    }
    failed ? progress.Fail(*failed) : progress.Succeed();
  };
  const std::size_t threads = ThreadsFor(*options);
  TaskQueue queue(kQueuedTasksPerWorker * threads);
  Workers workers(threads, [&] {
    while (std::optional<Task> task = queue.Pop()) run(*task);
  });
  // However this function ends, the workers find the queue closed and end.
  struct CloseOnExit {
    TaskQueue& queue;
    ~CloseOnExit() { queue.Close(); }
  } closeOnExit{queue};
  // Without a worker (the system allowed none), this thread does each task as it comes.
  const auto hand = [&](Task task) {
    progress.Add();
    if (workers.Started() == 0) {
      run(task);
    } else {
      queue.Push(std::move(task));
    }
  };

  std::optional<Planner> planner;  // once the output folder exists, and its names can be compared
  FileResult fault;                // stops the reading: the output directory or a list failed
  const auto add = [&](const std::string& source) {
    // Another task of the array does the files of other slices.
    if (!InShard(options->shard, BaseNameOf(source))) return;
    if (!planner) {
      fault = CreateDirectories(options->outDir);
      if (fault) return;
      planner.emplace(options->outDir, FolderSameness::Of(options->outDir));
    }
    try {
      if (std::optional<Task> task = planner->Add(source)) hand(std::move(*task));
    } catch (const std::exception& e) {
      // The plan cannot hold more names (no memory, no room for its temporary file): what is
      // not planned is not written.
      fault = FileError{source, std::string("cannot plan this source: ") + e.what()};
    }
  };
  for (const std::string& source : options->sources) {
    if (!fault) add(source);
  }
  std::string name;
  for (const auto& list : lists) {
    while (!fault && list->Next(name, fault) && !fault) add(name);
  }
  if (fault) progress.Note(*fault);
  try {
    if (planner && fault) planner->Abandon(hand);
    if (planner && !fault) planner->Finish(hand);
  } catch (const std::exception& e) {
    fault = FileError{options->outDir, std::string("cannot finish the plan: ") + e.what()};
    progress.Note(*fault);
  }
  queue.Close();
  workers.Join();
  progress.Finish();
  return fault || progress.Failed() > 0 ? kExitFailed : kExitOk;
}

}  // namespace korvel::cli
