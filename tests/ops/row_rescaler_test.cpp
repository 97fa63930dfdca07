// The row rescaler with each vector kernel the processor runs, and the in-memory rescale built on
// it, against a plain pixel-by-pixel reference: every size from 1 to 70 in each direction, random
// pictures, and every mode.
#include "ops/row_rescaler.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "korvel/ops/rescale.hpp"
#include "ops/rescale_kernel.hpp"
#include "tests/ops/rescale_reference.hpp"

namespace korvel {
namespace {

using rescale_detail::RowKernel;
using rescale_detail::RowRescaler;
using rescale_detail::RunnableKernels;
using rescale_detail::Size;

// Channels drawn so that sums near 0 and 255 (where truncation and clamping show) are common.
std::uint8_t RandomChannel(std::mt19937& random) {
  const auto draw = static_cast<std::uint32_t>(random());
  switch (draw % 4) {
    case 0:
      return 255;
    case 1:
      return static_cast<std::uint8_t>(250 + (draw >> 8) % 6);
    default:
      return static_cast<std::uint8_t>(draw >> 8);
  }
}

BitmapImage RandomImage(std::int32_t width, std::int32_t height, std::mt19937& random) {
  BitmapImage image;
  EXPECT_TRUE(image.Resize(width, height));
  for (std::int32_t r = 0; r < height; ++r) {
    for (std::int32_t c = 0; c < width; ++c) {
      image.At(c, r) = PixelBgra{RandomChannel(random), RandomChannel(random),
                                 RandomChannel(random), static_cast<std::uint8_t>(random())};
    }
  }
  return image;
}

// Runs the row rescaler with `kernel` and answers the result row-major from the top.
std::vector<PixelBgra> RescaleRows(const BitmapImage& source, Size result,
                                   const RowKernel& kernel) {
  RowRescaler rescaler({source.Width(), source.Height()}, result, kernel);
  std::int32_t nextRow = source.Height() - 1;
  std::vector<PixelBgra> out(std::size_t(result.width) * std::size_t(result.height));
  std::int32_t expectedRow = result.height - 1;
  EXPECT_TRUE(rescaler.Run(
      [&](PixelBgra* row) {
        EXPECT_GE(nextRow, 0) << "read past the top source row";
        for (std::int32_t c = 0; c < source.Width(); ++c) row[c] = source.PixelValue(c, nextRow);
        --nextRow;
        return true;
      },
      [&](std::int32_t row, const PixelBgra* pixels) {
        EXPECT_EQ(row, expectedRow--) << "result rows come bottom row first, one by one";
        std::copy(pixels, pixels + result.width, out.begin() + std::ptrdiff_t(row) * result.width);
        return true;
      }));
  EXPECT_EQ(expectedRow, -1);
  return out;
}

std::string Where(const std::vector<PixelBgra>& have, const std::vector<PixelBgra>& want,
                  std::int32_t width) {
  for (std::size_t k = 0; k < have.size(); ++k) {
    if (have[k] != want[k]) {
      const PixelBgra h = have[k], w = want[k];
      return "first difference at (" + std::to_string(k % std::size_t(width)) + ", " +
             std::to_string(k / std::size_t(width)) + "): have " + std::to_string(h.blue) + "/" +
             std::to_string(h.green) + "/" + std::to_string(h.red) + "/" + std::to_string(h.alpha) +
             ", want " + std::to_string(w.blue) + "/" + std::to_string(w.green) + "/" +
             std::to_string(w.red) + "/" + std::to_string(w.alpha);
    }
  }
  return "no difference";
}

// Every source and result width from 1 to 70 (heights small but past one row), then the same for
// heights: the vector loops' leftover columns, one-pixel lines and clamped taps all come by.
TEST(RowRescaler, EveryKernelMatchesTheReferenceForEverySizeUpTo70) {
  std::mt19937 random(19);
  for (const RowKernel* kernel : RunnableKernels()) {
    SCOPED_TRACE(kernel->name);
    for (int direction = 0; direction < 2; ++direction) {
      for (std::int32_t from = 1; from <= 70; ++from) {
        const BitmapImage source =
            direction == 0 ? RandomImage(from, 3, random) : RandomImage(3, from, random);
        for (std::int32_t to = 1; to <= 70; ++to) {
          const Size result = direction == 0 ? Size{to, 4} : Size{5, to};
          const std::vector<PixelBgra> want =
              test::ReferenceRescale(source, result.width, result.height);
          const std::vector<PixelBgra> have = RescaleRows(source, result, *kernel);
          ASSERT_TRUE(have == want) << (direction == 0 ? "widths " : "heights ") << from << " -> "
                                    << to << ": " << Where(have, want, result.width);
        }
      }
    }
  }
}

// Larger random pictures and sizes, both ways at once.
TEST(RowRescaler, EveryKernelMatchesTheReferenceOnRandomPictures) {
  std::mt19937 random(2026);
  for (const RowKernel* kernel : RunnableKernels()) {
    SCOPED_TRACE(kernel->name);
    for (int round = 0; round < 60; ++round) {
      const BitmapImage source =
          RandomImage(1 + std::int32_t(random() % 300), 1 + std::int32_t(random() % 120), random);
      const Size result{1 + std::int32_t(random() % 400), 1 + std::int32_t(random() % 150)};
      const std::vector<PixelBgra> want =
          test::ReferenceRescale(source, result.width, result.height);
      const std::vector<PixelBgra> have = RescaleRows(source, result, *kernel);
      ASSERT_TRUE(have == want) << source.Width() << "x" << source.Height() << " -> "
                                << result.width << "x" << result.height << ": "
                                << Where(have, want, result.width);
    }
  }
}

// The in-memory rescale (its blocks of rows over the image's columns) in every mode, against the
// reference at the size the mode gives, with the result's depth, palette and resolution.
TEST(RowRescaler, InMemoryRescaleMatchesTheReferenceInEveryMode) {
  std::mt19937 random(7);
  const char modes[] = {'P', 'W', 'H', 'F', 'p', 'f'};
  for (int round = 0; round < 120; ++round) {
    const char mode = modes[std::size_t(round) % sizeof modes];
    const std::int32_t width = 1 + std::int32_t(random() % 90);
    const std::int32_t height = 1 + std::int32_t(random() % 90);
    const std::int32_t value = (mode == 'P' || mode == 'p') ? 1 + std::int32_t(random() % 400)
                                                            : 1 + std::int32_t(random() % 150);
    BitmapImage image = RandomImage(width, height, random);
    ASSERT_TRUE(image.ChangeBitDepth(round % 3 == 0 ? 8 : 32));
    image.SetPixelsPerMeter(round % 2 == 0 ? 0 : 2835, 1234);
    const BitmapImage source = image;
    ASSERT_TRUE(RescaleImage(image, mode, value));
    SCOPED_TRACE(std::string(1, mode) + " " + std::to_string(value) + " on " +
                 std::to_string(width) + "x" + std::to_string(height));
    std::vector<PixelBgra> have;
    for (std::int32_t r = 0; r < image.Height(); ++r) {
      for (std::int32_t c = 0; c < image.Width(); ++c) have.push_back(image.PixelValue(c, r));
    }
    const std::vector<PixelBgra> want =
        test::ReferenceRescale(source, image.Width(), image.Height());
    ASSERT_TRUE(have == want) << Where(have, want, image.Width());
    EXPECT_EQ(image.BitDepth(), 24);
    EXPECT_FALSE(image.HasPalette());
    // An unset resolution reads as the default, which the rescale stores.
    EXPECT_EQ(image.XPixelsPerMeter(), round % 2 == 0 ? 3780 : 2835);
    EXPECT_EQ(image.YPixelsPerMeter(), 1234);
  }
}

}  // namespace
}  // namespace korvel
