// The information headers other than the 40-byte one, field by field under their own names: OS/2
// 1.x (12 bytes), OS/2 2.x (16 to 64 bytes), and the Windows headers of 52, 56, 108 and 124 bytes
// with their bit masks, or the masks that follow a 40-byte header.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvel::cli {

// True for a header whose fields are not the 40-byte header's (OS/2 1.x and 2.x): its own
// section replaces the usual one.
bool HasOwnFieldNames(std::uint32_t biSize);
// Prints the header kind's own section, or the masks and colour-space fields of a Windows header,
// from the file's first `got` bytes at `bytes` (fields past them are said to be missing).
void PrintHeaderKindFields(const std::uint8_t* bytes, std::size_t got);

}  // namespace korvel::cli
