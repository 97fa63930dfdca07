// Run: ctest --preset release -R ByteSource
// A file and the same bytes in memory answer every read, guarded read and skip alike, end-of-file
// indicator included.
#include "bmp/stream/byte_source.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace korvel::bmp_detail {
namespace {

enum class Op { kRead, kGuarded, kSkip };
struct Step {
  Op op;
  std::int64_t a;  // bytes (kRead), item size (kGuarded), count (kSkip)
  std::int64_t b;  // item count (kGuarded)
};

// What a source answered for each step, and what reached the buffer.
std::vector<std::string> RunScript(ByteSource& source, const std::vector<Step>& steps) {
  std::vector<std::string> trace;
  for (const Step& s : steps) {
    std::string buffer(64, '.');
    std::string answer;
    switch (s.op) {
      case Op::kRead:
        answer = std::to_string(source.Read(buffer.data(), std::size_t(s.a)));
        break;
      case Op::kGuarded:
        answer = source.GuardedRead(buffer.data(), std::size_t(s.a), std::size_t(s.b)) ? "t" : "f";
        break;
      case Op::kSkip:
        source.Skip(s.a);
        break;
    }
    trace.push_back(answer + " eof " + (source.AtEnd() ? "1 " : "0 ") + buffer);
  }
  return trace;
}

TEST(ByteSource, MemoryAnswersAsTheFileDoes) {
  const std::vector<std::vector<Step>> scripts = {
      // Reaching the end exactly does not set the indicator; the next read does.
      {{Op::kGuarded, 2, 5}, {Op::kGuarded, 1, 1}, {Op::kGuarded, 1, 1}},
      // An item cut short stores nothing of itself; whole items before it arrive.
      {{Op::kGuarded, 4, 3}, {Op::kRead, 4, 0}},
      {{Op::kRead, 6, 0}, {Op::kRead, 6, 0}, {Op::kRead, 6, 0}},
      // A skip past the end sets nothing; the next read does, and then skips do nothing.
      {{Op::kSkip, 100, 0}, {Op::kGuarded, 1, 1}, {Op::kSkip, -5, 0}, {Op::kRead, 1, 0}},
      {{Op::kSkip, 3, 0},
       {Op::kGuarded, 2, 2},
       {Op::kSkip, 0, 0},
       {Op::kSkip, -1, 0},
       {Op::kGuarded, 1, 3}},
      {{Op::kGuarded, 0, 3}, {Op::kGuarded, 3, 0}, {Op::kGuarded, 10, 1}, {Op::kGuarded, 0, 1}},
      {{Op::kSkip, 9, 0}, {Op::kRead, 1, 0}, {Op::kRead, 1, 0}, {Op::kGuarded, 1, 1}},
  };
  const std::string bytes = "0123456789";
  test::TempDir dir;
  const std::string path = dir.File("bytes.bin");
  test::WriteFileBytes(path, bytes);
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    SCOPED_TRACE("script " + std::to_string(i));
    ByteSource file;
    ASSERT_TRUE(file.OpenFile(path.c_str()));
    ByteSource memory;
    memory.AttachMemory(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(RunScript(memory, scripts[i]), RunScript(file, scripts[i]));
  }
}

TEST(ByteSource, EmptyMemoryAndMissingFiles) {
  ByteSource empty;
  empty.AttachMemory(nullptr, 5);  // no data: nothing to read, whatever the size says
  char c = 'x';
  EXPECT_FALSE(empty.GuardedRead(&c, 1, 1));
  EXPECT_TRUE(empty.AtEnd());
  EXPECT_EQ(c, 'x');

  test::TempDir dir;
  ByteSource missing;
  EXPECT_FALSE(missing.OpenFile(dir.File("missing.bmp").c_str()));
  EXPECT_FALSE(missing.OpenFile(nullptr));
  ByteSource directory;
  EXPECT_FALSE(directory.OpenFile(dir.path().c_str()));
}

}  // namespace
}  // namespace korvel::bmp_detail
