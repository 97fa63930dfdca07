// The public row reader and writer on any bytes. The reader must answer what Load answers and
// hand out, bottom row first, exactly the rows of the loaded image; the writer, fed those rows at
// a depth the last input byte chooses, must write the bytes SaveToFile writes for the image at
// that depth.
//   Fuzz:   cmake --preset fuzz && cmake --build --preset fuzz &&
//           build/fuzz/fuzz/row_files_fuzzer build/fuzz/corpus/row_files fuzz/corpus samples
//   Replay: ctest --preset release -R FuzzReplay.row_files
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/support/fuzz_support.hpp"
#include "korvel/bmp/load_status.hpp"
#include "korvel/bmp/row_files.hpp"
#include "korvel/bmp/save_status.hpp"
#include "korvel/image/bitmap_image.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvel;
  static const std::string streamed = fuzz::ScratchPath("streamed.bmp");
  static const std::string saved = fuzz::ScratchPath("saved.bmp");
  fuzz::TailBytes options(data, size);
  const std::uint8_t depthChoice = options.Byte();
  const std::size_t fileSize = options.FrontSize();

  BitmapImage image;
  const LoadStatus loaded = image.Load(data, fileSize);
  BmpRowReader reader;
  KORVEL_FUZZ_CHECK(reader.Open(data, fileSize) == loaded);
  std::vector<PixelBgra> row(std::size_t(reader.Width() > 0 ? reader.Width() : 1));
  if (loaded != LoadStatus::kLoaded) {
    KORVEL_FUZZ_CHECK(!reader.ReadRow(row.data()));
    return 0;
  }
  KORVEL_FUZZ_CHECK(reader.BitDepth() == image.BitDepth());
  KORVEL_FUZZ_CHECK(reader.Width() == image.Width() && reader.Height() == image.Height());
  KORVEL_FUZZ_CHECK(reader.XPixelsPerMeter() == image.XPixelsPerMeter());
  KORVEL_FUZZ_CHECK(reader.YPixelsPerMeter() == image.YPixelsPerMeter());
  for (std::int32_t i = 0; i < 256; ++i) {
    KORVEL_FUZZ_CHECK(reader.PaletteEntry(i) == image.PaletteEntry(i));
  }

  const std::int32_t depths[] = {1, 4, 8, 16, 24, 32};
  const std::int32_t depth = depths[depthChoice % 6];
  BmpRowWriter writer;
  KORVEL_FUZZ_CHECK(writer
                        .Open(streamed.c_str(), depth, image.Width(), image.Height(), nullptr,
                              image.XPixelsPerMeter(), image.YPixelsPerMeter())
                        .status == SaveStatus::kSaved);
  for (std::int32_t r = image.Height() - 1; r >= 0; --r) {
    // A row the data does not hold reads white with alpha 0, as the image holds it.
    (void)reader.ReadRow(row.data());
    for (std::int32_t c = 0; c < image.Width(); ++c) {
      KORVEL_FUZZ_CHECK(row[std::size_t(c)] == image.PixelValue(c, r));
    }
    KORVEL_FUZZ_CHECK(writer.WriteRow(row.data()));
  }
  KORVEL_FUZZ_CHECK(!reader.ReadRow(row.data()));  // past the height
  KORVEL_FUZZ_CHECK(reader.Close().status == LoadStatus::kLoaded);
  KORVEL_FUZZ_CHECK(writer.Close().status == SaveStatus::kSaved);

  // The image at the chosen depth takes that depth's standard palette, as the writer without a
  // palette does.
  KORVEL_FUZZ_CHECK(image.ChangeBitDepth(depth));
  KORVEL_FUZZ_CHECK(image.SaveToFile(saved.c_str()));
  KORVEL_FUZZ_CHECK(fuzz::ReadBytes(streamed) == fuzz::ReadBytes(saved));
  return 0;
}
