// The pixel loops chosen for this processor against the portable ones.
// Run: ctest --preset release -R DirectPixelWhitening
#include "ops/direct_pixel_whitening.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace korvel {
namespace {

TEST(DirectPixelWhitening, TheChosenLoopsMatchThePortableOnes) {
  std::mt19937 random(7);
  for (const int pixelBytes : {3, 4}) {
    // Widths around every vector length and the four-pixel groups of 24-bit rows.
    for (std::size_t width = 1; width <= 70; ++width) {
      SCOPED_TRACE(testing::Message() << pixelBytes << " bytes per pixel, width " << width);
      std::vector<std::uint8_t> source(width * std::size_t(pixelBytes)), below(source.size());
      // Few levels per channel, so that brightness differences are often small.
      for (std::uint8_t& b : source) b = static_cast<std::uint8_t>(random() % 6 * 51);
      for (std::uint8_t& b : below) b = static_cast<std::uint8_t>(random() % 6 * 51);
      for (const std::int32_t threshold : {-1, 0, 51, 102, 400, 765}) {
        std::vector<std::uint8_t> chosen(source.size(), 0xAB), portable(source.size(), 0xCD);
        const auto loop = [pixelBytes](const DirectPixelLoops& loops) {
          return pixelBytes == 3 ? loops.pixels24 : loops.pixels32;
        };
        loop(ChooseDirectPixelLoops())(source.data(), below.data(), chosen.data(), width,
                                       threshold);
        loop(PortableDirectPixelLoops())(source.data(), below.data(), portable.data(), width,
                                         threshold);
        EXPECT_EQ(chosen, portable) << "threshold " << threshold;
      }
    }
  }
}

}  // namespace
}  // namespace korvel
