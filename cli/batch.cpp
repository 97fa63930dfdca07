#include "cli/batch.hpp"

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "cli/arguments.hpp"
#include "cli/atomic_file.hpp"
#include "cli/report.hpp"
#include "cli/system.hpp"
#include "cli/whiten_job.hpp"

namespace korvel::cli {
namespace {

// More threads than this only add memory: each holds a whole picture.
constexpr std::int32_t kMaxJobs = 1024;
static_assert(kMaxJobs < kMaxTemporaries, "every worker and the main thread may hold one");

struct ListSource {
  std::string path;  // "-": standard input
  bool nulSeparated = false;
};

struct BatchOptions {
  std::string outDir;
  std::vector<ListSource> lists;
  std::int32_t jobs = 0;  // 0: one per hardware thread
  std::vector<std::string> positional;
};

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Negative thresholds look like options; anything that parses as a number is positional.
bool LooksLikeNumber(const std::string& word) {
  std::string ignored;
  return ParseInt32(word, "", ignored).has_value();
}

std::optional<BatchOptions> ParseBatch(const std::vector<std::string>& args) {
  BatchOptions options;
  bool optionsEnded = false;
  bool hasOutDir = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (optionsEnded || word.empty() || word[0] != '-' || word == "-" || LooksLikeNumber(word)) {
      options.positional.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    // The option's value: "--name=value", "-jN" or the next word.
    std::string name = word;
    std::optional<std::string> value;
    if (const auto equals = word.find('='); StartsWith(word, "--") && equals != std::string::npos) {
      name = word.substr(0, equals);
      value = word.substr(equals + 1);
    } else if (StartsWith(word, "-j") && word.size() > 2) {
      name = "-j";
      value = word.substr(2);
    }
    if (name != "--out-dir" && name != "--list" && name != "--list0" && name != "-j" &&
        name != "--jobs") {
      PrintUsageError("unknown option " + QuotedWord(word));
      return std::nullopt;
    }
    if (!value) {
      if (i + 1 == args.size()) {
        PrintUsageError("option " + name + " needs a value");
        return std::nullopt;
      }
      value = args[++i];
    }
    if (name == "--out-dir") {
      options.outDir = *value;
      hasOutDir = true;
    } else if (name == "--list" || name == "--list0") {
      options.lists.push_back({*value, name == "--list0"});
    } else {
      std::string problem;
      const auto jobs = ParseInt32(*value, "job count", problem);
      if (!jobs || *jobs < 1 || *jobs > kMaxJobs) {
        PrintUsageError(!jobs ? problem
                              : "job count " + QuotedWord(*value) + " must be from 1 to " +
                                    std::to_string(kMaxJobs));
        return std::nullopt;
      }
      options.jobs = *jobs;
    }
  }
  if (!hasOutDir || options.outDir.empty()) {
    PrintUsageError("batch mode needs --out-dir DIR");
    return std::nullopt;
  }
  if (options.positional.empty()) {
    PrintUsageError("batch mode needs a THRESHOLD");
    return std::nullopt;
  }
  return options;
}

// Reads a list one name at a time, so that memory stays that of one name however long the
// list, and the names reach the workers while the list is still being written.
class ListReader {
 public:
  explicit ListReader(const ListSource& source) : source_(source) {}
  ListReader(const ListReader&) = delete;
  ListReader& operator=(const ListReader&) = delete;
  ~ListReader() {
    if (file_ != nullptr && file_ != stdin) std::fclose(file_);
  }

  FileResult Open() {
    file_ = source_.path == "-" ? stdin : std::fopen(source_.path.c_str(), "rb");
    if (file_ == nullptr) return FileError{source_.path, "cannot open the list file"};
    return std::nullopt;
  }

