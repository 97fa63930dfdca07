// Every name a host passes to Pallisk reaches its own file or none. Built twice: as a host whose
// ANSI code page is the system's (1252 under Wine's default locale) and as one whose manifest
// makes it UTF-8, where every name has an exact narrow form.
// Run: ctest --preset windows-x64 -R "PalliskNames"
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "support/bmp_builder.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using PalliskFunction = std::int32_t(__stdcall*)(const wchar_t*, const wchar_t*, std::int32_t);
using Snapshot = std::map<std::wstring, std::string>;

std::string BytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Every file under `root`, by its name relative to it, with its bytes.
Snapshot Files(const fs::path& root) {
  Snapshot files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), root).wstring()] = BytesOf(entry.path());
    }
  }
  return files;
}

// The process's working folder, for as long as this lives.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const fs::path& folder) : saved_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~WorkingDirectory() { fs::current_path(saved_); }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  fs::path saved_;
};

class PalliskNames : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryW(L"KorvelPallisk.dll");
    ASSERT_NE(module_, nullptr) << "LoadLibraryW: error " << GetLastError();
    pallisk_ = reinterpret_cast<PalliskFunction>(
        reinterpret_cast<void*>(GetProcAddress(module_, "Pallisk")));
    ASSERT_NE(pallisk_, nullptr);
    root_ = fs::path(dir_.path()).make_preferred();
  }
  void TearDown() override {
    if (module_ != nullptr) FreeLibrary(module_);
  }

  // A 2 x 2 picture of one colour, with `shade` in it so that decoys differ from results.
  static std::string Picture(char shade) {
    korvel::test::BmpBuilder bmp;
    bmp.biWidth = 2;
    bmp.biHeight = 2;
    const std::string row =
        std::string{shade, 0x20, 0x30, shade, 0x20, 0x30} + std::string(2, '\0');
    bmp.pixelData = row + row;
    return bmp.Build();
  }

  HMODULE module_ = nullptr;
  PalliskFunction pallisk_ = nullptr;
  korvel::test::TempDir dir_;
  fs::path root_;
};

TEST_F(PalliskNames, EachNameReachesItsOwnFileOrNone) {
  const UINT codePage = GetACP();
  if (codePage != 1252 && codePage != CP_UTF8) {
    GTEST_SKIP() << "the table knows code pages 1252 and UTF-8, not " << codePage;
  }
  const bool utf8 = codePage == CP_UTF8;
  struct Case {
    const char* what;
    std::wstring name;    // in the folder "in"
    std::wstring decoy;   // the file a lossy conversion reached, relative to "in"; or empty
    bool inCodePage1252;  // whether the name has an exact form in code page 1252
  };
  const Case cases[] = {
      {"a best-fit letter", L"ph\u014Dto.bmp", L"photo.bmp", false},
      {"the full-width solidus", L"..\uFF0Fkeep.bmp", L"..\\keep.bmp", false},
      {"the full-width reverse solidus", L"..\uFF3Ckeep.bmp", L"..\\keep.bmp", false},
      {"Greek outside the code page", L"\u03A9mega.bmp", L"Omega.bmp", false},
      {"CJK outside the code page", L"\u6771\u4EAC.bmp", L"", false},
      // Three UTF-8 bytes per unit: more than twice the name's length.
      {"a long CJK name", L"\u6771\u4EAC\u30B9\u30AB\u30A4\u30C4\u30EA\u30FC.bmp", L"", false},
      {"a long CJK target",
       L"\u5927\u962A\u57CE\u5929\u5B88\u95A3\u516C\u5712\u5927\u962A\u57CE\u5929\u5B88\u95A3"
       L"\u516C\u5712.bmp",
       L"", false},
      {"a pair outside the basic plane", L"\U0001F600.bmp", L"", false},
      {"a letter of the code page", L"caf\u00E9.bmp", L"", true},
  };
  const fs::path in = root_ / L"in";
  fs::create_directory(in);
  WriteBytes(in / L"source.bmp", Picture(0x10));
  // Names are given from inside "in", as a host in that folder gives them: with no folder in
  // front, whose ASCII would leave room in a buffer of two bytes per unit.
  const WorkingDirectory inside(in);
  const fs::path source = L"source.bmp";
  const fs::path reference = L"..\\reference.bmp";
  ASSERT_EQ(pallisk_(source.c_str(), reference.c_str(), 0), 999);
  const std::string result = BytesOf(reference);
  fs::remove(reference);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool exact = utf8 || c.inCodePage1252;
    const fs::path name = c.name;
    if (!c.decoy.empty()) WriteBytes(c.decoy, Picture(0x40));
    const Snapshot before = Files(root_);

    // As a source that does not exist, even when the decoy does.
    EXPECT_EQ(pallisk_(name.c_str(), (root_ / L"out.bmp").c_str(), 0), 1) << "as source";
    // As a target: exactly its own file, or nothing at all.
    EXPECT_EQ(pallisk_(source.c_str(), name.c_str(), 0), 999) << "as target";
    Snapshot want = before;
    if (exact) want[(fs::path(L"in") / name).wstring()] = result;
    EXPECT_TRUE(Files(root_) == want) << "files other than the name's own changed";
    if (exact) {
      // Now it exists, and as a source it is read.
      const fs::path again = root_ / L"again.bmp";
      EXPECT_EQ(pallisk_(name.c_str(), again.c_str(), 0), 999) << "as existing source";
      EXPECT_EQ(BytesOf(again), result);
      fs::remove(again);
      fs::remove(name);
    }
    if (!c.decoy.empty()) fs::remove(c.decoy);
  }
}

// A lone surrogate has no form in any code page: it opens nothing, and neither name reaches the
// file of U+FFFD, which the lossy conversion made of both.
TEST_F(PalliskNames, ALoneSurrogateOpensNothing) {
  const fs::path source = root_ / L"source.bmp";
  WriteBytes(source, Picture(0x10));
  const fs::path replacement = root_ / L"x\uFFFD.bmp";
  WriteBytes(replacement, Picture(0x40));
  const Snapshot before = Files(root_);
  for (const wchar_t* name : {L"x\xD800.bmp", L"x\xDC00.bmp"}) {
    const std::wstring path = root_.wstring() + L"\\" + name;
    EXPECT_EQ(pallisk_(path.c_str(), (root_ / L"out.bmp").c_str(), 0), 1) << "as source";
    EXPECT_EQ(pallisk_(source.c_str(), path.c_str(), 0), 999) << "as target";
  }
  EXPECT_TRUE(Files(root_) == before) << "a file was written";
}

}  // namespace
