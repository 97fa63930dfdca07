// The filter on stored file rows at every depth, on the benchmark scene, and at 16, 24 and 32
// bits on the noisy plasma too, where whether a pixel whitens follows no pattern a processor can
// predict; threshold 30 as the Pallisk benchmark uses: all rows of one file, bottom row first,
// each copied into one row buffer as a reader hands it out, and whitened into one reused output
// row.
//   build/bench/bench/korvel_bench --benchmark_filter=RowWhitener
// The rows are checked once against load + WhitenFlatAreas + SaveToFile before timing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "korvel/bmp/headers.hpp"
#include "korvel/ops/whiten_flat_areas.hpp"
#include "ops/row_whitener.hpp"
#include "support/plasma.hpp"
#include "support/scene.hpp"

namespace {

using korvel::BitmapImage;

constexpr std::int32_t kThreshold = 30;

// The file SaveToFile writes for `image`; with `reload`, `image` becomes that file as loaded.
std::string Saved(BitmapImage& image, bool reload) {
  const std::string path = std::string(P_tmpdir) + "/korvel-row-whitener.bmp";
  std::string bytes;
  if (image.SaveToFile(path.c_str()) && (!reload || image.LoadFromFile(path.c_str()))) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::remove(path.c_str());
  return bytes;
}

std::size_t PixelOffset(const std::string& file) {
  return std::size_t(std::uint8_t(file[10])) | std::size_t(std::uint8_t(file[11])) << 8;
}

// The plasma as it is, at 16, 24 or 32 bits (saving at 16 bits drops the low bits).
BitmapImage PlasmaPicture(std::int32_t width, std::int32_t height, std::int32_t depth) {
  BitmapImage image;
  if (depth <= 8 || !image.ChangeBitDepth(depth) || !image.Resize(width, height)) std::abort();
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      (void)image.StorePixel(x, y, korvel::bench::Plasma(x, y, width, height));
    }
  }
  return image;
}

void BM_RowWhitener(benchmark::State& state,
                    BitmapImage (*picture)(std::int32_t, std::int32_t, std::int32_t)) {
  const auto depth = static_cast<std::int32_t>(state.range(0));
  const auto height = static_cast<std::int32_t>(state.range(1));
  BitmapImage image = picture(height * 4 / 3, height, depth);
  const std::string source = Saved(image, true);
  korvel::WhitenFlatAreas(image, kThreshold);
  const std::string expected = Saved(image, false);

  std::vector<korvel::PixelBgra> palette;
  for (std::int32_t i = 0; i < 256; ++i) palette.push_back(image.PaletteEntry(i));
  const std::uint16_t masks[3] = {0xF800, 0x07E0, 0x001F};  // as saved at 16 bits
  const auto rowLength = std::size_t(korvel::RowLength(depth, image.Width()));
  const auto* rows = reinterpret_cast<const std::uint8_t*>(source.data() + PixelOffset(source));
  std::vector<std::uint8_t> target(rowLength);

  korvel::RowWhitener check(depth, image.Width(), palette.data(), masks, kThreshold);
  std::string whitened;
  for (std::int32_t k = 0; k < image.Height(); ++k) {
    check.WhitenRow(rows + std::size_t(k) * rowLength, target.data());
    whitened.append(reinterpret_cast<const char*>(target.data()), rowLength);
  }
  if (source.empty() || expected.empty() || whitened != expected.substr(PixelOffset(expected))) {
    state.SkipWithError("whitened rows differ from load + WhitenFlatAreas + SaveToFile");
    return;
  }

  // Each row is copied into one buffer first, as a reader hands rows out: the filter then
  // reads it from cache, not from the whole file in memory.
  std::vector<std::uint8_t> row(rowLength);
  for (auto _ : state) {
    korvel::RowWhitener whitener(depth, image.Width(), palette.data(), masks, kThreshold);
    for (std::int32_t k = 0; k < image.Height(); ++k) {
      std::memcpy(row.data(), rows + std::size_t(k) * rowLength, rowLength);
      whitener.WhitenRow(row.data(), target.data());
      benchmark::ClobberMemory();
    }
  }
  const std::int64_t pixels = std::int64_t{image.Width()} * image.Height();
  state.SetItemsProcessed(state.iterations() * pixels);
  state.SetBytesProcessed(state.iterations() * std::int64_t(rowLength) * image.Height());
}

}  // namespace

// Input: the benchmark scene, 4:3, at each depth, and the plasma at the direct depths; the
// whitener is made afresh per iteration, as once per file.
BENCHMARK_CAPTURE(BM_RowWhitener, scene, korvel::bench::ScenePicture)
    ->Name("RowWhitener/scene/threshold30")
    ->ArgNames({"bits", "height"})
    ->ArgsProduct({{1, 4, 8, 16, 24, 32}, {3000}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RowWhitener, plasma, PlasmaPicture)
    ->Name("RowWhitener/plasma/threshold30")
    ->ArgNames({"bits", "height"})
    ->ArgsProduct({{16, 24, 32}, {3000}})
    ->Unit(benchmark::kMillisecond);
