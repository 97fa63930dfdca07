// The main job of the pallisk command: same bytes as the library, one-line reasons, exit codes.
// Run: ctest --preset release -R 'WhitenJob'   (or build/release/tests/korvel_tests
// --gtest_filter='WhitenJob*')
#include <gtest/gtest.h>

#include <filesystem>

#include "korvel/image/limits.hpp"
#include "tests/cli/cli_fixture.hpp"

namespace korvel::test {
namespace {

TEST(WhitenJob, WritesTheSameBytesAsPalliskAtEveryDepth) {
  const TempDir dir;
  const std::uint16_t depths[] = {1, 4, 8, 16, 24, 32};
  // Each depth is run against the library at five thresholds: a negative one, zero, and values
  // from the middle up to both ends of the range tried.
  for (const std::uint16_t depth : depths) {
    // Odd sizes so that every depth has row padding.
    const std::string source = dir.File("source" + std::to_string(depth) + ".bmp");
    // Rows of BMP pixels are padded to 4 bytes. With a width of 13, a 24-bit row is 39 bytes
    // padded to 40, and a 1-bit row is 2 bytes padded to 4.
    WriteFileBytes(source, NoiseBmp(depth, 13, 7, depth));
    for (const std::int32_t threshold : {-1, 0, 40, 764, 765}) {
      SCOPED_TRACE("depth " + std::to_string(depth) + ", threshold " + std::to_string(threshold));
      // Both targets keep the same names across rounds, so each round overwrites the last one's
      // files.
      const std::string fromCli = dir.File("cli.bmp");
      const std::string fromLibrary = dir.File("library.bmp");
      const CliRun run = RunCli({source, fromCli, std::to_string(threshold)});
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.err, "");
      ASSERT_EQ(CallPallisk(source, fromLibrary, threshold), 999);
      const std::string want = ReadFileBytes(fromLibrary);
      // A BMP's file and information headers take 14 + 40 = 54 bytes. Requiring more keeps an
      // empty or header-only result from passing the comparison.
      ASSERT_GT(want.size(), 54u);
      EXPECT_TRUE(ReadFileBytes(fromCli) == want) << "have bytes that differ from Pallisk's";
    }
  }
}

// Each builder changes a few fields of a default BmpBuilder. Each case expects one line starting
// "pallisk: SOURCE: REASON", status 1, no output on standard output, and no target.
TEST(WhitenJob, RefusedSourceGivesOneLineNamingFileAndReasonAndWritesNothing) {
  BmpBuilder depth2;
  depth2.biBitCount = 2;
  BmpBuilder rle8;
  rle8.biBitCount = 8;
  rle8.biCompression = 1;
  BmpBuilder topDown;
  topDown.biHeight = -1;
  BmpBuilder zeroWidth;
  zeroWidth.biWidth = 0;
  BmpBuilder huge;
  huge.biWidth = 65536;
  huge.biHeight = 65536;
  BmpBuilder jpeg;
  jpeg.biCompression = 4;
  BmpBuilder png;
  png.biCompression = 5;
  BmpBuilder depth64;
  depth64.biBitCount = 64;
  // 40 bytes of the usual header plus 24 extra make the declared 64.
  BmpBuilder huffman;  // an OS/2 2.x header of 64 bytes, where biCompression 3 is Huffman 1D
  huffman.biSize = 64;
  huffman.biBitCount = 1;
  huffman.biCompression = 3;
  huffman.extraHeader = std::string(24, '\0');
  BmpBuilder tinyHeader;  // refused by the strict reading too (compression), then read widely
  tinyHeader.biSize = 8;
  tinyHeader.biCompression = 1;
  const struct {
    const char* name;
    std::optional<std::string> bytes;  // nullopt: the file does not exist
    std::string reason;
    // The JPEG builder appears twice: under --strict it is expected to get the general
    // "unsupported compression", and under the wide reading a reason that names JPEG.
    bool strict;  // read with --strict, which refuses what the library refuses
  } cases[] = {
      {"missing", std::nullopt, "cannot open the file (No such file or directory)", false},
      {"text", std::string("just some text, long enough to fill both BMP headers ....."),
       "not a BMP file", false},
      {"empty", std::string(), "file too short for the BMP headers", false},
      {"cut", BmpBuilder{}.Build().substr(0, 30), "file too short for the BMP headers", false},
      {"depth2", depth2.Build(), "unsupported bit depth", true},
      {"rle8", rle8.Build(), "unsupported compression", true},
      {"topdown", topDown.Build(), "bad dimensions", true},
      {"jpegstrict", jpeg.Build(), "unsupported compression", true},
      {"zerowidth", zeroWidth.Build(), "bad dimensions", false},
      {"huge", huge.Build(),
       "picture too large (more than " + std::to_string(kMaxPixels) + " pixels)", false},
      // What the default, wide reading still refuses, each with its own reason.
      {"jpeg", jpeg.Build(), "compressed with JPEG: not supported", false},
      {"png", png.Build(), "compressed with PNG: not supported", false},
      {"depth64", depth64.Build(), "64 bits per pixel: not supported", false},
      {"huffman", huffman.Build(), "compressed with Huffman 1D: not supported", false},
      {"tinyheader", tinyHeader.Build(), "information header of an unknown size", false},
  };
  const TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = dir.File(std::string(c.name) + ".bmp");
    const std::string target = dir.File("target.bmp");
    // The missing case writes nothing, so its source path never exists.
    if (c.bytes) WriteFileBytes(source, *c.bytes);
    const CliRun run =
        c.strict ? RunCli({"--strict", source, target, "30"}) : RunCli({source, target, "30"});
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    // Only the start of the line is compared, so text after the reason does not fail the case.
    const std::string prefix = "pallisk: " + source + ": " + c.reason;
    EXPECT_EQ(lines[0].substr(0, prefix.size()), prefix) << "have " << lines[0];
    // Nothing removes the target between cases, so a case that wrote it would also fail every
    // later case.
    EXPECT_FALSE(FileExists(target));
    EXPECT_EQ(run.out, "");
  }
}

