/*
 * Builds the temporary path beside a target as ".", the target's base name and the suffix,
 * trimming the base from its end until the name fits in 255 bytes and, when the target's path is
 * short, until the whole temporary path fits in kShortPathUnits.
 */
#include "platform/temporary_name_windows.hpp"

#include <windows.h>

#include "platform/atomic_replace.hpp"
#include "platform/windows_text.hpp"

namespace korvel::platform {

std::string TemporaryPath(const std::string& finalPath, const std::string& suffix) {
  const std::string base = BaseNameOf(finalPath);
  const std::string folder = finalPath.substr(0, finalPath.size() - base.size());
  const std::size_t folderUnits = WideFromNarrow(folder).size();
  const std::size_t suffixUnits = WideFromNarrow(suffix).size();
  std::wstring kept = WideFromNarrow(base);
  const bool shortTarget = folderUnits + kept.size() <= kShortPathUnits;
  const auto fits = [&](const std::string& name) {
    return name.size() <= 255 &&
           (!shortTarget || folderUnits + 1 + kept.size() + suffixUnits <= kShortPathUnits);
  };
  std::string name = "." + NarrowFromWide(kept) + suffix;
  while (!fits(name) && !kept.empty()) {
    kept.pop_back();
    // A high surrogate left last has lost its low half, so it goes too, and a pair is never split.
    if (!kept.empty() && IS_HIGH_SURROGATE(kept.back())) kept.pop_back();
    name = "." + NarrowFromWide(kept) + suffix;
  }
  return folder + name;
}

}  // namespace korvel::platform