  // Answers false at the end of the list, and also on a fault, which `fault` then describes.
  // Lines: blank ones are skipped and a CR before the newline is dropped. NUL-separated: every
  // name counts, since an empty one means the list is not what it claims to be.
  bool Next(std::string& name, FileResult& fault) {
    const char separator = source_.nulSeparated ? '\0' : '\n';
    const char* const entry = source_.nulSeparated ? "name " : "line ";
    name.clear();
    bool cut = false;  // bytes past the longest name were dropped
    for (;;) {
      const int c = std::getc(file_);
      if (c == EOF) {
        if (std::ferror(file_)) {
          fault = FileError{source_.path, std::string("cannot read the list file (") +
                                              std::strerror(errno) + ")"};
          return false;
        }
        if (name.empty()) return false;  // a last name needs no separator
      }
      if (c == EOF || c == separator) {
        ++entries_;
        if (!source_.nulSeparated && !name.empty() && name.back() == '\r') name.pop_back();
        if (cut || name.size() > kMaxPathBytes) {
          fault = FileError{source_.path, entry + std::to_string(entries_) +
                                              " is longer than a path can be (" +
                                              std::to_string(kMaxPathBytes) + " bytes)"};
          return false;
        }
        if (!name.empty()) return true;
        cut = false;
        if (source_.nulSeparated) {
          fault = FileError{source_.path, entry + std::to_string(entries_) + " is empty"};
          return false;
        }
        continue;
      }
      if (c == '\0') {
        fault = FileError{source_.path, "line " + std::to_string(entries_ + 1) +
                                            " holds a NUL byte (for NUL-separated names, as "
                                            "find -print0 writes them, use --list0)"};
        return false;
      }
      // One byte past the limit is room for a CR; the length is judged at the separator.
      if (name.size() <= kMaxPathBytes) {
        name += static_cast<char>(c);
      } else {
        cut = true;
      }
    }
  }

 private:
  ListSource source_;
  std::FILE* file_ = nullptr;
  std::size_t entries_ = 0;
};

// Serialises stderr between workers and keeps a one-line progress counter on a terminal.
class Progress {
 public:
  explicit Progress(bool show) : show_(show) {}

  void Add() {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++total_;
  }
  // A problem that is not one file's.
  void Note(const FileError& error) {
    const std::lock_guard<std::mutex> lock(mutex_);
    Clear();
    PrintError(error);
    Draw();
  }
  void Fail(const FileError& error) {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++failed_;
    Clear();
    PrintError(error);
    ++done_;
    Draw();
  }
  void Succeed() {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++done_;
    Draw();
  }
  void Finish() {
    const std::lock_guard<std::mutex> lock(mutex_);
    Clear();
    if (failed_ > 0) {
      std::fprintf(stderr, "pallisk: %zu of %zu files failed\n", failed_, total_);
    }
  }
  std::size_t Total() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return total_;
  }
  std::size_t Failed() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return failed_;
  }

 private:
  void Clear() {
    if (show_) std::fputs("\r\033[K", stderr);
  }
  void Draw() {
    if (!show_) return;
    std::fprintf(stderr, "\rpallisk: %zu/%zu files", done_, total_);
    if (failed_ > 0) std::fprintf(stderr, ", %zu failed", failed_);
    std::fflush(stderr);
  }

  std::mutex mutex_;
  const bool show_;
  std::size_t total_ = 0;
  std::size_t done_ = 0;
  std::size_t failed_ = 0;
};

struct Task {
  std::string source;
  std::string target;
  FileResult refused;  // known to fail before any work
};

// Decides which source may write which target, so that no run writes onto a file that is one of
// its sources (unless it is that source's own result) or writes one target twice. Files are
// compared by identity, not by name. A task whose target does not exist yet cannot replace a
// source and starts at once; one whose target exists waits until every source is known.
class Planner {
 public:
  explicit Planner(std::string outDir) : outDir_(std::move(outDir)) {}

  // The task to start now, or nothing when it waits for Finish.
  std::optional<Task> Add(const std::string& source) {
    Task task{source, "", std::nullopt};
    const std::string base = BaseNameOf(source);
    if (base.empty() || base == "." || base == "..") {
      task.refused = FileError{source, "has no file name to write under " + Quoted(outDir_)};
      return task;
    }
    task.target = outDir_ + "/" + base;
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

  // The waiting tasks, decided now that every source is known. A source written in place claims
  // its target before any other source that would write there.
  std::vector<Task> Finish() {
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

  // The waiting tasks when the list broke off: whether they would replace a source cannot be
  // known, so none is written.
  std::vector<Task> Abandon() {
    std::vector<Task> tasks;
    for (Waiting& w : waiting_) {
      w.task.refused = FileError{w.task.source, "skipped: the list could not be read to its end"};
      tasks.push_back(std::move(w.task));
    }
    waiting_.clear();
    return tasks;
  }

 private:
  struct Waiting {
    Task task;
    std::optional<FileIdentity> sourceId;
    FileIdentity targetId;
  };

  static FileError AlreadyWritten(const std::string& source, const std::string& target,
                                  const std::string& from) {
    return FileError{source,
                     "skipped: " + Quoted(target) + " is already written from " + Quoted(from)};
  }

  const std::string outDir_;
  std::map<FileIdentity, std::string> sources_;  // identity -> first source name
  std::map<std::string, std::string> started_;   // new target -> its source
  std::vector<Waiting> waiting_;
};

// Tasks handed from the reader of the lists to the workers. With a bound the reader waits for
// room, so a long list never piles up in memory ahead of the work.
class TaskQueue {
 public:
  void SetBound(std::size_t bound) { bound_ = bound; }
  void Push(Task task) {
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [&] { return bound_ == 0 || tasks_.size() < bound_; });
    tasks_.push_back(std::move(task));
    ready_.notify_one();
  }
  void Close() {
    const std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    ready_.notify_all();
  }
  std::optional<Task> Pop() {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [&] { return closed_ || !tasks_.empty(); });
    if (tasks_.empty()) return std::nullopt;
    Task task = std::move(tasks_.front());
    tasks_.pop_front();
    room_.notify_one();
    return task;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable room_;
  std::deque<Task> tasks_;
  std::size_t bound_ = 0;  // 0: none
  bool closed_ = false;
};

}  // namespace

