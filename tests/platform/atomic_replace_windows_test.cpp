// Windows only: the temporary file beside a target, its name's length and who may delete it.
// Run: ctest --preset windows-x64 -R 'TemporaryPath|AtomicReplaceWindows'
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/atomic_replace.hpp"
#include "platform/temporary_name_windows.hpp"
#include "platform/windows_text.hpp"
#include "support/temp_dir.hpp"

namespace korvel::platform {
namespace {

std::size_t Units(const std::string& narrow) {
  return WideFromNarrow(narrow).size();
}

// The temporary path's length cannot be tried under Wine, which has no 260-unit limit: the
// arithmetic is checked here instead.
TEST(TemporaryPath, FitsWhereverTheTargetFits) {
  const std::string suffix = ".pallisk-1234-5.tmp";
  const std::string folder = "C:\\" + std::string(196, 'f') + "\\";  // 200 units
  // Three bytes each in UTF-8, the process's code page.
  std::string cjk;
  for (int i = 0; i < 100; ++i) cjk += "\xE6\x9D\xB1";
  struct Case {
    const char* what;
    std::string target;
    std::string want;  // empty: judge by the limits alone
  };
  const Case cases[] = {
      {"a short name is kept whole", "C:\\out\\a.bmp", "C:\\out\\.a.bmp" + suffix},
      {"a relative name", "a.bmp", ".a.bmp" + suffix},
      {"a target of 259 units", folder + std::string(59, 'b'), ""},
      {"a target of 239 units", folder + std::string(39, 'b'), ""},
      {"a target of 220 units", folder + std::string(20, 'b'), ""},
      {"a long name beside a long folder", folder + cjk, ""},
      {"past 259 units, only the name's 255 bytes bind",
       "\\\\?\\C:\\" + std::string(300, 'g') + "\\" + std::string(100, 'h'),
       "\\\\?\\C:\\" + std::string(300, 'g') + "\\." + std::string(100, 'h') + suffix},
      {"a name of 255 bytes", "\\\\?\\C:\\" + std::string(300, 'g') + "\\" + std::string(255, 'i'),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string temporary = TemporaryPath(c.target, suffix);
    if (!c.want.empty()) {
      EXPECT_EQ(temporary, c.want);
    }
    const std::string name = BaseNameOf(temporary);
    EXPECT_LE(name.size(), 255u);
    EXPECT_EQ(DirectoryOf(temporary), DirectoryOf(c.target));
    EXPECT_EQ(name.substr(name.size() - suffix.size()), suffix);
    // The base is cut, never changed: what is left of it is the start of the target's name.
    const std::string kept = name.substr(1, name.size() - 1 - suffix.size());
    EXPECT_EQ(BaseNameOf(c.target).compare(0, kept.size(), kept), 0);
    if (Units(c.target) <= kShortPathUnits) {
      EXPECT_LE(Units(temporary), kShortPathUnits) << Units(c.target) << " units";
    }
  }
}

TEST(TemporaryPath, CutsNoCharacterInTwo) {
  std::string pairs;  // U+1F600, a surrogate pair, four bytes in UTF-8
  for (int i = 0; i < 80; ++i) pairs += "\xF0\x9F\x98\x80";
  const std::string temporary = TemporaryPath("C:\\out\\" + pairs, ".t");
  const std::wstring wide = WideFromNarrow(temporary);
  ASSERT_FALSE(wide.empty());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    if (IS_HIGH_SURROGATE(wide[i])) {
      ASSERT_LT(i + 1, wide.size());
      EXPECT_TRUE(IS_LOW_SURROGATE(wide[i + 1])) << i;
      ++i;
    } else {
      EXPECT_FALSE(IS_LOW_SURROGATE(wide[i])) << i;
    }
  }
}

// The console event's thread must be able to delete a temporary file while it is being written;
// the event itself cannot be sent under Wine, which gives the tests no console.
TEST(AtomicReplaceWindows, ATemporaryFileCanBeDeletedWhileItIsWritten) {
  const test::TempDir dir;
  const std::string target = dir.File("out.bmp");
  test::WriteFileBytes(target, "old");
  BOOL deleted = FALSE;
  DWORD error = 0;
  const ReplaceResult result = ReplaceAtomically(target, [&](std::FILE* file) -> WriteFailure {
    std::fputs("partial", file);
    std::fflush(file);
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(
        (std::filesystem::path(dir.path()) / L".out.bmp.pallisk-*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return "no temporary file";
    FindClose(search);
    deleted = DeleteFileW((std::filesystem::path(dir.path()) / found.cFileName).c_str());
    error = GetLastError();
    std::fputs(" and more", file);
    return std::nullopt;
  });
  EXPECT_TRUE(deleted) << "error " << error;
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(test::ReadFileBytes(target), "old");
  std::vector<std::wstring> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    left.push_back(entry.path().filename().wstring());
  }
  EXPECT_EQ(left, std::vector<std::wstring>{L"out.bmp"});
}

}  // namespace
}  // namespace korvel::platform
#endif
