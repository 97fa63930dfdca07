/*
 * Predicts, from a BMP file's bytes alone, the status, resolution, depth, palette and pixels a
 * load should produce, and checks images against that prediction or against their own save.
 * PredictLoad runs the header checks in a fixed order. It then gives a Stream positioned just past
 * the 54 header bytes to one of three decoders. These fill e.pixels as rows of e.width, with the
 * first file row landing in the last grid row. CheckLoad compares a load's status and image with
 * the prediction and the earlier image. CheckSaveRoundTrip saves an image, checks the written
 * bytes field by field and loads them back.
 */
#include "fuzz/support/expected_load.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "fuzz/support/fuzz_support.hpp"
#include "korvel/bmp/headers.hpp"
#include "korvel/bmp/load_status.hpp"
#include "korvel/image/limits.hpp"

namespace korvel::fuzz {
namespace {

// Assembles count bytes little-endian, starting from the highest address: bytes 0x01 0x02 with
// count 2 give 0x0201. The caller keeps at + count within the data.
std::uint32_t Le(const std::uint8_t* bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count; i-- > 0;) value = value << 8 | bytes[at + std::size_t(i)];
  return value;
}

std::uint32_t Le(const std::string& bytes, std::size_t at, int count) {
  return Le(reinterpret_cast<const std::uint8_t*>(bytes.data()), at, count);
}

// Offsets wrap in signed 32-bit arithmetic, as the format's own readers compute them.
std::int32_t Wrap32(std::int64_t value) {
  // Keeps the low 32 bits as a signed value: 2^31 becomes -2^31 and -4 stays -4, so an offset
  // difference can come out negative and then be ignored by Stream::Skip.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

// A model of the buffered stream: a read past the end delivers nothing whole and sets the
// end-of-file indicator, after which nothing more is read; a skip is a seek and may pass the end.
class Stream {
 public:
  Stream(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  // Delivers all count bytes or none. A short read clamps the position to the end and sets eof_,
  // so every later Read fails, even one that would still fit.
  bool Read(std::size_t count, std::uint8_t* out) {
    if (eof_) return false;
    // position_ may already lie past size_ after a Skip, and then any read fails.
    if (position_ > size_ || size_ - position_ < count) {
      position_ = std::max(position_, std::uint64_t{size_});
      eof_ = true;
      return false;
    }
    std::memcpy(out, data_ + position_, count);
    position_ += count;
    return true;
  }
  // Non-positive counts are ignored, so the position never moves back.
  void Skip(std::int64_t count) {
    if (count > 0 && !eof_) position_ += std::uint64_t(count);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  // Starts at 54 because PredictLoad reads the two headers directly and only creates a stream once
  // the data holds at least 54 bytes.
  std::uint64_t position_ = 54;
  bool eof_ = false;
};

// Counts the right shifts that bring the mask down to at most 31: 0x7C00 gives 10, 0x03E0 gives 5
// and 0x001F gives 0. A six-bit mask such as 0x07E0 gives 6, which drops its lowest bit.
std::int32_t Shift(std::uint32_t mask) {
  std::int32_t shift = 0;
  for (; mask > 31; mask >>= 1) ++shift;
  return shift;
}

// Scales an at most five-bit field by 8, giving multiples of 8 up to 248: word 0x7FFF with mask
// 0x7C00 gives 31 * 8 = 248.
std::uint8_t Channel(std::uint32_t word, std::uint32_t mask) {
  return static_cast<std::uint8_t>(((word & mask) >> Shift(mask)) * 8);
}

void DecodeIndexed(ExpectedLoad& e, Stream& stream, std::uint32_t biSize, std::int32_t offBits) {
  const std::int32_t depth = e.bitDepth;
  const std::int32_t full = 1 << depth;
  BitmapImage standard;
  (void)standard.ChangeBitDepth(depth);
  // The standard palette is only a starting point; its entries survive just where a file entry
  // fails to arrive.
  for (std::int32_t i = 0; i < full; ++i) e.palette.push_back(standard.PaletteEntry(i));

  // Larger information headers put the palette after the whole header.
  const bool larger =
      biSize == 52 || biSize == 56 || biSize == 64 || biSize == 108 || biSize == 124;
  // biSize 124 puts the palette at 138; any other size, 40 included, puts it at 54.
  const std::int64_t paletteStart = larger ? 14 + std::int64_t{biSize} : 54;
  stream.Skip(paletteStart - 54);
  // Counts the entries the file holds before offBits: offBits 118 at depth 4 gives (118 - 54) / 4
  // = 16. A negative difference truncates toward zero and clamps to 0.
  std::int32_t n = Wrap32(std::int64_t{offBits} - paletteStart) / 4;
  n = std::clamp(n, 0, full);
  for (std::int32_t i = 0; i < n; ++i) {
    std::uint8_t b[4];
    if (stream.Read(4, b)) e.palette[std::size_t(i)] = PixelBgra{b[0], b[1], b[2], b[3]};
  }
  // Entries the file does not reach become white, not standard.
  for (std::int32_t i = n; i < full; ++i) e.palette[std::size_t(i)] = kWhite;
  // When offBits leaves room for fewer than full entries this value is negative and ignored, so
  // pixel rows begin right after the entries read.
  stream.Skip(Wrap32(std::int64_t{offBits} - paletteStart - 4 * std::int64_t{full}));

  const std::int64_t rowLength = RowLength(depth, e.width);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(rowLength));
  // Rows are read whole. The first row that does not arrive whole ends decoding, leaving it and
  // every row above it white.
  for (std::int32_t r = e.height - 1; r >= 0; --r) {
    if (!stream.Read(row.size(), row.data())) return;
    for (std::int32_t c = 0; c < e.width; ++c) {
      const std::int64_t bit = std::int64_t{c} * depth;
      const unsigned byte = row[std::size_t(bit / 8)];
      // Pixels are packed from the most significant bit: at depth 4, column 3 is bit 12, so byte 1
      // is shifted by 0 and masked with 15, giving its low nibble.
      const unsigned index = (byte >> (8 - depth - bit % 8)) & unsigned(full - 1);
      e.pixels[std::size_t(r) * std::size_t(e.width) + std::size_t(c)] = e.palette[index];
    }
  }
}

void Decode16(ExpectedLoad& e, Stream& stream, std::uint32_t compression, std::int32_t offBits) {
  // Counts the bytes between the header and the pixel data. With compression 3 the 12 mask bytes
  // read below count against them, so offBits 66 gives 0.
  std::int32_t skip = Wrap32(std::int64_t{offBits} - 54);
  if (compression == 3) skip = Wrap32(std::int64_t{skip} - 12);
  std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (compression != 0) {
    for (std::uint32_t& mask : masks) {
      std::uint8_t b[2];
      // Only the low two bytes of each four-byte mask are used. A mask that does not arrive keeps
      // its 5-5-5 default.
      if (stream.Read(2, b)) mask = Le(b, 0, 2);
      stream.Read(2, b);
    }
  }
  stream.Skip(skip);
  // The word in force before any arrives is black; a word that does not arrive whole leaves the
  // previous one in force for every remaining pixel.
  std::uint32_t word = 0;
  // Rows are padded to a multiple of 4 bytes: width 3 gives 6 bytes and a pad of 2.
  const std::int32_t pad = (4 - (2 * e.width) % 4) % 4;
  for (std::int32_t r = e.height - 1; r >= 0; --r) {
    for (std::int32_t c = 0; c < e.width; ++c) {
      std::uint8_t b[2];
      if (stream.Read(2, b)) word = Le(b, 0, 2);
      PixelBgra& p = e.pixels[std::size_t(r) * std::size_t(e.width) + std::size_t(c)];
      p.red = Channel(word, masks[0]);
      p.green = Channel(word, masks[1]);
      p.blue = Channel(word, masks[2]);
    }
    for (std::int32_t i = 0; i < pad; ++i) {
      std::uint8_t b;
      stream.Read(1, &b);
    }
  }
}

void DecodeDirect(ExpectedLoad& e, Stream& stream, std::int32_t offBits) {
  stream.Skip(Wrap32(std::int64_t{offBits} - 54));
  const std::size_t bytesPerPixel = std::size_t(e.bitDepth / 8);
  const std::int64_t rowLength = RowLength(e.bitDepth, e.width);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(rowLength));
  for (std::int32_t r = e.height - 1; r >= 0; --r) {
    if (!stream.Read(row.size(), row.data())) return;
    for (std::int32_t c = 0; c < e.width; ++c) {
      const std::uint8_t* b = row.data() + bytesPerPixel * std::size_t(c);
      PixelBgra& p = e.pixels[std::size_t(r) * std::size_t(e.width) + std::size_t(c)];
      // At 24 bits the alpha stays that of the white the grid was filled with.
      p = PixelBgra{b[0], b[1], b[2], e.bitDepth == 32 ? b[3] : p.alpha};
    }
  }
}

}  // namespace

// The order of the checks decides which status wins when several apply: compression 1 with depth 7
// reports the compression.
ExpectedLoad PredictLoad(const std::uint8_t* data, std::size_t size) {
  ExpectedLoad e;
  // A file shorter than two bytes keeps the initial "BM" and fails as a short header.
  if (size >= 2 && Le(data, 0, 2) != kBmpSignature) {
    e.status = LoadStatus::kNotBmp;
    return e;
  }
  if (size < 54) {
    e.status = LoadStatus::kTruncatedHeader;
    return e;
  }
  // From here on the resolution comes from the file, even when a later check refuses the picture,
  // and CheckLoad expects it.
  e.resolutionFromFile = true;
  e.xPixelsPerMeter = static_cast<std::int32_t>(Le(data, 38, 4));
  e.yPixelsPerMeter = static_cast<std::int32_t>(Le(data, 42, 4));
  const std::uint32_t compression = Le(data, 30, 4);
  const std::uint32_t depth = Le(data, 28, 2);
  const auto width = static_cast<std::int32_t>(Le(data, 18, 4));
  const auto height = static_cast<std::int32_t>(Le(data, 22, 4));
  // Compression 3 passes only at 16 bits, and 1, 2 and anything above 3 are refused outright.
  if (compression == 1 || compression == 2 || compression > 3 ||
      (compression == 3 && depth != 16)) {
    e.status = LoadStatus::kUnsupportedCompression;
    return e;
  }
  if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32) {
    e.status = LoadStatus::kUnsupportedBitDepth;
    return e;
  }
  // Both values are signed, so a negative height, as top-down files have, is refused here.
  if (width < 1 || height < 1) {
    e.status = LoadStatus::kInvalidDimensions;
    return e;
  }
  // Computed in 64 bits, so 65536 x 65536 cannot overflow before the comparison.
  if (std::int64_t{width} * height > kMaxPixels) {
    e.status = LoadStatus::kOverPixelLimit;
    return e;
  }
  e.bitDepth = static_cast<std::int32_t>(depth);
  e.width = width;
  e.height = height;
  // Every pixel starts white, which is what rows the data never delivers keep.
  e.pixels.assign(std::size_t(width) * std::size_t(height), kWhite);
  Stream stream(data, size);
  // Read as signed, so a huge offset wraps negative and the skips based on it are ignored.
  const auto offBits = static_cast<std::int32_t>(Le(data, 10, 4));
  if (depth <= 8) {
    DecodeIndexed(e, stream, Le(data, 14, 4), offBits);
  } else if (depth == 16) {
    Decode16(e, stream, compression, offBits);
  } else {
    DecodeDirect(e, stream, offBits);
  }
  return e;
}

