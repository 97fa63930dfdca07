// The pixel loops chosen for this processor against the portable ones.
// Run: ctest --preset release -R DirectPixelWhitening
#include "ops/direct_pixel_whitening.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "korvel/image/pixel_bgra.hpp"
#include "ops/whitening_rule.hpp"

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

TEST(DirectPixelWhitening, TheChosen16BitLoopMatchesThePortableOne) {
  std::mt19937 random(11);
  // 5-6-5, 5-5-5, and no red, green overlapping blue, a mask wider than 5 bits.
  const std::uint16_t maskSets[][3] = {
      {0xF800, 0x07E0, 0x001F}, {0x7C00, 0x03E0, 0x001F}, {0, 0x0FF0, 0x0F0F}};
  for (const auto& masks : maskSets) {
    const bmp_detail::WordDecoder16 decoder(masks);
    // A few words, so that brightness differences are often small; below each pixel, the
    // brightness of one of them.
    std::vector<std::uint16_t> words;
    for (int i = 0; i < 6; ++i) words.push_back(static_cast<std::uint16_t>(random()));
    const auto brightnessOf = [&decoder](std::uint16_t word) {
      PixelBgra p{};
      decoder.Decode(word, p);
      return static_cast<std::uint16_t>(Brightness(p));
    };
    // Widths around the vector length (16 words) and twice it: whole vectors and a rest.
    for (std::size_t width = 1; width <= 70; ++width) {
      SCOPED_TRACE(testing::Message() << "masks " << masks[0] << ", " << masks[1] << ", "
                                      << masks[2] << ", width " << width);
      std::vector<std::uint8_t> source;
      std::vector<std::uint16_t> below;
      for (std::size_t c = 0; c < width; ++c) {
        const std::uint16_t word = words[random() % words.size()];
        source.push_back(static_cast<std::uint8_t>(word));
        source.push_back(static_cast<std::uint8_t>(word >> 8));
        below.push_back(brightnessOf(words[random() % words.size()]));
      }
      // Brightness is a multiple of 8 at 16 bits: 7 and 8, 39 and 40 sit either side of a
      // difference that occurs.
      for (const std::int32_t threshold :
           {std::numeric_limits<std::int32_t>::min(), -1, 0, 7, 8, 39, 40, 764, 765,
            std::numeric_limits<std::int32_t>::max()}) {
        std::vector<std::uint8_t> chosen(source.size(), 0xAB), portable(source.size(), 0xCD);
        std::vector<std::uint16_t> chosenBelow = below, portableBelow = below;
        ChooseDirectPixelLoops().pixels16(source.data(), chosenBelow.data(), chosen.data(), width,
                                          decoder, threshold);
        PortableDirectPixelLoops().pixels16(source.data(), portableBelow.data(), portable.data(),
                                            width, decoder, threshold);
        EXPECT_EQ(chosen, portable) << "threshold " << threshold;
        EXPECT_EQ(chosenBelow, portableBelow) << "threshold " << threshold;
      }
    }
  }
}

}  // namespace
}  // namespace korvel