// On Windows the command reads its arguments as UTF-16: names in any script must reach their
// files and come back intact in messages.
TEST(WhitenJob, NamesInAnyScriptReachTheirFiles) {
  const TempDir dir;
  // Folder and file names in Latin, Greek and CJK script, given as UTF-8 bytes.
  const std::string folder = dir.File(
      "B\xC3\xBC"
      "cher \xCE\xB1\xCE\xBD\xCE\xAC\xCE\xBB\xCF\x85\xCF\x83\xCE\xB7 "
      "\xE5\x86\x99\xE7\x9C\x9F");  // Bücher ανάλυση 写真
  // u8path reads the string as UTF-8 on every platform, including where the narrow encoding
  // differs.
  std::filesystem::create_directory(std::filesystem::u8path(folder));
  const std::string source = folder + "/Hafen-\xC3\xBC.bmp";  // Hafen-ü
  const std::string target =
      folder + "/wei\xC3\x9F-\xCE\xBB\xCE\xB5\xCF\x85\xCE\xBA\xCF\x8C.bmp";  // weiß-λευκό
  WriteFileBytes(dir.File("ascii.bmp"), NoiseBmp(8, 5, 4));
  // The source is a copy of a file with a plain ASCII name, so the reference at the next line is
  // made from the ASCII name.
  WriteFileBytes(source, ReadFileBytes(dir.File("ascii.bmp")));
  ASSERT_EQ(CallPallisk(dir.File("ascii.bmp"), dir.File("want.bmp"), 20), 999);

  const CliRun run = RunCli({source, target, "20"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(ReadFileBytes(target) == ReadFileBytes(dir.File("want.bmp")))
      << "have bytes that differ from Pallisk's";
  // The error must echo the name's bytes unchanged: CJK bytes are not control characters, so they
  // are not quoted.
  const std::string missing = folder + "/\xE7\xBC\xBA.bmp";  // 缺
  const CliRun failed = RunCli({missing, target, "20"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err,
            "pallisk: " + missing + ": cannot open the file (No such file or directory)\n");
}

TEST(WhitenJob, DirectoryAsSourceIsNamedAsSuch) {
  const TempDir dir;
  const CliRun run = RunCli({dir.path(), dir.File("t.bmp"), "1"});
  EXPECT_EQ(run.status, 1);
  // The reason names a directory instead of a generic open or format failure.
  EXPECT_EQ(run.err, "pallisk: " + dir.path() + ": is a directory, not a BMP file\n");
}

TEST(WhitenJob, ThresholdMustBeExactlyASigned32BitInteger) {
  const TempDir dir;
  const std::string source = dir.File("s.bmp");
  WriteFileBytes(source, NoiseBmp(24, 3, 3));
  const struct {
    const char* text;
    int status;
    // Leading "+" and leading zeros are accepted. Spaces on either side, hex, exponents and a sign
    // with no digits are refused. -2147483649 is one below the smallest 32-bit value, and
    // 2147483648 one above the largest.
    const char* complaint;  // part of the message, empty when accepted
  } cases[] = {
      {"2147483647", 0, ""},
      {"-2147483648", 0, ""},
      {"+5", 0, ""},
      {"007", 0, ""},
      {"2147483648", 2, "is out of range (-2147483648 to 2147483647)"},
      {"-2147483649", 2, "is out of range"},
      {"99999999999999999999", 2, "is out of range"},
      {"abc", 2, "is not a whole number"},
      {"", 2, "is not a whole number"},
      {"12x", 2, "is not a whole number"},
      {" 5", 2, "is not a whole number"},
      {"5 ", 2, "is not a whole number"},
      {"0x10", 2, "is not a whole number"},
      {"1e3", 2, "is not a whole number"},
      {"+-5", 2, "is not a whole number"},
      {"+", 2, "is not a whole number"},
      {"-", 2, "is not a whole number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("threshold '") + c.text + "'");
    const std::string target = dir.File("t.bmp");
    // After an accepted case the target exists. Removing it lets FileExists below speak for this
    // case alone.
    std::filesystem::remove(target);
    const CliRun run = RunCli({source, target, c.text});
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.status == 0) {
      EXPECT_EQ(run.err, "");
      continue;
    }
    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    // The text is quoted as given, so the empty threshold must produce "threshold '' is not a
    // whole number".
    EXPECT_NE(lines[0].find(std::string("threshold '") + c.text + "' " + c.complaint),
              std::string::npos)
        << "have " << lines[0];
    EXPECT_FALSE(FileExists(target));
  }
}

TEST(WhitenJob, DoubleDashLetsASourceLookLikeASubcommandOrOption) {
  const TempDir dir;
  // "inspect" and "rescale" would otherwise be taken as subcommands and "-j2" as an option. After
  // "--", "-3" is also read as the threshold, as the library comparison at -3 checks.
  for (const char* name : {"inspect", "rescale", "-j2"}) {
    SCOPED_TRACE(name);
    WriteFileBytes(dir.File(name), NoiseBmp(24, 3, 3));
    CliOptions inDir;
    // The relative names resolve in the temporary directory, so the bare name reaches the command
    // unchanged.
    inDir.workingDirectory = dir.path();
    const CliRun run = RunCli({"--", name, "out.bmp", "-3"}, inDir);
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(CallPallisk(dir.File(name), dir.File("want.bmp"), -3), 999);
    EXPECT_TRUE(ReadFileBytes(dir.File("out.bmp")) == ReadFileBytes(dir.File("want.bmp")))
        << "have bytes that differ from Pallisk's";
    std::filesystem::remove(dir.File("out.bmp"));
  }
}

TEST(WhitenJob, WrongArgumentCountsAreUsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"a.bmp"}, {"a.bmp", "b.bmp"}, {"a.bmp", "b.bmp", "1", "extra"}};
  for (const auto& args : cases) {
    SCOPED_TRACE(std::to_string(args.size()) + " arguments");
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
  }
}

TEST(WhitenJob, HelpAndVersionGoToStandardOutput) {
  const CliRun help = RunCli({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  // Each topic must appear somewhere on standard output. Their order and the rest of the text are
  // not checked.
  for (const char* topic : {"pallisk SOURCE TARGET THRESHOLD", "pallisk inspect FILE",
                            "pallisk rescale MODE VALUE SOURCE TARGET", "--out-dir DIR",
                            "--list FILE", "-j N", "Exit status"}) {
    EXPECT_NE(help.out.find(topic), std::string::npos) << "help lacks " << topic;
  }
  const CliRun version = RunCli({"--version"});
  EXPECT_EQ(version.status, 0);
  // The version line is compared exactly, newline included.
  EXPECT_EQ(version.out, "pallisk (KorvelPallisk) 1.0.0.1\n");
}

}  // namespace
}  // namespace korvel::test
