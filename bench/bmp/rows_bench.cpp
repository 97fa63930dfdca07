// Row codecs and whole-file loading and saving at every depth, on the benchmark scene.
//   build/bench/bench/korvel_bench --benchmark_filter='Row|File'
// Each benchmark checks its output once before timing; throughput is in file bytes per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "korvel/bmp/headers.hpp"
#include "support/scene.hpp"

namespace {

using korvel::BitmapImage;

// Width of every picture here; the row benchmarks pair it with kRowsHeight and the file benchmarks
// with kFileHeight.
constexpr std::int32_t kWidth = 4000;
constexpr std::int32_t kRowsHeight = 256;  // rows per codec benchmark
constexpr std::int32_t kFileHeight = 3000;

// Picks the image's one-row encoder by depth. Any depth other than 32, 24, 8 and 4 reaches
// EncodeRow1, so only 1, 4, 8, 24 and 32 are registered for the row benchmarks (Depths with with16
// false).
bool EncodeRow(const BitmapImage& image, std::int32_t depth, std::uint8_t* bytes,
               std::int64_t length, std::int32_t row) {
  switch (depth) {
    case 32:
      return image.EncodeRow32(bytes, length, row);
    case 24:
      return image.EncodeRow24(bytes, length, row);
    case 8:
      return image.EncodeRow8(bytes, length, row);
    case 4:
      return image.EncodeRow4(bytes, length, row);
    default:
      return image.EncodeRow1(bytes, length, row);
  }
}

// The decoding counterpart of EncodeRow, with the same depth dispatch and the same fall-through to
// the 1-bit codec.
bool DecodeRow(BitmapImage& image, std::int32_t depth, const std::uint8_t* bytes,
               std::int64_t length, std::int32_t row) {
  switch (depth) {
    case 32:
      return image.DecodeRow32(bytes, length, row);
    case 24:
      return image.DecodeRow24(bytes, length, row);
    case 8:
      return image.DecodeRow8(bytes, length, row);
    case 4:
      return image.DecodeRow4(bytes, length, row);
    default:
      return image.DecodeRow1(bytes, length, row);
  }
}

// The public one-row codecs, every row of a 4000 x 256 picture per iteration.
void BM_EncodeRows(benchmark::State& state) {
  const auto depth = static_cast<std::int32_t>(state.range(0));
  const BitmapImage image = korvel::bench::ScenePicture(kWidth, kRowsHeight, depth);
  const std::int64_t length = korvel::RowLength(depth, kWidth);
  // Holds all kRowsHeight encoded rows back to back: row r starts at byte r * length.
  std::vector<std::uint8_t> bytes(std::size_t(length) * kRowsHeight);
  for (auto _ : state) {
    for (std::int32_t row = 0; row < kRowsHeight; ++row) {
      if (!EncodeRow(image, depth, bytes.data() + std::size_t(length) * std::size_t(row), length,
                     row)) {
        // A refused row ends the benchmark before any timing is reported for it.
        state.SkipWithError("encoder refused its row");
        return;
      }
    }
    // Keeps the encoded bytes observable, so the encode loop is not optimised away.
    benchmark::DoNotOptimize(bytes.data());
  }
  // Throughput counts encoded row bytes; items count pixels, 4000 * 256 = 1,024,000 per iteration
  // at every depth.
  state.SetBytesProcessed(state.iterations() * length * kRowsHeight);
  state.SetItemsProcessed(state.iterations() * std::int64_t{kWidth} * kRowsHeight);
}

void BM_DecodeRows(benchmark::State& state) {
  const auto depth = static_cast<std::int32_t>(state.range(0));
  const BitmapImage source = korvel::bench::ScenePicture(kWidth, kRowsHeight, depth);
  const std::int64_t length = korvel::RowLength(depth, kWidth);
  std::vector<std::uint8_t> bytes(std::size_t(length) * kRowsHeight);
  // The rows are encoded once, before timing, from the source picture.
  for (std::int32_t row = 0; row < kRowsHeight; ++row) {
    (void)EncodeRow(source, depth, bytes.data() + std::size_t(length) * std::size_t(row), length,
                    row);
  }
  // The decode target gets the source's depth and size before any row is decoded into it.
  BitmapImage image;
  (void)image.ChangeBitDepth(depth);
  (void)image.Resize(kWidth, kRowsHeight);
  // Decoding what was encoded must give back the (palette-matched) picture.
  for (std::int32_t row = 0; row < kRowsHeight; ++row) {
    (void)DecodeRow(image, depth, bytes.data() + std::size_t(length) * std::size_t(row), length,
                    row);
  }
  // Spot-checks every 17th row at column row * 7: rows 0, 17, ..., 255, with columns up to 1785,
  // all inside 4000 x 256.
  for (std::int32_t row = 0; row < kRowsHeight; row += 17) {
    korvel::PixelBgra want = source.PixelValue(row * 7, row);
    // A 24-bit row stores no alpha, so the decoded pixel carries alpha 0, while the scene's pixels
    // carry 255.
    if (depth == 24) want.alpha = 0;
    if (image.PixelValue(row * 7, row) != want) {
      state.SkipWithError("decoded pixel differs from the encoded one");
      return;
    }
  }
  // Each iteration decodes every row again into the same image.
  for (auto _ : state) {
    for (std::int32_t row = 0; row < kRowsHeight; ++row) {
      (void)DecodeRow(image, depth, bytes.data() + std::size_t(length) * std::size_t(row), length,
                      row);
    }
    // Makes the decoded pixels count as written memory, so the decode loop is not discarded.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * length * kRowsHeight);
  state.SetItemsProcessed(state.iterations() * std::int64_t{kWidth} * kRowsHeight);
}

// The process id keeps two benchmark binaries, run side by side, off each other's files.
std::string TempPath(std::int32_t depth) {
  // For example, process 4321 at depth 8 uses /tmp/korvel_bench_4321_8.bmp.
  return "/tmp/korvel_bench_" + std::to_string(getpid()) + "_" + std::to_string(depth) + ".bmp";
}

// Returns the file's size in bytes, found by seeking to its end, or -1 when it cannot be opened.
long FileBytes(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return -1;
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fclose(file);
  return size;
}

// Whole files of 4000 x 3000 through the buffered block path, from the page cache.
void BM_SaveFile(benchmark::State& state) {
  const auto depth = static_cast<std::int32_t>(state.range(0));
  const BitmapImage image = korvel::bench::ScenePicture(kWidth, kFileHeight, depth);
  // Saves go through the copy, leaving image for the pixel comparison below.
  BitmapImage copy = image;
  const std::string path = TempPath(depth);
  (void)copy.SaveToFile(path.c_str());  // checked by loading it back
  // Measured once before timing: every timed save rewrites this same file, so throughput is
  // iterations times this size.
  const long bytes = FileBytes(path);
  BitmapImage back;
  // 16-bit files keep the top five bits of each channel.
  const unsigned kept = depth == 16 ? 0xF8u : 0xFFu;
  if (!back.LoadFromFile(path.c_str()) ||
      (back.PixelValue(1234, 2345).blue & kept) != (image.PixelValue(1234, 2345).blue & kept)) {
    state.SkipWithError("saved file does not load back");
    return;
  }
  for (auto _ : state) {
    if (!copy.SaveToFile(path.c_str())) state.SkipWithError("cannot write");
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  std::remove(path.c_str());
}

void BM_LoadFile(benchmark::State& state) {
  const auto depth = static_cast<std::int32_t>(state.range(0));
  BitmapImage image = korvel::bench::ScenePicture(kWidth, kFileHeight, depth);
  // The ".load" suffix keeps this file apart from the one BM_SaveFile writes for the same depth.
  const std::string path = TempPath(depth) + ".load";
  (void)image.SaveToFile(path.c_str());  // checked by loading it back
  const long bytes = FileBytes(path);
  BitmapImage loaded;
  if (!loaded.LoadFromFile(path.c_str()) ||
      loaded.PixelValue(3999, 0).green != image.PixelValue(3999, 0).green) {
    state.SkipWithError("file does not load back");
    return;
  }
  for (auto _ : state) {
    // Every iteration reloads the whole file into the same image.
    if (!loaded.LoadFromFile(path.c_str())) state.SkipWithError("cannot load");
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  std::remove(path.c_str());
}

// Registers the depths as the argument "depth", leaving out 16 unless with16 is set, and reports
// times in milliseconds.
void Depths(benchmark::internal::Benchmark* b, bool with16) {
  b->ArgName("depth");
  for (int depth : {1, 4, 8, 16, 24, 32}) {
    if (depth != 16 || with16) b->Arg(depth);
  }
  b->Unit(benchmark::kMillisecond);
}

}  // namespace

// Input: the benchmark scene, 4000 wide; 16-bit pixels have no one-row codec.
BENCHMARK(BM_EncodeRows)->Name("EncodeRows/scene4000x256")->Apply([](auto* b) {
  Depths(b, false);
});
BENCHMARK(BM_DecodeRows)->Name("DecodeRows/scene4000x256")->Apply([](auto* b) {
  Depths(b, false);
});
// Whole-file saving and loading include 16 bits.
BENCHMARK(BM_SaveFile)->Name("SaveFile/scene4000x3000")->Apply([](auto* b) { Depths(b, true); });
BENCHMARK(BM_LoadFile)->Name("LoadFile/scene4000x3000")->Apply([](auto* b) { Depths(b, true); });
