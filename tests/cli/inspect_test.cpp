// pallisk inspect: every header field by name, as stored, for one or more files.
// Run: ctest --preset release -R 'Inspect'
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/cli/cli_fixture.hpp"

namespace korvel::test {
namespace {

// "  name   value" with the value as the first word after the name.
std::string FieldValue(const std::string& out, const std::string& name) {
  // Each line is matched on its start alone; the trailing space in the key keeps "  biSize " from
  // matching the line of biSizeImage.
  for (const std::string& line : Lines(out)) {
    const std::string key = "  " + name + " ";
    if (line.rfind(key, 0) != 0) continue;
    // Skips the padding between name and value. When no space follows the value, find gives npos
    // and substr takes the rest of the line: for "  biWidth   3" the result is "3".
    const auto start = line.find_first_not_of(' ', key.size());
    return line.substr(start, line.find(' ', start) - start);
  }
  // This marker can never equal an expected value, so a missing field fails the comparison and
  // names itself in the message.
  return "<no field " + name + ">";
}

// Fields are set to values a reader might reject or correct, so each printed value must be the
// stored one, not a cleaned one.
TEST(Inspect, PrintsEveryFieldWithItsNameAndStoredValue) {
  BmpBuilder bmp;
  bmp.bfReserved1 = 7;
  bmp.bfReserved2 = 65535;
  bmp.biSize = 124;  // read as if it were 40 bytes long; the declared size is shown
  bmp.biWidth = 3;
  bmp.biHeight = -2;
  bmp.biPlanes = 9;
  bmp.biBitCount = 16;
  bmp.biCompression = 3;
  // Above the signed 32-bit limit of 2147483647, so it prints as 4000000000 only if the field is
  // shown unsigned.
  bmp.biSizeImage = 4000000000u;
  bmp.biXPelsPerMeter = -1;
  bmp.biYPelsPerMeter = 2835;
  bmp.biClrUsed = 12;
  bmp.biClrImportant = 13;
  // Three 16-bit pixels are 6 bytes, padded to 8 per row, and two rows give 16.
  bmp.pixelData = std::string(16, '\0');
  const std::string bytes = bmp.Build();
  const TempDir dir;
  const std::string file = dir.File("odd.bmp");
  WriteFileBytes(file, bytes);

  const CliRun run = RunCli({"inspect", file});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The first output line names the file; the fields follow it.
  EXPECT_EQ(Lines(run.out).at(0), file);
  const struct {
    const char* name;
    std::string value;
  } want[] = {
      {"bfType", "19778"},       {"bfSize", std::to_string(bytes.size())},
      {"bfReserved1", "7"},      {"bfReserved2", "65535"},
      {"bfOffBits", "54"},       {"biSize", "124"},
      {"biWidth", "3"},          {"biHeight", "-2"},
      {"biPlanes", "9"},         {"biBitCount", "16"},
      {"biCompression", "3"},    {"biSizeImage", "4000000000"},
      {"biXPelsPerMeter", "-1"}, {"biYPelsPerMeter", "2835"},
      {"biClrUsed", "12"},       {"biClrImportant", "13"},
  };
  for (const auto& field : want) {
    EXPECT_EQ(FieldValue(run.out, field.name), field.value) << field.name;
  }
  // The raw values are followed by readings: the signature as text, the negative height as
  // top-down rows, and compression 3 as bit masks.
  EXPECT_NE(run.out.find("(\"BM\")"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("(top-down rows)"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("(bit masks)"), std::string::npos) << run.out;
}

TEST(Inspect, ShortFileShowsDefaultsAndSaysSo) {
  const TempDir dir;
  const std::string file = dir.File("short.bmp");
  WriteFileBytes(file, "XY");  // only the signature arrives
  const CliRun run = RunCli({"inspect", file});
  EXPECT_EQ(run.status, 0);
  // The two bytes read little-endian: 88 + 89 × 256 = 22872.
  EXPECT_EQ(FieldValue(run.out, "bfType"), "22872");  // "XY"
  // Fields the file never reached show the reader's defaults, not zeros.
  EXPECT_EQ(FieldValue(run.out, "biPlanes"), "1");
  EXPECT_EQ(FieldValue(run.out, "biXPelsPerMeter"), "3780");
  // The note gives how many bytes the file actually had.
  EXPECT_NE(run.out.find("only 2 bytes"), std::string::npos) << run.out;
}

TEST(Inspect, AnEmptyFileHasNoHeaderToShow) {
  const TempDir dir;
  WriteFileBytes(dir.File("empty.bmp"), "");
#ifdef _WIN32
  const char* const device = "NUL";
#else
  const char* const device = "/dev/null";
#endif
  // An empty regular file and the null device give the same answer: status 1, nothing on standard
  // output.
  for (const std::string& file : {dir.File("empty.bmp"), std::string(device)}) {
    SCOPED_TRACE(file);
    const CliRun run = RunCli({"inspect", file});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "pallisk: " + file + ": is empty: there is no header to show\n");
  }
}

TEST(Inspect, MissingFileIsReportedAndTheOthersStillShown) {
  const TempDir dir;
  const std::string good = dir.File("good.bmp");
  const std::string missing = dir.File("missing.bmp");
  WriteFileBytes(good, NoiseBmp(8, 5, 6));
  // The missing file comes first, so the good file after it proves that one failure does not stop
  // the rest, while the status still reports it.
  const CliRun run = RunCli({"inspect", missing, good});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "pallisk: " + missing + ": cannot open the file (No such file or directory)\n");
  EXPECT_EQ(FieldValue(run.out, "biWidth"), "5");
  EXPECT_EQ(FieldValue(run.out, "biHeight"), "6");
  EXPECT_EQ(FieldValue(run.out, "biBitCount"), "8");
  // 14 file-header bytes, 40 information-header bytes and a 256-entry palette of 4 bytes each: 14
  // + 40 + 1024 = 1078.
  EXPECT_EQ(FieldValue(run.out, "bfOffBits"), "1078");
}

TEST(Inspect, NeedsAtLeastOneFile) {
  const CliRun run = RunCli({"inspect"});
  // Status 2 marks a usage error, told in a single line on standard error.
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
}

// A pipe can be read once: the headers must come from one open and one read, as from a file.
TEST(Inspect, APipeShowsWhatTheFileShows) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no /dev/stdin to name a pipe by";
#else
  const TempDir dir;
  const std::string file = dir.File("a.bmp");
  const std::string bytes = NoiseBmp(8, 5, 6);
  WriteFileBytes(file, bytes);
  // The whole file, and then its first 20 bytes, so that a short header also has to come out the
  // same through the pipe.
  for (const std::size_t length : {bytes.size(), std::size_t{20}}) {
    SCOPED_TRACE(std::to_string(length) + " bytes");
    WriteFileBytes(file, bytes.substr(0, length));
    const CliRun direct = RunCli({"inspect", file});
    CliOptions piped;
    piped.inputPipe = true;
    // The pipe is named through /dev/stdin, so the command sees a path it can open only once.
    CliProcess process({"inspect", "/dev/stdin"}, piped);
    process.Input(bytes.substr(0, length));
    const CliRun run = process.Wait();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The same lines but the first, which names the file.
    EXPECT_EQ(run.out.substr(run.out.find('\n')), direct.out.substr(direct.out.find('\n')));
  }
#endif
}

TEST(Inspect, LostStandardOutputIsAFailure) {
  const TempDir dir;
  const std::string file = dir.File("a.bmp");
  WriteFileBytes(file, NoiseBmp(24, 2, 2));
  CliOptions full;
  full.outputFile = "/dev/full";
  CliOptions closed;
  closed.closeOutput = true;
  const struct {
    const char* what;
    std::vector<std::string> args;
    CliOptions options;
    std::string reason;
  } cases[] = {
      {"inspect onto a full device", {"inspect", file}, full, "No space left on device"},
      {"inspect with standard output closed", {"inspect", file}, closed, "Bad file descriptor"},
      {"help onto a full device", {"--help"}, full, "No space left on device"},
      {"version with standard output closed", {"--version"}, closed, "Bad file descriptor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // GTEST_SKIP returns from the whole test, so a missing /dev/full also skips the cases that
    // close standard output instead.
    if (!c.options.outputFile.empty() && !FileExists(c.options.outputFile)) {
      GTEST_SKIP() << c.options.outputFile << " is missing";
    }
    const CliRun run = RunCli(c.args, c.options);
    EXPECT_EQ(run.status, 1);
    // The reason is the system's text for the write error: ENOSPC from /dev/full, EBADF from a
    // closed descriptor.
    EXPECT_EQ(run.err, "pallisk: cannot write standard output (" + c.reason + ")\n");
  }
}

TEST(Inspect, EveryHeaderKindFieldByFieldWithItsMasks) {
  // The fixtures are read from the source tree, not from the build directory.
  const std::string fixtures = std::string(KORVEL_SOURCE_DIR) + "/tests/fixtures/wide/";
  const struct {
    const char* file;
    const char* section;
    std::vector<std::pair<std::string, std::string>> fields;
  } cases[] = {
      {"os2v1-8.bmp",
       "information header (OS/2 1.x, 12 bytes)",
       {{"bcSize", "12"}, {"bcWidth", "13"}, {"bcHeight", "7"}, {"bcBitCount", "8"}}},
      {"os2v2-64-8.bmp",
       "information header (OS/2 2.x, 64 bytes)",
       {{"cbFix", "64"}, {"cx", "13"}, {"cBitCount", "8"}, {"ulIdentifier", "0"}}},
      {"bitfields-32-rgb-order.bmp",
       "bit masks (after the header)",
       {{"RedMask", "0x000000FF"}, {"GreenMask", "0x0000FF00"}, {"BlueMask", "0x00FF0000"}}},
      {"bitfields-32-v3-alpha.bmp",
       "rest of the information header (56 bytes)",
       {{"AlphaMask", "0xFF000000"}, {"biHeight", "7"}}},
      {"topdown-32-v4-alpha.bmp",
       "rest of the information header (108 bytes)",
       {{"bV4AlphaMask", "0xFF000000"}, {"bV4GammaBlue", "0"}, {"biHeight", "-7"}}},
      {"bitfields-32-v5-555.bmp",
       "rest of the information header (124 bytes)",
       {{"bV5RedMask", "0x00007C00"}, {"bV5ProfileSize", "0"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const CliRun run = RunCli({"inspect", fixtures + c.file});
    ASSERT_EQ(run.status, 0) << run.err;
    // The leading space and the newline tie the heading to the end of its own line, so a longer
    // heading that only contains it does not pass.
    EXPECT_NE(run.out.find(std::string(" ") + c.section + "\n"), std::string::npos) << run.out;
    for (const auto& [name, value] : c.fields) {
      // For the OS/2 cases the names are that header's own, so FieldValue fails if the 40-byte
      // names were printed instead.
      EXPECT_EQ(FieldValue(run.out, name), value) << name;
    }
  }
  // The OS/2 1.x header has no 40-byte fields to show.
  const CliRun os2 = RunCli({"inspect", fixtures + "os2v1-1.bmp"});
  EXPECT_EQ(os2.out.find("biWidth"), std::string::npos) << os2.out;
}

}  // namespace
}  // namespace korvel::test
