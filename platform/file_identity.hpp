// Which file a path or an open stream reaches: equal identities are one file, whatever the names
// (hard links, symbolic links, "a/../b").
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

namespace korvel::platform {

// The device and inode; on Windows the volume serial number and the file index.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
  bool operator<(const FileIdentity& other) const {
    return device != other.device ? device < other.device : inode < other.inode;
  }
};

// After following links; empty when the path names no file or it cannot be examined.
std::optional<FileIdentity> IdentityOf(const char* path);
// Empty when the stream is null or cannot be examined.
std::optional<FileIdentity> IdentityOf(std::FILE* file);

// True when `path` names the file open as `file`. False when `path` names no file, or either of
// them cannot be examined.
bool IsSameFile(std::FILE* file, const char* path);

}  // namespace korvel::platform
