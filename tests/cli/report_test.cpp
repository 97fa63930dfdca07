// Messages name files so that a name cannot steer the terminal: control characters are quoted as
// ls quotes them, and ordinary names stay as they are.
// Run: ctest --preset release -R 'Report'
#include "cli/report.hpp"

#include <gtest/gtest.h>

#include "tests/cli/cli_fixture.hpp"

namespace korvel::test {
namespace {

TEST(Report, ControlCharactersInNamesAreQuoted) {
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"plain/name with spaces & 'quotes'.bmp", "plain/name with spaces & 'quotes'.bmp"},
      {"caf\xC3\xA9.bmp", "caf\xC3\xA9.bmp"},
      {"a\nb", "'a'$'\\n''b'"},
      {"\r", "$'\\r'"},
      {"\x1B[2Jit's.bmp", "$'\\033''[2Jit'\\''s.bmp'"},
      {"tab\tdel\x7F", "'tab'$'\\t''del'$'\\177'"},
      // U+009B, the one-character escape sequence introducer, as UTF-8.
      {"x\xC2\x9B"
       "31m",
       "'x'$'\\302\\233''31m'"},
      // The same introducer as the single byte of an 8-bit terminal, outside any UTF-8 sequence.
      {"x\x9B"
       "31m",
       "'x'$'\\233''31m'"},
      // 0x9B as the second byte of U+011B is part of a letter, and shown as it is.
      {"\xC4\x9B.bmp", "\xC4\x9B.bmp"},
      {"\xE2\x80\x9B.bmp", "\xE2\x80\x9B.bmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(cli::Quoted(c.name), c.shown);
  }
}

TEST(Report, MessagesQuoteTheNamesTheyCarry) {
  const TempDir dir;
  const std::string source = dir.File("a\rb\x1B[2J.bmp");
  const CliRun run = RunCli({source, dir.File("t.bmp"), "3"});
  EXPECT_EQ(run.status, 1);
#ifdef _WIN32
  // Windows refuses control characters in names outright.
  const std::string reason = "Invalid argument";
#else
  const std::string reason = "No such file or directory";
#endif
  EXPECT_EQ(run.err, "pallisk: '" + dir.path() +
                         "/a'$'\\r''b'$'\\033''[2J.bmp': cannot open the file (" + reason + ")\n");
}

}  // namespace
}  // namespace korvel::test
