#include "cli/folder_sameness.hpp"

#include <cstdio>
#include <optional>

#include "cli/system.hpp"
#include "platform/atomic_replace.hpp"

namespace korvel::cli {

FolderSameness FolderSameness::Of(const std::string& folder) {
#ifdef _WIN32
  // Windows compares names without case in every folder (as its file systems are set up for
  // it), and drops trailing dots before any file system sees the name.
  (void)folder;
  return FolderSameness{true, true};
#else
  FolderSameness sameness;
  // A scratch file, so that a signal during the probe leaves nothing behind.
  platform::WithScratchFile(folder, [&](const std::string& path) {
    const std::optional<FileIdentity> itself = IdentityOf(path);
    const std::string::size_type nameStart = path.size() - BaseNameOf(path).size();
    std::string upper = path;
    for (std::string::size_type i = nameStart; i < upper.size(); ++i) {
      if (upper[i] >= 'a' && upper[i] <= 'z') upper[i] = static_cast<char>(upper[i] - 'a' + 'A');
    }
    sameness.ignoresCase = itself && IdentityOf(upper) == itself;
    sameness.ignoresTrailingDots = itself && IdentityOf(path + ".") == itself;
  });
  return sameness;
#endif
}

std::string FolderSameness::Key(const std::string& name) const {
  std::string key = name;
  if (ignoresTrailingDots) {
    while (key.size() > 1 && key.back() == '.' && key != "..") key.pop_back();
  }
  if (ignoresCase) {
    for (char& c : key) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return key;
}

}  // namespace korvel::cli
