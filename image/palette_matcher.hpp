// Nearest-palette-index lookups for a whole save. The answer for a colour cannot change while
// one palette is in use, so earlier answers are remembered; every index is the one
// NearestPaletteIndex gives.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "image/nearest_palette_index.hpp"
#include "korvel/image/bitmap_image.hpp"

namespace korvel {

class PaletteMatcher {
 public:
  // Matches against palette[0 .. count - 1], copied; count 0 answers 0 for every colour.
  PaletteMatcher(const PixelBgra* palette, std::int32_t count) : count_(count) {
    std::copy_n(palette, count, palette_.begin());
  }
  // Matches as image.NearestPaletteIndex does, against the image's palette as it is now.
  explicit PaletteMatcher(const BitmapImage& image)
      : count_(image.HasPalette() ? image.ColorCount() : 0) {
    for (std::int32_t i = 0; i < count_; ++i) palette_[std::size_t(i)] = image.PaletteEntry(i);
  }

  std::uint8_t IndexOf(PixelBgra pixel) {
    // Without a palette every entry reads as white, so all entries tie and entry 0 wins: Scan
    // answers 0 for a count of 0.
    // Made on first use: saves at 16, 24 and 32 bits never match, and should not pay for
    // allocating and clearing the table on every call.
    if (!slots_) {
      slots_.reset(new (std::nothrow) Slot[kSlots]());
      if (!slots_) return Scan(pixel);
    }
    // The pixel's four bytes read as one word, less alpha, which plays no part in matching.
    std::uint32_t word;
    std::memcpy(&word, &pixel, sizeof word);
    const std::uint32_t key = word & kColorBits;
    // Direct-mapped cache; an entry stores its colour key + 1 so that 0 means empty.
    Slot& slot = slots_[(key * 2654435761u) >> (32 - kSlotBits)];
    if (slot.keyPlusOne != key + 1) {
      slot.keyPlusOne = key + 1;
      slot.index = Scan(pixel);
    }
    return slot.index;
  }

 private:
  std::uint8_t Scan(PixelBgra pixel) const {
    return NearestPaletteIndex(palette_.data(), count_, pixel);
  }

  // The bytes blue, green and red of a pixel's word, whatever the byte order; never all ones,
  // so that key + 1 cannot wrap to the 0 of an empty slot.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  static constexpr std::uint32_t kColorBits = 0xFFFFFF00u;
#else
  static constexpr std::uint32_t kColorBits = 0x00FFFFFFu;
#endif
  static constexpr int kSlotBits = 14;  // 16384 slots, 128 KiB
  static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
  struct Slot {
    std::uint32_t keyPlusOne = 0;
    std::uint8_t index = 0;
  };
  std::array<PixelBgra, 256> palette_{};
  std::int32_t count_;
  std::unique_ptr<Slot[]> slots_;
};

}  // namespace korvel
