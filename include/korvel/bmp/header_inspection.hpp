// Reading the headers of a named file without loading its pixels. Nothing is validated: the
// first 14 bytes come back as the file header and bytes 14 to 53 as the information header.
#pragma once

#include <cstdint>

#include "korvel/bmp/headers.hpp"

namespace korvel {

// A file that cannot be opened answers the defaults with bfType 0.
FileHeader ReadFileHeaderOf(const char* path);
// A file that cannot be opened answers the defaults unchanged.
InfoHeader ReadInfoHeaderOf(const char* path);
std::uint16_t BitDepthOfFile(const char* path);

// Both headers through one open and one pass over the first 54 bytes, so that a pipe or a
// terminal gives what a file gives; fields past the end keep their defaults. Answers how many of
// those 54 bytes the file held, or -1 when it cannot be opened (a directory included), and then
// *openError, when given, receives the system's errno (EISDIR for a directory).
std::int64_t ReadHeadersOf(const char* path, FileHeader& fileHeader, InfoHeader& infoHeader,
                           int* openError = nullptr);

}  // namespace korvel
