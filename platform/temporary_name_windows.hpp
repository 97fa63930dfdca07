// Windows only: the name of the temporary file that is written beside a target and then moved
// onto it.
#pragma once

#include <cstddef>
#include <string>

namespace korvel::platform {

// The longest path, in UTF-16 units without the terminator, that a program which is not
// long-path aware (or runs where long paths are off) may open: MAX_PATH - 1.
inline constexpr std::size_t kShortPathUnits = 259;

// "." + base + suffix beside `finalPath` (the suffix such as ".pallisk-PID-N.tmp" makes it
// unique). The base is shortened, by whole characters, until the name fits in 255 bytes, the
// limit of a Linux file system under Wine and, a fortiori, of the 255 UTF-16 units of a Windows
// name; and, when the target's own path fits in kShortPathUnits, until the temporary path fits
// there too, so that a target that can be written directly can also be written through its
// temporary file.
std::string TemporaryPath(const std::string& finalPath, const std::string& suffix);

}  // namespace korvel::platform