void CheckLoad(const ExpectedLoad& e, LoadStatus status, const BitmapImage& image,
               const BitmapImage& before, std::int32_t xBefore, std::int32_t yBefore) {
  KORVEL_FUZZ_CHECK(status == e.status);
  // resolutionFromFile is false only for kNotBmp and kTruncatedHeader, and then the earlier
  // resolution must remain.
  if (e.resolutionFromFile) {
    KORVEL_FUZZ_CHECK(image.XPixelsPerMeter() == e.xPixelsPerMeter);
    KORVEL_FUZZ_CHECK(image.YPixelsPerMeter() == e.yPixelsPerMeter);
  } else {
    KORVEL_FUZZ_CHECK(image.XPixelsPerMeter() == xBefore);
    KORVEL_FUZZ_CHECK(image.YPixelsPerMeter() == yBefore);
  }
  if (status == LoadStatus::kNotBmp) {
    // Untouched: size, depth, palette and pixels as they were.
    KORVEL_FUZZ_CHECK(image.Width() == before.Width() && image.Height() == before.Height());
    KORVEL_FUZZ_CHECK(image.BitDepth() == before.BitDepth());
    // All 256 indexes are compared whatever the depth, since PaletteEntry answers white outside
    // either image's palette.
    for (std::int32_t i = 0; i < 256; ++i) {
      KORVEL_FUZZ_CHECK(image.PaletteEntry(i) == before.PaletteEntry(i));
    }
    for (std::int32_t c = 0; c < image.Width(); ++c) {
      for (std::int32_t r = 0; r < image.Height(); ++r) {
        KORVEL_FUZZ_CHECK(image.PixelValue(c, r) == before.PixelValue(c, r));
      }
    }
    return;
  }
  // Every other refusal, kTruncatedHeader included, must leave the reset image.
  if (status != LoadStatus::kLoaded) {
    // Reset: one white pixel at 1 bit with the standard 1-bit palette.
    BitmapImage reset;
    (void)reset.ChangeBitDepth(1);
    KORVEL_FUZZ_CHECK(image.Width() == 1 && image.Height() == 1 && image.BitDepth() == 1);
    KORVEL_FUZZ_CHECK(image.PaletteEntry(0) == reset.PaletteEntry(0));
    KORVEL_FUZZ_CHECK(image.PaletteEntry(1) == reset.PaletteEntry(1));
    KORVEL_FUZZ_CHECK(image.PixelValue(0, 0) == kWhite);
    return;
  }
  KORVEL_FUZZ_CHECK(image.Width() == e.width && image.Height() == e.height);
  KORVEL_FUZZ_CHECK(std::int64_t{image.Width()} * image.Height() <= kMaxPixels);
  KORVEL_FUZZ_CHECK(image.BitDepth() == e.bitDepth);
  KORVEL_FUZZ_CHECK(image.HasPalette() == !e.palette.empty());
  for (std::size_t i = 0; i < e.palette.size(); ++i) {
    KORVEL_FUZZ_CHECK(image.PaletteEntry(static_cast<std::int32_t>(i)) == e.palette[i]);
  }
  for (std::int32_t c = 0; c < e.width; ++c) {
    // Column(c) gives the image's storage for one column, indexed by row.
    const PixelBgra* column = image.Column(c);
    for (std::int32_t r = 0; r < e.height; ++r) {
      KORVEL_FUZZ_CHECK(column[r] ==
                        e.pixels[std::size_t(r) * std::size_t(e.width) + std::size_t(c)]);
    }
  }
}

