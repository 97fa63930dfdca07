/*
 * Hands tasks from one pusher to worker threads through a bounded queue, and owns those threads.
 * Push blocks while the queue is full. Pop blocks until a task arrives or Close is called, and
 * keeps handing out queued tasks after Close until none are left.
 */
#include "cli/work_queue.hpp"

#include <exception>

namespace korvel::cli {

void TaskQueue::Push(Task task) {
  std::unique_lock<std::mutex> lock(mutex_);
  room_.wait(lock, [&] { return tasks_.size() < bound_; });
  tasks_.push_back(std::move(task));
  ready_.notify_one();
}

void TaskQueue::Close() {
  const std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  ready_.notify_all();
}

std::optional<Task> TaskQueue::Pop() {
  std::unique_lock<std::mutex> lock(mutex_);
  ready_.wait(lock, [&] { return closed_ || !tasks_.empty(); });
  if (tasks_.empty()) return std::nullopt;
  Task task = std::move(tasks_.front());
  tasks_.pop_front();
  room_.notify_one();
  return task;
}

Workers::Workers(std::size_t wanted, const std::function<void()>& work) {
  try {
    while (threads_.size() < wanted) threads_.emplace_back(work);
  } catch (const std::exception&) {
    // Go on with those that started; with none, the owner does the work itself.
  }
}

void Workers::Join() {
  for (std::thread& worker : threads_) worker.join();
  // Clearing lets the destructor's Join, after an explicit one, find no thread to join twice.
  threads_.clear();
}

}  // namespace korvel::cli