bool IsBatchCommand(const std::vector<std::string>& args) {
  for (const std::string& word : args) {
    if (word == "--") return false;
    if (StartsWith(word, "--out-dir") || StartsWith(word, "--list") || StartsWith(word, "--jobs") ||
        (StartsWith(word, "-j") && !LooksLikeNumber(word))) {
      return true;
    }
  }
  return false;
}

int RunBatch(const std::vector<std::string>& args, const ReadOptions& readOptions) {
  const std::optional<BatchOptions> options = ParseBatch(args);
  if (!options) return kExitUsage;

  std::string problem;
  const auto threshold = ParseInt32(options->positional[0], "threshold", problem);
  if (!threshold) {
    PrintUsageError(problem);
    return kExitUsage;
  }
  const std::vector<std::string> named(options->positional.begin() + 1, options->positional.end());
  if (named.empty() && options->lists.empty()) {
    PrintUsageError("batch mode needs at least one SOURCE (or a --list FILE)");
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
  TaskQueue queue;
  const auto work = [&] {
    while (std::optional<Task> task = queue.Pop()) {
      FileResult failed = task->refused;
      if (!failed) {
        try {
          failed = WhitenFile(task->source, task->target, *threshold, readOptions);
        } catch (const std::exception& e) {
          // One file's failure must not end the batch or the process.
          failed = FileError{task->source, e.what()};
        }
      }
      failed ? progress.Fail(*failed) : progress.Succeed();
    }
  };
  std::size_t threads = options->jobs > 0 ? std::size_t(options->jobs)
                                          : std::size_t{std::thread::hardware_concurrency()};
  if (threads == 0) threads = 1;
  // Without a list the number of files is known: more threads than files would only wait.
  if (options->lists.empty() && threads > named.size()) threads = named.size();
  // Joined however this function ends: a joinable thread left behind would end the process.
  struct Workers {
    TaskQueue& queue;
    std::vector<std::thread> threads;
    ~Workers() {
      queue.Close();
      for (std::thread& worker : threads) worker.join();
    }
  } workers{queue, {}};
  // The system may refuse threads (a process limit, memory): go on with those that started.
  try {
    while (workers.threads.size() < threads) workers.threads.emplace_back(work);
  } catch (const std::exception&) {
  }
  // Without a worker, this thread does the work once the lists are read.
  if (!workers.threads.empty()) queue.SetBound(4 * workers.threads.size());

  Planner planner(options->outDir);
  bool outDirReady = false;
  FileResult fault;  // stops the reading: the output directory or a list failed
  const auto add = [&](const std::string& source) {
    if (!outDirReady) {
      fault = CreateDirectories(options->outDir);
      if (fault) return;
      outDirReady = true;
    }
    if (std::optional<Task> task = planner.Add(source)) {
      progress.Add();
      queue.Push(std::move(*task));
    }
  };
  for (const std::string& source : named) {
    if (!fault) add(source);
  }
  std::string name;
  for (const auto& list : lists) {
    while (!fault && list->Next(name, fault) && !fault) add(name);
  }
  if (fault) progress.Note(*fault);
  for (Task& task : fault ? planner.Abandon() : planner.Finish()) {
    progress.Add();
    queue.Push(std::move(task));
  }
  queue.Close();
  if (workers.threads.empty()) work();
  for (std::thread& worker : workers.threads) worker.join();
  workers.threads.clear();
  progress.Finish();
  if (!fault && progress.Total() == 0) {
    PrintUsageError("batch mode needs at least one SOURCE (or a --list FILE)");
    return kExitUsage;
  }
  return fault || progress.Failed() > 0 ? kExitFailed : kExitOk;
}

}  // namespace korvel::cli
