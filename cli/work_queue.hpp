// Batch mode's work: tasks handed from the reader of the lists to worker threads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/report.hpp"

namespace korvel::cli {

struct Task {
  std::string source;
  std::string target;
  FileResult refused;  // known to fail before any work
};

// A queue of at most `bound` tasks: the reader waits for room, so a long list never piles up
// in memory ahead of the work.
class TaskQueue {
 public:
  explicit TaskQueue(std::size_t bound) : bound_(bound < 1 ? 1 : bound) {}
  void Push(Task task);
  // No more tasks: Pop answers nothing once the queue is empty.
  void Close();
  std::optional<Task> Pop();

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable room_;
  std::deque<Task> tasks_;
  const std::size_t bound_;
  bool closed_ = false;
};

// Up to `wanted` threads that run `work` (a loop over a queue's tasks), fewer when the system
// refuses more (a process limit, memory); joined however the owner ends, since a joinable
// thread left behind would end the process.
class Workers {
 public:
  Workers(std::size_t wanted, const std::function<void()>& work);
  ~Workers() { Join(); }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  std::size_t Started() const { return threads_.size(); }
  void Join();

 private:
  std::vector<std::thread> threads_;
};

}  // namespace korvel::cli
