// Whether a path reaches a file that is already open: by the same name, through a hard link or
// through a symbolic link.
#pragma once

#include <cstdio>

namespace korvel::platform {

// True when `path` names the file open as `file`: the same device and inode, on Windows the same
// volume serial number and file index. False when `path` names no file, or either of them
// cannot be examined.
bool IsSameFile(std::FILE* file, const char* path);

}  // namespace korvel::platform