void CheckSaveRoundTrip(BitmapImage& image, const char* path) {
  KORVEL_FUZZ_CHECK(image.SaveToFile(path));
  const std::string file = ReadBytes(path);
  const std::int32_t depth = image.BitDepth(), width = image.Width(), height = image.Height();
  const std::int64_t rowLength = RowLength(depth, width);
  // Palette bytes at indexed depths, three four-byte masks at 16 bits and nothing otherwise: depth
  // 4 gives 64 and an offset of 118.
  const std::int64_t extra = depth <= 8 ? 4 * (std::int64_t{1} << depth) : depth == 16 ? 12 : 0;
  const std::int64_t size = 54 + extra + rowLength * height;
  KORVEL_FUZZ_CHECK(std::int64_t(file.size()) == size);
  KORVEL_FUZZ_CHECK(Le(file, 0, 2) == kBmpSignature);
  KORVEL_FUZZ_CHECK(Le(file, 2, 4) == file.size());  // bfSize
  KORVEL_FUZZ_CHECK(Le(file, 10, 4) == 54 + extra);  // bfOffBits
  // The saver always writes the 40-byte information header with one plane and, only at 16 bits,
  // compression 3.
  KORVEL_FUZZ_CHECK(Le(file, 14, 4) == 40);
  KORVEL_FUZZ_CHECK(Le(file, 26, 2) == 1);
  KORVEL_FUZZ_CHECK(Le(file, 30, 4) == (depth == 16 ? 3u : 0u));
  KORVEL_FUZZ_CHECK(Le(file, 34, 4) == rowLength * height);  // biSizeImage
  const std::int32_t x = image.XPixelsPerMeter(), y = image.YPixelsPerMeter();
  // A resolution of 0 is written as 3780.
  KORVEL_FUZZ_CHECK(Le(file, 38, 4) == static_cast<std::uint32_t>(x != 0 ? x : 3780));
  KORVEL_FUZZ_CHECK(Le(file, 42, 4) == static_cast<std::uint32_t>(y != 0 ? y : 3780));
  KORVEL_FUZZ_CHECK(Le(file, 46, 4) == 0 && Le(file, 50, 4) == 0);
  // Pad bytes after the last pixel of every row are zero.
  const std::int64_t used = (std::int64_t{depth} * width + 7) / 8;
  for (std::int64_t r = 0; r < height; ++r) {
    for (std::int64_t i = used; i < rowLength; ++i) {
      KORVEL_FUZZ_CHECK(file[std::size_t(54 + extra + r * rowLength + i)] == 0);
    }
  }

  BitmapImage back;
  KORVEL_FUZZ_CHECK(back.Load(path) == LoadStatus::kLoaded);
  KORVEL_FUZZ_CHECK(back.Width() == width && back.Height() == height);
  KORVEL_FUZZ_CHECK(back.BitDepth() == depth);
  std::unordered_map<std::uint32_t, PixelBgra> matched;  // indexed: colour -> palette entry
  for (std::int32_t c = 0; c < width; ++c) {
    for (std::int32_t r = 0; r < height; ++r) {
      const PixelBgra p = image.PixelValue(c, r);
      PixelBgra want = p;
      if (depth == 24) {
        // A 24-bit file stores no alpha, so it reads back as 0.
        want.alpha = 0;
      } else if (depth == 16) {
        // A 16-bit file keeps only the top five bits of each channel and no alpha.
        want = PixelBgra{std::uint8_t(p.blue & 0xF8), std::uint8_t(p.green & 0xF8),
                         std::uint8_t(p.red & 0xF8), 0};
      } else if (depth <= 8) {
        const std::uint32_t key =
            std::uint32_t{p.blue} | std::uint32_t{p.green} << 8 | std::uint32_t{p.red} << 16;
        auto found = matched.find(key);
        if (found == matched.end()) {
          // An indexed save stores the nearest palette index, so the pixel reads back as that
          // entry. Alpha plays no part in the key.
          found = matched.emplace(key, image.PaletteEntry(image.NearestPaletteIndex(p))).first;
        }
        want = found->second;
      }
      KORVEL_FUZZ_CHECK(back.PixelValue(c, r) == want);
    }
  }
}

}  // namespace korvel::fuzz
