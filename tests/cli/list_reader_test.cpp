// The names of a --list file, read without starting the program.
// Run: ctest --preset release -R 'ListReader'
#include "cli/list_reader.hpp"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <chrono>
#include <future>

#include "support/temp_dir.hpp"

namespace korvel::test {
namespace {

// Every name of a list, and the fault that ended it ("" at a clean end).
std::pair<std::vector<std::string>, std::string> ReadAll(const cli::ListSource& source) {
  cli::ListReader reader(source);
  if (cli::FileResult failed = reader.Open()) return {{}, failed->reason};
  std::vector<std::string> names;
  std::string name;
  cli::FileResult fault;
  while (reader.Next(name, fault)) names.push_back(name);
  return {names, fault ? fault->reason : ""};
}

TEST(ListReader, NamesAndFaultsOfEachKindOfList) {
  const TempDir dir;
  const std::string atLimit(4095, 'n');
  const struct {
    const char* what;
    std::string bytes;
    bool nulSeparated;
    std::vector<std::string> names;
    std::string fault;
  } cases[] = {
      {"lines, blank and CRLF ones", "a\n\nb\r\nc", false, {"a", "b", "c"}, ""},
      {"the longest name, with a CR", atLimit + "\r\nz\n", false, {atLimit, "z"}, ""},
      {"one byte too many",
       atLimit + "nn\n",
       false,
       {},
       "line 1 is longer than a path can be (4095 bytes)"},
      {"a NUL in a line list",
       std::string("a\nb\0c\n", 6),
       false,
       {"a"},
       "line 2 holds a NUL byte (for NUL-separated names, as find -print0 writes them, use "
       "--list0)"},
      {"NUL-separated, newlines inside names", std::string("a\nb\0c", 5), true, {"a\nb", "c"}, ""},
      {"an empty NUL-separated name", std::string("a\0\0b", 4), true, {"a"}, "name 2 is empty"},
      {"an empty list", "", false, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File("list");
    WriteFileBytes(path, c.bytes);
    const auto [names, fault] = ReadAll({path, c.nulSeparated});
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(fault, c.fault);
  }
}

TEST(ListReader, AMissingListSaysWhy) {
  const TempDir dir;
  EXPECT_EQ(ReadAll({dir.File("nosuch"), false}).second,
            "cannot open the list file (No such file or directory)");
}

#ifndef _WIN32
TEST(ListReader, ANameLongerThanAPathStopsTheReadingAtTheLimit) {
  // The writer never ends the line: a reader that waits for its end waits for ever.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string endless(5000, 'x');
  ASSERT_EQ(write(ends[1], endless.data(), endless.size()), ssize_t(endless.size()));
  auto reading = std::async(std::launch::async, [&] {
    return ReadAll({"/dev/fd/" + std::to_string(ends[0]), false});
  });
  const bool stopped = reading.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  close(ends[1]);  // lets a reader that waited end, so that the test ends either way
  EXPECT_TRUE(stopped) << "have the reader wait for the end of the line";
  EXPECT_EQ(reading.get().second, "line 1 is longer than a path can be (4095 bytes)");
  close(ends[0]);
}
#endif

}  // namespace
}  // namespace korvel::test
