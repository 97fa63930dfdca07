// When two names in one folder reach one file: on a folder that ignores case (vfat, exFAT, an
// ext4 casefold folder, and every folder on Windows) "A.bmp" and "a.bmp" are one file, and
// where trailing dots are dropped (vfat, Windows) so are "a.bmp" and "a.bmp.".
#pragma once

#include <string>

namespace korvel::cli {

struct FolderSameness {
  bool ignoresCase = false;
  bool ignoresTrailingDots = false;

  // The folder's own test, found by asking it: a hidden probe file is created, looked up under
  // other spellings, and removed. A folder that cannot be written answers "all names differ":
  // nothing will be written there anyway.
  static FolderSameness Of(const std::string& folder);

  // One key for all the names the folder takes as one. Case is folded for ASCII letters only,
  // which every such file system folds; other letters keep their case.
  std::string Key(const std::string& name) const;
};

}  // namespace korvel::cli
