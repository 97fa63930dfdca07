/*
 * Prints the information header kinds that the 40-byte field list does not cover, reading straight
 * from the raw little-endian bytes. Each kind is a table of FieldSpec entries (name, width,
 * signedness) in stored order. PrintHeaderKindFields picks the table and byte range from biSize,
 * and also from the compression for a 40-byte header. PrintFields then walks the table and decodes
 * each field with Le. A field inside the header's declared size but beyond the bytes read is
 * printed as past the end instead of with a value.
 */
#include "cli/inspect_header_kinds.hpp"

#include <cinttypes>
#include <cstdio>
#include <iterator>
#include <string_view>

namespace korvel::cli {
namespace {

// The cast in PrintFields sign-extends from 32 bits, and every signed entry in these tables is 4
// bytes wide.
struct FieldSpec {
  const char* name;
  int bytes;  // 2 or 4
  bool isSigned;
};

// Fields in the order they are stored, from byte 14 of the file.
constexpr FieldSpec kOs2Version1[] = {
    {"bcSize", 4, false},   {"bcWidth", 2, false},    {"bcHeight", 2, false},
    {"bcPlanes", 2, false}, {"bcBitCount", 2, false},
};
// The widths add up to 64 bytes. A shorter OS/2 2.x header shows only the fields that fit wholly
// inside it, so a 16-byte one ends at cBitCount.
constexpr FieldSpec kOs2Version2[] = {
    {"cbFix", 4, false},
    {"cx", 4, true},
    {"cy", 4, true},
    {"cPlanes", 2, false},
    {"cBitCount", 2, false},
    {"ulCompression", 4, false},
    {"cbImage", 4, false},
    {"cxResolution", 4, true},
    {"cyResolution", 4, true},
    {"cclrUsed", 4, false},
    {"cclrImportant", 4, false},
    {"usUnits", 2, false},
    {"usReserved", 2, false},
    {"usRecording", 2, false},
    {"usRendering", 2, false},
    {"cSize1", 4, false},
    {"cSize2", 4, false},
    {"ulColorEncoding", 4, false},
    {"ulIdentifier", 4, false},
};
// After the 40 bytes every Windows header shares (bV5 names; a 52-byte header stops after the
// blue mask, a 56-byte one after alpha, a 108-byte one after the gammas).
constexpr FieldSpec kWindowsTail[] = {
    {"RedMask", 4, false},       {"GreenMask", 4, false},     {"BlueMask", 4, false},
    {"AlphaMask", 4, false},     {"CSType", 4, false},        {"EndpointRedX", 4, true},
    {"EndpointRedY", 4, true},   {"EndpointRedZ", 4, true},   {"EndpointGreenX", 4, true},
    {"EndpointGreenY", 4, true}, {"EndpointGreenZ", 4, true}, {"EndpointBlueX", 4, true},
    {"EndpointBlueY", 4, true},  {"EndpointBlueZ", 4, true},  {"GammaRed", 4, false},
    {"GammaGreen", 4, false},    {"GammaBlue", 4, false},     {"Intent", 4, false},
    {"ProfileData", 4, false},   {"ProfileSize", 4, false},   {"Reserved", 4, false},
};

// Builds the value from the last byte down so the first byte lands lowest: the bytes 42 4D give
// 0x4D42.
std::uint32_t Le(const std::uint8_t* b, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes; i-- > 0;) value = value << 8 | b[i];
  return value;
}

// Prints `count` fields starting at file offset `at`, up to `end` (exclusive); masks in hex.
std::size_t PrintFields(const char* prefix, const FieldSpec* fields, std::size_t count,
                        const std::uint8_t* bytes, std::size_t got, std::size_t at,
                        std::size_t end) {
  // Stops at the first field that would cross end, so a field cut by the header size is dropped.
  // For example, biSize 20 gives end 34, and the six fields from cbFix to ulCompression fill
  // 14..34, so cbImage is never shown.
  for (std::size_t i = 0; i < count && at + std::size_t(fields[i].bytes) <= end; ++i) {
    const FieldSpec& f = fields[i];
    char name[40];
    std::snprintf(name, sizeof name, "%s%s", prefix, f.name);
    // The field lies inside the header's declared size but beyond the bytes that were read.
    if (at + std::size_t(f.bytes) > got) {
      std::printf("  %-16s (past the end of the file)\n", name);
    } else {
      const std::uint32_t raw = Le(bytes + at, f.bytes);
      const std::int64_t value = f.isSigned ? std::int64_t{std::int32_t(raw)} : std::int64_t{raw};
      // Chosen by name: the four *Mask fields print as eight hex digits.
      const bool mask = std::string_view(f.name).find("Mask") != std::string_view::npos;
      if (mask) {
        std::printf("  %-16s 0x%08" PRIX32 "\n", name, raw);
      } else {
        std::printf("  %-16s %" PRId64 "\n", name, value);
      }
    }
    // The offset advances for a missing field too, so the fields after it keep their places.
    at += std::size_t(f.bytes);
  }
  return at;
}

}  // namespace

