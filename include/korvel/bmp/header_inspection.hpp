// Reading the headers of a named file without loading its pixels. Nothing is validated: the
// first 14 bytes come back as the file header and bytes 14 to 53 as the information header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "korvel/bmp/headers.hpp"
#include "korvel/bmp/load_status.hpp"

namespace korvel {

// A file that cannot be opened answers the defaults with bfType 0.
FileHeader ReadFileHeaderOf(const char* path);
// A file that cannot be opened answers the defaults unchanged.
InfoHeader ReadInfoHeaderOf(const char* path);
std::uint16_t BitDepthOfFile(const char* path);

// Both headers through one open and one pass over the first 54 bytes, so that a pipe or a
// terminal gives what a file gives; fields past the end keep their defaults. *bytes, when given,
// receives how many of those 54 bytes the file held. Answers kLoaded, kCannotOpen when the file
// cannot be opened (a directory included, errno EISDIR) or kReadFailed when the system failed
// the read, with the errno.
LoadResult ReadHeadersOf(const char* path, FileHeader& fileHeader, InfoHeader& infoHeader,
                         std::int64_t* bytes = nullptr);
// The same, also keeping the first `size` bytes of the file in bytes[0 .. size - 1] (those past
// its end are 0), for the header kinds longer than 40 bytes and their bit masks; *bytesRead
// then counts how many of the `size` bytes the file held.
LoadResult ReadHeaderBytesOf(const char* path, std::uint8_t* bytes, std::size_t size,
                             FileHeader& fileHeader, InfoHeader& infoHeader,
                             std::int64_t* bytesRead = nullptr);

}  // namespace korvel
