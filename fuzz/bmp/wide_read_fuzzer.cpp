// Reading any bytes widely (Formats::kWide): top-down rows, RLE, bit fields, OS/2 headers and
// 2 bits per pixel. Holds the reading to what it can check from outside:
// - a file the strict reading accepts loads identically, pixel and palette entry for entry;
// - an accepted picture is within the pixel limit, at a depth the image holds;
// - the row reader hands out exactly Height() rows of exactly Width() pixels (a guard past the
//   row stays untouched, whatever a run-length stream says), equal to the loaded image's rows;
// - reading the same bytes from a file (which seeks for top-down rows) gives the same picture.
// Reads past the input are caught by AddressSanitizer: the input is the fuzzer's own buffer.
//   Fuzz:   cmake --preset fuzz && cmake --build --preset fuzz &&
//           build/fuzz/fuzz/wide_read_fuzzer build/fuzz/corpus/wide_read fuzz/corpus samples
//   Replay: ctest --preset release -R FuzzReplay.wide_read
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/support/fuzz_support.hpp"
#include "korvel/bmp/load_status.hpp"
#include "korvel/bmp/read_options.hpp"
#include "korvel/bmp/row_files.hpp"
#include "korvel/image/bit_depths.hpp"
#include "korvel/image/bitmap_image.hpp"

namespace {

using namespace korvel;

bool SamePixel(PixelBgra a, PixelBgra b) {
  return a.blue == b.blue && a.green == b.green && a.red == b.red && a.alpha == b.alpha;
}

bool SameImage(const BitmapImage& a, const BitmapImage& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.BitDepth() != b.BitDepth() ||
      a.XPixelsPerMeter() != b.XPixelsPerMeter() || a.YPixelsPerMeter() != b.YPixelsPerMeter()) {
    return false;
  }
  if (IsIndexedDepth(a.BitDepth())) {
    for (std::int32_t i = 0; i < a.ColorCount(); ++i) {
      if (!SamePixel(a.PaletteEntry(i), b.PaletteEntry(i))) return false;
    }
  }
  for (std::int32_t y = 0; y < a.Height(); ++y) {
    for (std::int32_t x = 0; x < a.Width(); ++x) {
      if (!SamePixel(a.PixelValue(x, y), b.PixelValue(x, y))) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = fuzz::ScratchPath("wide.bmp");
  // The whole input is the file; its last byte also chooses whether a file is read too.
  const bool alsoFromFile = size > 0 && (data[size - 1] & 7) == 0;
  const std::size_t fileSize = size;

  ReadOptions wide;
  wide.formats = Formats::kWide;
  BitmapImage image;
  const LoadStatus status = image.Load(data, fileSize, wide);

  BitmapImage strictImage;
  if (strictImage.Load(data, fileSize) == LoadStatus::kLoaded) {
    KORVEL_FUZZ_CHECK(status == LoadStatus::kLoaded);
    KORVEL_FUZZ_CHECK(SameImage(image, strictImage));
  }
  if (status != LoadStatus::kLoaded) return 0;
  KORVEL_FUZZ_CHECK(IsSupportedDepth(image.BitDepth()));
  KORVEL_FUZZ_CHECK(image.Width() >= 1 && image.Height() >= 1);
  KORVEL_FUZZ_CHECK(std::int64_t{image.Width()} * image.Height() <= kMaxPixels);

  BmpRowReader reader;
  KORVEL_FUZZ_CHECK(reader.Open(data, fileSize, wide) == LoadStatus::kLoaded);
  KORVEL_FUZZ_CHECK(reader.Width() == image.Width() && reader.Height() == image.Height());
  constexpr std::size_t kGuard = 8;
  const PixelBgra guard{0xA5, 0x5A, 0xC3, 0x3C};
  std::vector<PixelBgra> row(std::size_t(reader.Width()) + kGuard, guard);
  for (std::int32_t k = 0; k < reader.Height(); ++k) {
    const bool present = reader.ReadRow(row.data());
    for (std::size_t g = 0; g < kGuard; ++g) {
      KORVEL_FUZZ_CHECK(SamePixel(row[std::size_t(reader.Width()) + g], guard));
    }
    // A row past the data is white with alpha 0 in the row reader and in the image alike.
    const std::int32_t y = reader.Height() - 1 - k;
    for (std::int32_t x = 0; x < reader.Width(); ++x) {
      KORVEL_FUZZ_CHECK(SamePixel(row[std::size_t(x)], image.PixelValue(x, y)));
    }
    (void)present;
  }
  KORVEL_FUZZ_CHECK(!reader.ReadRow(row.data()));  // no row beyond the height

  if (alsoFromFile) {
    fuzz::WriteBytes(path, data, fileSize);
    BitmapImage fromFile;
    KORVEL_FUZZ_CHECK(fromFile.Load(path.c_str(), wide).status == LoadStatus::kLoaded);
    KORVEL_FUZZ_CHECK(SameImage(fromFile, image));
  }
  return 0;
}
