#include "cli/folder_sameness.hpp"

#include <cstdio>
#include <optional>

#include "cli/system.hpp"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace korvel::cli {

FolderSameness FolderSameness::Of(const std::string& folder) {
#ifdef _WIN32
  // Windows compares names without case in every folder (as its file systems are set up for
  // it), and drops trailing dots before any file system sees the name.
  (void)folder;
  return FolderSameness{true, true};
#else
  FolderSameness sameness;
  const std::string probe = ".pallisk-probe-" + std::to_string(getpid()) + "-case";
  const std::string path = folder + "/" + probe;
  std::FILE* file = std::fopen(path.c_str(), "wbx");
  if (file == nullptr) return sameness;
  std::fclose(file);
  const std::optional<FileIdentity> itself = IdentityOf(path);
  std::string upper = probe;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  sameness.ignoresCase = itself && IdentityOf(folder + "/" + upper) == itself;
  sameness.ignoresTrailingDots = itself && IdentityOf(path + ".") == itself;
  std::remove(path.c_str());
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
