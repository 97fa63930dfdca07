#include "bmp/stream/wide/wide_format.hpp"

#include "korvel/bmp/headers.hpp"
#include "korvel/image/limits.hpp"

namespace korvel::bmp_detail {
namespace {

constexpr std::uint32_t kCompressionRunLengths8 = 1;
constexpr std::uint32_t kCompressionRunLengths4 = 2;
constexpr std::uint32_t kCompressionJpeg = 4;  // in an OS/2 2.x header: 24-bit run lengths
constexpr std::uint32_t kCompressionPng = 5;
constexpr std::uint32_t kCompressionAlphaMasks = 6;  // BI_ALPHABITFIELDS
// The largest header any writer uses (BITMAPV5HEADER); a larger one is read as its first
// 124 bytes, as readers do with headers of later versions.
constexpr std::uint32_t kLargestHeader = 124;

std::uint32_t Le16(const std::uint8_t* b) {
  return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8;
}
std::uint32_t Le32(const std::uint8_t* b) {
  return Le16(b) | Le16(b + 2) << 16;
}

HeaderKind KindOf(std::uint32_t biSize) {
  if (biSize == 12) return HeaderKind::kOs2Version1;
  // OS/2 2.x headers may stop after any field from 16 bytes up to 64; 40 is the Windows one.
  if (biSize == 64 || (biSize >= 16 && biSize < 40)) return HeaderKind::kOs2Version2;
  return HeaderKind::kWindows;
}

LoadStatus CheckCoding(const WideFormat& f) {
  const std::int32_t depth = f.fileDepth;
  const std::uint32_t c = f.compression;
  if (f.kind == HeaderKind::kOs2Version2 && c == kCompressionMasks) return LoadStatus::kHuffman1D;
  if (f.kind == HeaderKind::kOs2Version2 && c == kCompressionJpeg) {
    return LoadStatus::kRunLengths24;
  }
  if (c == kCompressionJpeg) return LoadStatus::kJpegPayload;
  if (c == kCompressionPng) return LoadStatus::kPngPayload;
  if (depth == 64) return LoadStatus::kSixtyFourBits;
  switch (c) {
    case kCompressionNone:
      if (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 || depth == 24 ||
          depth == 32) {
        return LoadStatus::kLoaded;
      }
      return LoadStatus::kUnsupportedBitDepth;
    case kCompressionRunLengths8:
      return depth == 8 ? LoadStatus::kLoaded : LoadStatus::kUnsupportedCompression;
    case kCompressionRunLengths4:
      return depth == 4 ? LoadStatus::kLoaded : LoadStatus::kUnsupportedCompression;
    case kCompressionMasks:
    case kCompressionAlphaMasks:
      return depth == 16 || depth == 32 ? LoadStatus::kLoaded : LoadStatus::kUnsupportedCompression;
    default:
      return LoadStatus::kUnsupportedCompression;
  }
}

void ReadPalette(WideInput& input, std::uint32_t biClrUsed, std::uint32_t bfOffBits,
                 WideFormat& f) {
  const std::int32_t full = std::int32_t{1} << f.fileDepth;
  std::int64_t entries = biClrUsed >= 1 && biClrUsed < std::uint32_t(full) ? biClrUsed : full;
  if (f.kind == HeaderKind::kOs2Version1) entries = full;  // no biClrUsed there
  const int entryBytes = f.kind == HeaderKind::kOs2Version1 ? 3 : 4;
  // Pixels that start before the palette would end cut it short, as other readers cut it
  // (a palette never overlaps the pixels).
  const std::int64_t room = (std::int64_t{bfOffBits} - input.Position()) / entryBytes;
  if (bfOffBits != 0 && room >= 0 && room < entries) entries = room;
  std::int32_t got = 0;
  for (; got < entries; ++got) {
    std::uint8_t e[4] = {0, 0, 0, 0};
    if (input.Read(e, std::size_t(entryBytes)) != std::size_t(entryBytes)) break;
    f.palette[std::size_t(got)] = PixelBgra{e[0], e[1], e[2], e[3]};
  }
  f.paletteEntries = got;
}

}  // namespace

BitField MakeBitField(std::uint32_t mask) {
  BitField field{mask, 0, 0};
  if (mask == 0) return field;
  while ((mask >> field.shift & 1u) == 0) ++field.shift;
  while (field.shift + field.bits < 32 && (mask >> (field.shift + field.bits) & 1u) != 0) {
    ++field.bits;
  }
  return field;
}

LoadStatus ReadWideFormat(WideInput& input, std::int64_t maxPixels, WideFormat& f) {
  std::uint8_t fileHeader[kFileHeaderBytes];
  const std::size_t got = input.Read(fileHeader, sizeof fileHeader);
  if (got >= 2 && Le16(fileHeader) != kBmpSignature) return LoadStatus::kNotBmp;
  if (got < sizeof fileHeader) return LoadStatus::kTruncatedHeader;
  const std::uint32_t bfOffBits = Le32(fileHeader + 10);

  std::uint8_t h[kLargestHeader] = {};
  if (input.Read(h, 4) != 4) return LoadStatus::kTruncatedHeader;
  const std::uint32_t biSize = Le32(h);
  if (biSize < 12) return LoadStatus::kUnknownHeaderSize;
  const std::uint32_t kept = biSize < kLargestHeader ? biSize : kLargestHeader;
  if (input.Read(h + 4, kept - 4) != kept - 4) return LoadStatus::kTruncatedHeader;
  input.Skip(std::int64_t{biSize} - kept);

  f.kind = KindOf(biSize);
  f.headerBytes = biSize;
  std::int64_t height = 0;
  std::uint32_t biClrUsed = 0;
  if (f.kind == HeaderKind::kOs2Version1) {
    f.width = static_cast<std::int32_t>(Le16(h + 4));
    height = Le16(h + 6);  // unsigned: OS/2 1.x has no top-down rows
    f.fileDepth = static_cast<std::int32_t>(Le16(h + 10));
  } else {
    // Fields past a short OS/2 2.x header read as 0, as that format defines them.
    f.width = static_cast<std::int32_t>(Le32(h + 4));
    height = static_cast<std::int32_t>(Le32(h + 8));
    f.fileDepth = static_cast<std::int32_t>(Le16(h + 14));
    f.compression = Le32(h + 16);
    f.xPixelsPerMeter = static_cast<std::int32_t>(Le32(h + 24));
    f.yPixelsPerMeter = static_cast<std::int32_t>(Le32(h + 28));
    biClrUsed = Le32(h + 32);
  }
  if (const LoadStatus coding = CheckCoding(f); coding != LoadStatus::kLoaded) return coding;
  f.topDown = height < 0;
  if (f.topDown) height = -height;  // 64 bits: -INT32_MIN fits and is refused below
  if (f.width < 1 || height < 1) return LoadStatus::kInvalidDimensions;
  if (height > kMaxPixels || f.width * height > kMaxPixels) return LoadStatus::kOverPixelLimit;
  if (f.width * height > maxPixels) return LoadStatus::kOverCallerPixelLimit;
  f.height = static_cast<std::int32_t>(height);

  if (f.compression == kCompressionMasks || f.compression == kCompressionAlphaMasks) {
    f.coding = PixelCoding::kBitFields;
    // A 40-byte header is followed by its masks (three, or four with alpha); larger Windows
    // headers hold them, alpha from 56 bytes up.
    std::uint8_t* masks = h + 40;
    if (biSize == 40) {
      const std::size_t bytes = f.compression == kCompressionAlphaMasks ? 16 : 12;
      if (input.Read(masks, bytes) != bytes) return LoadStatus::kTruncatedHeader;
    }
    const bool hasAlpha = biSize >= 56 || f.compression == kCompressionAlphaMasks;
    for (int i = 0; i < 4; ++i) f.masks[std::size_t(i)] = Le32(masks + 4 * i);
    if (!hasAlpha) f.masks[3] = 0;
  } else if (f.fileDepth == 16) {
    f.masks = {0x7C00, 0x03E0, 0x001F, 0};
  } else if (f.fileDepth == 32) {
    f.masks = {0xFF0000, 0xFF00, 0xFF, 0};
  }
  if (f.compression == kCompressionRunLengths8) f.coding = PixelCoding::kRunLengths8;
  if (f.compression == kCompressionRunLengths4) f.coding = PixelCoding::kRunLengths4;
  // Run-length rows are stored bottom-up only by the format's rule; top-down ones that some
  // writers make anyway are read in their order too.

  if (f.fileDepth <= 8) ReadPalette(input, biClrUsed, bfOffBits, f);
  // The pixels start at bfOffBits, as every reader takes it; an offset that points inside
  // the headers (0 included) is a writer's slip, and the pixels then follow what was read.
  if (bfOffBits > input.Position()) {
    input.Skip(std::int64_t{bfOffBits} - input.Position());
  } else if (bfOffBits >= kFileHeaderBytes + biSize) {
    input.SeekTo(bfOffBits);
  }
  f.pixelsStart = input.Position();
  return LoadStatus::kLoaded;
}

}  // namespace korvel::bmp_detail
