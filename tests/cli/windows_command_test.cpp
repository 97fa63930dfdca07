// pallisk.exe and the names Windows users give it: \\?\ folders, wildcards the shells leave
// unexpanded, lone surrogates on the command line.
// Run: ctest --preset windows-x64 -R 'WindowsCommand'
#ifdef _WIN32
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/system.hpp"
#include "tests/cli/cli_fixture.hpp"

namespace korvel::test {
namespace {

namespace fs = std::filesystem;

// JoinPath puts '/' between a folder and a name and keeps whatever separator the folder already
// ends in, so "out/" gives a doubled slash. A folder starting with the verbatim "\\?\" prefix is
// joined with a backslash instead, and one already ending in a backslash gets no second one,
// because Windows takes such a path exactly as written and does not read '/' as a separator in it.
TEST(WindowsCommand, JoinsAVerbatimFolderWithABackslash) {
  struct Case {
    std::string directory, want;
  };
  const Case cases[] = {
      {"out", "out/a.bmp"},
      {"out/", "out//a.bmp"},
      {"C:\\out", "C:\\out/a.bmp"},
      {"\\\\?\\C:\\out", "\\\\?\\C:\\out\\a.bmp"},
      {"\\\\?\\C:\\out\\", "\\\\?\\C:\\out\\a.bmp"},
      {"\\\\?\\C:\\", "\\\\?\\C:\\a.bmp"},
      {"\\\\?\\UNC\\server\\share\\out", "\\\\?\\UNC\\server\\share\\out\\a.bmp"},
  };
  for (const Case& c : cases) EXPECT_EQ(cli::JoinPath(c.directory, "a.bmp"), c.want) << c.directory;
}

// High surrogates run from D800 to DBFF and low ones from DC00 to DFFF. Only a high one directly
// followed by a low one converts; one left unpaired at the start, in the middle or at the end is
// refused. U+FFFD is an ordinary character here and passes.
TEST(WindowsCommand, ALoneSurrogateInAnArgumentIsRefused) {
  struct Case {
    const char* what;
    std::wstring argument;
    bool refused;
  };
  const Case cases[] = {
      {"high alone", L"x\xD800y.bmp", true},
      {"low alone", L"x\xDC00y.bmp", true},
      {"high at the end", L"x\xDBFF", true},
      {"a pair", L"x\xD83D\xDE00y.bmp", false},
      {"the replacement character itself", L"x\xFFFDy.bmp", false},
  };
  for (const Case& c : cases) {
    std::string problem;
    // On refusal the result is empty and problem holds the reason, which the check below searches
    // for.
    const std::optional<std::string> narrow = cli::ArgumentFromWide(c.argument, problem);
    EXPECT_EQ(!narrow, c.refused) << c.what;
    if (c.refused) {
      EXPECT_NE(problem.find("lone surrogate"), std::string::npos) << problem;
    }
  }
}

TEST(WindowsCommand, ALoneSurrogateOnTheCommandLineIsABadCommandLine) {
  TempDir dir;
  const std::string source = dir.File("a.bmp");
  WriteFileBytes(source, NoiseBmp(24, 3, 3));
  // U+D800 and U+DC00, which once both became U+FFFD and named one file.
  for (const char* surrogate : {"\xED\xA0\x80", "\xED\xB0\x80"}) {
    // The target name carries the surrogate's three-byte encoding, and the run must stop with
    // status 2, the answer for a bad command line, rather than process the source.
    const std::string target = dir.File(std::string("x") + surrogate + "y.bmp");
    const CliRun single = RunCli({source, target, "30"});
    EXPECT_EQ(single.status, 2) << single.err;
    EXPECT_NE(single.err.find("lone surrogate"), std::string::npos) << single.err;
    // Given as a batch source, the same name is refused with the same status.
    const CliRun batch = RunCli({"--out-dir", dir.File("out"), "30", target});
    EXPECT_EQ(batch.status, 2) << batch.err;
  }
  // Listing the folder afterwards shows that neither run created a file under any spelling of the
  // name: only the source remains.
  std::vector<std::wstring> files;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    files.push_back(entry.path().filename().wstring());
  }
  EXPECT_EQ(files, std::vector<std::wstring>{L"a.bmp"});
}

// Wine has no MAX_PATH limit to try; what the system reads to lift it is checked instead.
TEST(WindowsCommand, TheManifestAsksForUtf8AndLongPaths) {
  // Mapping the program as a data file and image resource lets its resources be read without
  // running any of its code.
  const HMODULE program = LoadLibraryExW(WideFromUtf8(KORVEL_CLI).c_str(), nullptr,
                                         LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(program, nullptr) << "error " << GetLastError();
  const HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(found, nullptr);
  const HGLOBAL loaded = LoadResource(program, found);
  // The bytes are copied into the string before FreeLibrary, because the pointer from LockResource
  // points into the mapped module and is no longer valid once the module is freed.
  const std::string manifest(static_cast<const char*>(LockResource(loaded)),
                             SizeofResource(program, found));
  FreeLibrary(program);
  for (const char* setting :
       {"<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8<",
        "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true<"}) {
    // Each setting is matched as a literal substring, namespace and closing '<' included, so a
    // different value or namespace fails the check.
    EXPECT_NE(manifest.find(setting), std::string::npos) << setting;
  }
}

TEST(WindowsCommand, AnOutDirWithTheVerbatimPrefixIsWritten) {
  TempDir dir;
  const std::string source = dir.File("a.bmp");
  WriteFileBytes(source, NoiseBmp(24, 5, 3));
  // CallPallisk writes the reference output; 999 is its answer for a source that loaded.
  ASSERT_EQ(CallPallisk(source, dir.File("want.bmp"), 30), 999);
  // The verbatim prefix needs an absolute path with backslashes, which fs::absolute and
  // make_preferred supply; the result is then read back through the ordinary path.
  const std::string folder = "\\\\?\\" + fs::absolute(dir.File("out")).make_preferred().string();
  const CliRun run = RunCli({"--out-dir", folder, "30", source});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(dir.File("out/a.bmp")), ReadFileBytes(dir.File("want.bmp")));
}

TEST(WindowsCommand, WildcardsInSourcesNameTheFilesTheyMatch) {
  TempDir dir;
  fs::create_directories(dir.File("in/sub.bmp"));  // a folder that matches: not a source
  // Matching ignores case, so "B.BMP" is found by "*.bmp" and "a.bmp" by "A*". '?' stands for
  // exactly one character, so "ab.bmp" is not found by "?.bmp". "*.bmp" does not reach "c.bmpx",
  // and "d.txt" never matches.
  const std::string names[] = {"a.bmp", "B.BMP", "ab.bmp", "c.bmpx", "d.txt"};
  for (const std::string& name : names) WriteFileBytes(dir.File("in/" + name), NoiseBmp(8, 3, 3));
  struct Case {
    std::string pattern;
    std::vector<std::string> written;
    int status;
  };
  const Case cases[] = {
      {"in\\*.bmp", {"B.BMP", "a.bmp", "ab.bmp"}, 0},
      {"in/?.bmp", {"B.BMP", "a.bmp"}, 0},
      {"in\\A*", {"a.bmp", "ab.bmp"}, 0},
      {"in\\*.bmpx", {"c.bmpx"}, 0},
      // Matching nothing, the pattern stays a name, and no file has it.
      {"in\\*.gif", {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    const std::string out = dir.File("out");
    // The output folder is removed before each case so that files written for an earlier pattern
    // are not counted.
    fs::remove_all(out);
    const CliRun run = RunCli({"--out-dir", out, "30", dir.path() + "/" + c.pattern});
    EXPECT_EQ(run.status, c.status) << run.err;
    std::vector<std::string> written;
    // When nothing matched, the folder may not exist at all, and the list then stays empty.
    if (fs::is_directory(out)) {
      for (const auto& entry : fs::directory_iterator(out)) {
        written.push_back(entry.path().filename().string());
      }
    }
    // Directory order is unspecified, so the names are sorted. In byte order the uppercase "B.BMP"
    // comes before the lowercase names, which is how the expected lists are written.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, c.written);
  }
}

}  // namespace
}  // namespace korvel::test
#endif
