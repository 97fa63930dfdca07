// The pixel loops of 16-, 24- and 32-bit rows, the bulk of whitening such files row by row.
// Written without a branch on the pixels, so that the compiler works on whole vectors of them
// and noisy pictures cost no more than flat ones, and compiled a second time for AVX2 on x86-64,
// where that runs several times faster; the loops are picked at run time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bmp/codec/pixel_word16.hpp"

namespace korvel {

struct DirectPixelLoops {
  // Whitens pixels 0 to width - 1 of a stored row of 3 or 4 bytes per pixel, each against the
  // pixel at the same place in `below`, and writes their bytes to `target` (pad bytes are the
  // caller's). Alpha, the fourth byte, is kept.
  using Direct = void (*)(const std::uint8_t* source, const std::uint8_t* below,
                          std::uint8_t* target, std::size_t width, std::int32_t threshold);
  Direct pixels24;
  Direct pixels32;
  // Whitens the words 0 to width - 1 of a stored 16-bit row, read through `decoder`, each
  // against the brightness in `belowBrightness` at the same place, which it then replaces with
  // the word's own; writes them to `target` as 5-6-5.
  using Words16 = void (*)(const std::uint8_t* source, std::uint16_t* belowBrightness,
                           std::uint8_t* target, std::size_t width,
                           const bmp_detail::WordDecoder16& decoder, std::int32_t threshold);
  Words16 pixels16;
};

// The fastest loops this processor runs.
DirectPixelLoops ChooseDirectPixelLoops();
// The loops every processor runs, which the faster ones must match.
DirectPixelLoops PortableDirectPixelLoops();

}  // namespace korvel
