// The queue between the reader of the lists and the workers, and the workers themselves.
// Run: ctest --preset release -R 'WorkQueue'
#include "cli/work_queue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace korvel::test {
namespace {

TEST(WorkQueue, AFullQueueHoldsTheReaderUntilAWorkerTakesATask) {
  cli::TaskQueue queue(2);
  queue.Push({"a", "", std::nullopt});
  queue.Push({"b", "", std::nullopt});
  std::atomic<bool> pushed{false};
  std::thread reader([&] {
    queue.Push({"c", "", std::nullopt});
    pushed = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(pushed) << "have a third task queued past the bound of 2";
  EXPECT_EQ(queue.Pop()->source, "a");
  reader.join();
  EXPECT_TRUE(pushed);
  queue.Close();
  EXPECT_EQ(queue.Pop()->source, "b");
  EXPECT_EQ(queue.Pop()->source, "c");
  EXPECT_FALSE(queue.Pop().has_value()) << "have a task after the queue closed empty";
}

TEST(WorkQueue, WorkersDoEveryTaskOnce) {
  cli::TaskQueue queue(3);
  std::atomic<int> done{0};
  cli::Workers workers(4, [&] {
    while (queue.Pop()) ++done;
  });
  ASSERT_GT(workers.Started(), 0u);
  for (int i = 0; i < 100; ++i) queue.Push({std::to_string(i), "", std::nullopt});
  queue.Close();
  workers.Join();
  EXPECT_EQ(done, 100);
}

}  // namespace
}  // namespace korvel::test
