#include "ops/direct_pixel_whitening.hpp"

#include <cstring>

#include "korvel/image/pixel_bgra.hpp"
#include "ops/whitening_rule.hpp"

// 16-bit rows run on vectors of words, loaded as they lie in the file: little-endian.
#if (defined(__GNUC__) || defined(__clang__)) && defined(__BYTE_ORDER__) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define KORVEL_WORD_VECTORS 1
#else
#define KORVEL_WORD_VECTORS 0
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KORVEL_AVX2_CLONES 1
#define KORVEL_ALWAYS_INLINE __attribute__((always_inline)) inline
#else
#define KORVEL_AVX2_CLONES 0
#define KORVEL_ALWAYS_INLINE inline
#endif

namespace korvel {
namespace {

// File bytes as one little-endian word: byte 0 is bits 0 to 7. Loops written on words let the
// compiler work on whole vectors of pixels.
KORVEL_ALWAYS_INLINE std::uint32_t Load32(const std::uint8_t* at) {
  std::uint32_t word;
  std::memcpy(&word, at, 4);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap32(word);
#endif
  return word;
}

KORVEL_ALWAYS_INLINE void Store32(std::uint8_t* at, std::uint32_t word) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap32(word);
#endif
  std::memcpy(at, &word, 4);
}

// The sum of `count` bytes of `word` from byte `first` up: a 24-bit pixel can straddle two
// words, and its brightness is then summed from both.
KORVEL_ALWAYS_INLINE int ByteSum(std::uint32_t word, int first, int count) {
  int sum = 0;
  for (int i = first; i < first + count; ++i) sum += int(word >> (8 * i) & 0xFF);
  return sum;
}

// All ones when the pixel whitens, else zero.
KORVEL_ALWAYS_INLINE std::uint32_t WhiteMask(int brightness, int below, std::int32_t threshold) {
  return 0u - std::uint32_t{Whitens(brightness, below, threshold)};
}

KORVEL_ALWAYS_INLINE void Pixels32(const std::uint8_t* source, const std::uint8_t* below,
                                   std::uint8_t* target, std::size_t width,
                                   std::int32_t threshold) {
  for (std::size_t c = 0; c < width; ++c) {
    const std::uint32_t pixel = Load32(source + 4 * c), under = Load32(below + 4 * c);
    const std::uint32_t white =
        WhiteMask(ByteSum(pixel, 0, 3), ByteSum(under, 0, 3), threshold) & kWhiteBytes32;
    Store32(target + 4 * c, pixel | white);
  }
}

// The 16-bit loop every compiler and processor runs, which the vector loop must match.
KORVEL_ALWAYS_INLINE void ScalarPixels16(const std::uint8_t* source, std::uint16_t* belowBrightness,
                                         std::uint8_t* target, std::size_t width,
                                         const bmp_detail::WordDecoder16& decoder,
                                         std::int32_t threshold) {
  for (std::size_t c = 0; c < width; ++c) {
    std::uint16_t red, green, blue;
    decoder.Fields(bmp_detail::LoadWord16(source + 2 * c), red, green, blue);
    int brightness = 0;
    bmp_detail::BrightnessOfFields(red, green, blue, brightness);
    const bool whiten = Whitens(brightness, belowBrightness[c], threshold);
    belowBrightness[c] = static_cast<std::uint16_t>(brightness);
    std::uint16_t word565 = kWhiteWord565;
    if (!whiten) bmp_detail::Word565OfFields(red, green, blue, word565);
    bmp_detail::StoreWord16(target + 2 * c, word565);
  }
}

#if KORVEL_WORD_VECTORS
// Decoding with the masks' shifts costs less than a look-up in a table over the 65536 words, and
// unlike one it runs on whole vectors of words: on the noisy plasma at 4000x3000 the filter took
// 36 ms with a table and a branch, 4 ms this way. Sixteen words: one AVX2 register, two of SSE2
// or NEON; compilers lower the operators on them to the instructions of each processor.
using Words = std::uint16_t __attribute__((vector_size(32)));
using SignedWords = std::int16_t __attribute__((vector_size(32)));
constexpr std::size_t kWordsPerVector = sizeof(Words) / 2;

// ScalarPixels16 on words 0 to 15, with whitening as a mask instead of a branch, which noisy
// pictures mispredict.
KORVEL_ALWAYS_INLINE void WhitenWords(const std::uint8_t* source, std::uint16_t* belowBrightness,
                                      std::uint8_t* target,
                                      const bmp_detail::WordDecoder16& decoder,
                                      std::int16_t limit) {
  Words words, below, red, green, blue;
  std::memcpy(&words, source, sizeof words);
  std::memcpy(&below, belowBrightness, sizeof below);
  decoder.Fields(words, red, green, blue);
  Words brightness, word565;
  bmp_detail::BrightnessOfFields(red, green, blue, brightness);
  // Brightness lies within 0 to 744: the difference fits a signed lane either way round.
  const auto difference = (SignedWords)(brightness - below);
  const auto whiten = (Words)((difference < limit) & (-difference < limit));
  bmp_detail::Word565OfFields(red, green, blue, word565);
  const Words out = (word565 & ~whiten) | (kWhiteWord565 & whiten);
  std::memcpy(belowBrightness, &brightness, sizeof brightness);
  std::memcpy(target, &out, sizeof out);
}

KORVEL_ALWAYS_INLINE void Pixels16(const std::uint8_t* source, std::uint16_t* belowBrightness,
                                   std::uint8_t* target, std::size_t width,
                                   const bmp_detail::WordDecoder16& decoder,
                                   std::int32_t threshold) {
  // A copy: stores through `target` may alias anything, and would make every word reload masks.
  const bmp_detail::WordDecoder16 masks = decoder;
  const std::int16_t limit = WhitenLimit(threshold);
  std::size_t c = 0;
  for (; c + kWordsPerVector <= width; c += kWordsPerVector) {
    WhitenWords(source + 2 * c, belowBrightness + c, target + 2 * c, masks, limit);
  }
  // The last few words go through a whole vector's buffers, so that no word has a loop of its own.
  if (c < width) {
    const std::size_t rest = width - c;
    std::uint8_t words[sizeof(Words)] = {}, out[sizeof(Words)];
    std::uint16_t below[kWordsPerVector] = {};
    std::memcpy(words, source + 2 * c, 2 * rest);
    std::memcpy(below, belowBrightness + c, 2 * rest);
    WhitenWords(words, below, out, masks, limit);
    std::memcpy(belowBrightness + c, below, 2 * rest);
    std::memcpy(target + 2 * c, out, 2 * rest);
  }
}
#else
KORVEL_ALWAYS_INLINE void Pixels16(const std::uint8_t* source, std::uint16_t* belowBrightness,
                                   std::uint8_t* target, std::size_t width,
                                   const bmp_detail::WordDecoder16& decoder,
                                   std::int32_t threshold) {
  ScalarPixels16(source, belowBrightness, target, width, decoder, threshold);
}
#endif

// Four pixels are twelve bytes, three words: b0 g0 r0 b1 | g1 r1 b2 g2 | r2 b3 g3 r3.
KORVEL_ALWAYS_INLINE void Pixels24(const std::uint8_t* source, const std::uint8_t* below,
                                   std::uint8_t* target, std::size_t width,
                                   std::int32_t threshold) {
  const std::size_t groups = width / 4;
  for (std::size_t g = 0; g < groups; ++g) {
    const std::uint8_t* s = source + 12 * g;
    const std::uint8_t* b = below + 12 * g;
    const std::uint32_t s0 = Load32(s), s1 = Load32(s + 4), s2 = Load32(s + 8);
    const std::uint32_t b0 = Load32(b), b1 = Load32(b + 4), b2 = Load32(b + 8);
    const std::uint32_t m0 = WhiteMask(ByteSum(s0, 0, 3), ByteSum(b0, 0, 3), threshold);
    const std::uint32_t m1 = WhiteMask(ByteSum(s0, 3, 1) + ByteSum(s1, 0, 2),
                                       ByteSum(b0, 3, 1) + ByteSum(b1, 0, 2), threshold);
    const std::uint32_t m2 = WhiteMask(ByteSum(s1, 2, 2) + ByteSum(s2, 0, 1),
                                       ByteSum(b1, 2, 2) + ByteSum(b2, 0, 1), threshold);
    const std::uint32_t m3 = WhiteMask(ByteSum(s2, 1, 3), ByteSum(b2, 1, 3), threshold);
    std::uint8_t* t = target + 12 * g;
    Store32(t, s0 | (m0 & 0x00FFFFFFu) | (m1 & 0xFF000000u));
    Store32(t + 4, s1 | (m1 & 0x0000FFFFu) | (m2 & 0xFFFF0000u));
    Store32(t + 8, s2 | (m2 & 0x000000FFu) | (m3 & 0xFFFFFF00u));
  }
  for (std::size_t c = 4 * groups; c < width; ++c) {
    const std::uint8_t* s = source + 3 * c;
    const std::uint8_t* b = below + 3 * c;
    const auto white =
        static_cast<std::uint8_t>(WhiteMask(s[0] + s[1] + s[2], b[0] + b[1] + b[2], threshold));
    for (int i = 0; i < 3; ++i) target[3 * c + std::size_t(i)] = s[i] | white;
  }
}

// Each loop once for every processor and, where it pays, once more for AVX2.
#define KORVEL_DIRECT_PIXEL_LOOPS(suffix, attributes)                                        \
  attributes void Pixels24##suffix(const std::uint8_t* source, const std::uint8_t* below,    \
                                   std::uint8_t* target, std::size_t width,                  \
                                   std::int32_t threshold) {                                 \
    Pixels24(source, below, target, width, threshold);                                       \
  }                                                                                          \
  attributes void Pixels32##suffix(const std::uint8_t* source, const std::uint8_t* below,    \
                                   std::uint8_t* target, std::size_t width,                  \
                                   std::int32_t threshold) {                                 \
    Pixels32(source, below, target, width, threshold);                                       \
  }                                                                                          \
  attributes void Pixels16##suffix(                                                          \
      const std::uint8_t* source, std::uint16_t* belowBrightness, std::uint8_t* target,      \
      std::size_t width, const bmp_detail::WordDecoder16& decoder, std::int32_t threshold) { \
    Pixels16(source, belowBrightness, target, width, decoder, threshold);                    \
  }

KORVEL_DIRECT_PIXEL_LOOPS(Portable, )
#if KORVEL_AVX2_CLONES
KORVEL_DIRECT_PIXEL_LOOPS(Avx2, __attribute__((target("avx2"))))
#endif

void Pixels16Scalar(const std::uint8_t* source, std::uint16_t* belowBrightness,
                    std::uint8_t* target, std::size_t width,
                    const bmp_detail::WordDecoder16& decoder, std::int32_t threshold) {
  ScalarPixels16(source, belowBrightness, target, width, decoder, threshold);
}

}  // namespace

DirectPixelLoops ChooseDirectPixelLoops() {
#if KORVEL_AVX2_CLONES
  if (__builtin_cpu_supports("avx2"))
    return DirectPixelLoops{Pixels24Avx2, Pixels32Avx2, Pixels16Avx2};
#endif
  return DirectPixelLoops{Pixels24Portable, Pixels32Portable, Pixels16Portable};
}

DirectPixelLoops PortableDirectPixelLoops() {
  return DirectPixelLoops{Pixels24Portable, Pixels32Portable, Pixels16Scalar};
}

}  // namespace korvel