bool HasOwnFieldNames(std::uint32_t biSize) {
  // 12 is the OS/2 1.x size, and 16 to 39 or 64 are OS/2 2.x sizes. 40, 52, 56, 108, 124 and every
  // other size take the Windows path or print nothing.
  return biSize == 12 || biSize == 64 || (biSize >= 16 && biSize < 40);
}

void PrintHeaderKindFields(const std::uint8_t* bytes, std::size_t got) {
  constexpr std::size_t kInfoStart = 14;
  // biSize is 0 when bytes 14..17 were not read. That matches no kind and ends at the biSize <= 40
  // return.
  const std::uint32_t biSize = got >= kInfoStart + 4 ? Le(bytes + kInfoStart, 4) : 0;
  const std::size_t end = kInfoStart + biSize;
  if (biSize == 12) {
    std::printf(" information header (OS/2 1.x, 12 bytes)\n");
    PrintFields("", kOs2Version1, std::size(kOs2Version1), bytes, got, kInfoStart, end);
    return;
  }
  if (HasOwnFieldNames(biSize)) {
    std::printf(" information header (OS/2 2.x, %" PRIu32 " bytes)\n", biSize);
    PrintFields("", kOs2Version2, std::size(kOs2Version2), bytes, got, kInfoStart, end);
    return;
  }
  // The compression sits 16 bytes into the header (file offset 30) and counts as 0 when those
  // bytes are missing.
  const std::uint32_t compression = got >= kInfoStart + 20 ? Le(bytes + kInfoStart + 16, 4) : 0;
  if (biSize == 40 && (compression == 3 || compression == 6)) {
    std::printf(" bit masks (after the header)\n");
    // The masks follow the 40-byte header at file offset 54: compression 3 gives red, green and
    // blue at 54, 58 and 62, and compression 6 adds alpha at 66.
    PrintFields("", kWindowsTail, compression == 6 ? 4 : 3, bytes, got, kInfoStart + 40,
                kInfoStart + 56);
    return;
  }
  if (biSize <= 40) return;
  // Sizes of 108 and up get the bV4 or bV5 prefix. The 52- and 56-byte headers use the bare names.
  const char* prefix = biSize >= 124 ? "bV5" : biSize >= 108 ? "bV4" : "";
  std::printf(" rest of the information header (%" PRIu32 " bytes)\n", biSize);
  // end is capped at a 124-byte header, so a larger biSize shows only the 21 known fields. biSize
  // 56 gives end 70: RedMask to AlphaMask.
  PrintFields(prefix, kWindowsTail, std::size(kWindowsTail), bytes, got, kInfoStart + 40,
              end < kInfoStart + 124 ? end : kInfoStart + 124);
}

}  // namespace korvel::cli
