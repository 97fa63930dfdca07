// Wildcards in source arguments, which Windows' shells pass to the program unexpanded.
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "cli/system.hpp"
#include "platform/windows_text.hpp"

namespace korvel::cli {
namespace {

using platform::NarrowFromWide;
using platform::WideFromNarrow;

// Whether `name` matches `pattern` ("*": any run, "?": one unit), ignoring case as Windows'
// file names do. The system's own search also matches 8.3 short names ("*.bmp" finding
// "a.bmpx"), so every name it finds is checked again here.
bool Matches(const std::wstring& pattern, const std::wstring& name) {
  const auto same = [](wchar_t a, wchar_t b) { return std::towupper(a) == std::towupper(b); };
  std::size_t p = 0, n = 0, star = std::wstring::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == L'?' || same(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == L'*') {
      star = p++;
      resume = n;
    } else if (star != std::wstring::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

}  // namespace

std::vector<std::string> ExpandWildcards(const std::string& source) {
  const std::string pattern = BaseNameOf(source);
  if (pattern.find_first_of("*?") == std::string::npos) return {source};
  const std::string folder = source.substr(0, source.size() - pattern.size());
  const std::wstring widePattern = WideFromNarrow(pattern);
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileExW(WideFromNarrow(source).c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return {source};
  std::vector<std::wstring> names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        Matches(widePattern, found.cFileName)) {
      names.emplace_back(found.cFileName);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  if (names.empty()) return {source};
  std::sort(names.begin(), names.end());
  std::vector<std::string> sources;
  for (const std::wstring& name : names) sources.push_back(folder + NarrowFromWide(name));
  return sources;
}

}  // namespace korvel::cli
