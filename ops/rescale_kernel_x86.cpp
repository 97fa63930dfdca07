// The row kernels for x86-64: SSE2, which every such processor has, and AVX2, compiled for that
// instruction set function by function and run only where the processor reports it. Each lane
// computes what the portable kernel computes for one pixel, operation for operation (no fused
// multiply-add: the AVX2 functions do not enable FMA, and contraction is off).
#include "ops/rescale_kernel_x86.hpp"

#if defined(__x86_64__) || defined(_M_X64)

#include <emmintrin.h>
#include <immintrin.h>

#include "ops/rescale_kernel_portable.hpp"

namespace korvel::rescale_detail {
namespace {

// Four pixels, and one channel of each as 32-bit integers (0 blue, 1 green, 2 red).
__m128i LoadPixels(const PixelBgra* p) {
  // Reads four consecutive pixels with an unaligned load, one pixel per 32-bit lane. The callers'
  // loops keep i + 4 <= count, so all four lie inside the spread row.
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Shifts each lane right by 8 × channel and keeps the low byte. For example, lane 0x00C08040 with
// channel 1 gives 0x0000C080, which masks to 0x80 = 128 (green).
__m128i Channel(__m128i pixels, int channel) {
  return _mm_and_si128(_mm_srli_epi32(pixels, 8 * channel), _mm_set1_epi32(0xFF));
}

// blue | green << 8 | red << 16, alpha 0.
void StorePixels(PixelBgra* out, __m128i blue, __m128i green, __m128i red) {
  // The channel lanes must already lie in 0 .. 255, as the Truncate helpers make them, or bits
  // would spill into the next channel. Nothing is placed in the top byte, so alpha is 0, as the
  // portable kernel writes it.
  const __m128i pixels =
      _mm_or_si128(blue, _mm_or_si128(_mm_slli_epi32(green, 8), _mm_slli_epi32(red, 16)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), pixels);
}

// ---- SSE2: two doubles per register, four pixels per step.

struct Sse2Pair {
  __m128d lo, hi;
};

// lo converts lanes 0 and 1 (pixels i and i + 1); hi converts lanes 2 and 3 after an 8-byte shift.
// This matches the split of the weights loaded from fx + i and fx + i + 2.
Sse2Pair Sse2Doubles(__m128i ints) {
  return {_mm_cvtepi32_pd(ints), _mm_cvtepi32_pd(_mm_srli_si128(ints, 8))};
}

__m128i Sse2Truncate(__m128d lo, __m128d hi) {
  const __m128d zero = _mm_setzero_pd(), top = _mm_set1_pd(255.0);
  lo = _mm_min_pd(_mm_max_pd(lo, zero), top);
  hi = _mm_min_pd(_mm_max_pd(hi, zero), top);
  return _mm_unpacklo_epi64(_mm_cvttpd_epi32(lo), _mm_cvttpd_epi32(hi));
}

struct Sse2Weights {
  __m128d k00, k10, k01, k11;
};

Sse2Weights Sse2WeightsAt(__m128d fx, __m128d oneMinusFx, __m128d fy) {
  const __m128d k11 = _mm_mul_pd(fx, fy);
  return {_mm_add_pd(_mm_sub_pd(oneMinusFx, fy), k11), _mm_sub_pd(fx, k11), _mm_sub_pd(fy, k11),
          k11};
}

// ((p10 k10 + p01 k01) + p11 k11) + p00 k00: red and green.
__m128d Sse2Sum(const Sse2Weights& k, __m128d p00, __m128d p10, __m128d p01, __m128d p11) {
  // Separate mul and add intrinsics keep each product rounded before it is added. Regrouping these
  // additions could change the last bit and so the truncated byte.
  return _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(p10, k.k10), _mm_mul_pd(p01, k.k01)),
                               _mm_mul_pd(p11, k.k11)),
                    _mm_mul_pd(p00, k.k00));
}

// ((p11 k11 + p00 k00) + p10 k10) + p01 k01: blue.
__m128d Sse2BlueSum(const Sse2Weights& k, __m128d p00, __m128d p10, __m128d p01, __m128d p11) {
  return _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(p11, k.k11), _mm_mul_pd(p00, k.k00)),
                               _mm_mul_pd(p10, k.k10)),
                    _mm_mul_pd(p01, k.k01));
}

// Covers four columns per step with lo and hi weight pairs, then hands the remaining columns from
// i to InnerColumns. With count 10, the vector loop writes columns 0 .. 7 and the portable loop
// writes 8 and 9. With count below 4, the portable loop writes every column.
void Sse2InnerRow(const ColumnWeights& columns, double fy, SpreadRow top, SpreadRow bottom,
                  PixelBgra* out) {
  const __m128d fyv = _mm_set1_pd(fy);
  std::int32_t i = 0;
  for (; i + 4 <= columns.count; i += 4) {
    const Sse2Weights lo =
        Sse2WeightsAt(_mm_loadu_pd(columns.fx + i), _mm_loadu_pd(columns.oneMinusFx + i), fyv);
    const Sse2Weights hi = Sse2WeightsAt(_mm_loadu_pd(columns.fx + i + 2),
                                         _mm_loadu_pd(columns.oneMinusFx + i + 2), fyv);
    const __m128i q00 = LoadPixels(top.near + i), q10 = LoadPixels(top.far + i);
    const __m128i q01 = LoadPixels(bottom.near + i), q11 = LoadPixels(bottom.far + i);
    __m128i channel[3];
    // c runs 0 blue, 1 green, 2 red, which is the order that Channel and StorePixels use.
    for (int c = 0; c < 3; ++c) {
      const Sse2Pair p00 = Sse2Doubles(Channel(q00, c)), p10 = Sse2Doubles(Channel(q10, c));
      const Sse2Pair p01 = Sse2Doubles(Channel(q01, c)), p11 = Sse2Doubles(Channel(q11, c));
      if (c == 0) {  // blue, in its own order
        channel[c] = Sse2Truncate(Sse2BlueSum(lo, p00.lo, p10.lo, p01.lo, p11.lo),
                                  Sse2BlueSum(hi, p00.hi, p10.hi, p01.hi, p11.hi));
      } else {
        channel[c] = Sse2Truncate(Sse2Sum(lo, p00.lo, p10.lo, p01.lo, p11.lo),
                                  Sse2Sum(hi, p00.hi, p10.hi, p01.hi, p11.hi));
      }
    }
    StorePixels(out + i, channel[0], channel[1], channel[2]);
  }
  InnerColumns(columns, fy, top, bottom, out, i);
}

// Computes far × fx + near × (1 − fx) as two rounded products and one add, the order
// LastRowColumns uses. Leftover columns go to that same function.
void Sse2LastRow(const ColumnWeights& columns, SpreadRow row, PixelBgra* out) {
  std::int32_t i = 0;
  for (; i + 4 <= columns.count; i += 4) {
    const __m128d fxLo = _mm_loadu_pd(columns.fx + i), fxHi = _mm_loadu_pd(columns.fx + i + 2);
    const __m128d restLo = _mm_loadu_pd(columns.oneMinusFx + i);
    const __m128d restHi = _mm_loadu_pd(columns.oneMinusFx + i + 2);
    const __m128i nearPixels = LoadPixels(row.near + i), farPixels = LoadPixels(row.far + i);
    __m128i channel[3];
    for (int c = 0; c < 3; ++c) {
      const Sse2Pair nearTap = Sse2Doubles(Channel(nearPixels, c));
      const Sse2Pair farTap = Sse2Doubles(Channel(farPixels, c));
      channel[c] =
          Sse2Truncate(_mm_add_pd(_mm_mul_pd(farTap.lo, fxLo), _mm_mul_pd(nearTap.lo, restLo)),
                       _mm_add_pd(_mm_mul_pd(farTap.hi, fxHi), _mm_mul_pd(nearTap.hi, restHi)));
    }
    StorePixels(out + i, channel[0], channel[1], channel[2]);
  }
  LastRowColumns(columns, row, out, i);
}

// ---- AVX2: four doubles per register, four pixels per step.

#define KORVEL_AVX2 __attribute__((target("avx2")))

// Converts all four lanes in one register, so AVX2 needs no lo and hi split.
KORVEL_AVX2 __m256d Avx2Doubles(__m128i pixels, int channel) {
  return _mm256_cvtepi32_pd(Channel(pixels, channel));
}

// The conversion of four doubles yields exactly the four 32-bit lanes that StorePixels expects.
KORVEL_AVX2 __m128i Avx2Truncate(__m256d sum) {
  sum = _mm256_min_pd(_mm256_max_pd(sum, _mm256_setzero_pd()), _mm256_set1_pd(255.0));
  return _mm256_cvttpd_epi32(sum);
}

// Builds the weights inline with the same operations as Sse2WeightsAt, and sums with the same
// per-channel orders as Sse2Sum and Sse2BlueSum.
KORVEL_AVX2 void Avx2InnerRow(const ColumnWeights& columns, double fy, SpreadRow top,
                              SpreadRow bottom, PixelBgra* out) {
  const __m256d fyv = _mm256_set1_pd(fy);
  std::int32_t i = 0;
  for (; i + 4 <= columns.count; i += 4) {
    const __m256d fx = _mm256_loadu_pd(columns.fx + i);
    const __m256d k11 = _mm256_mul_pd(fx, fyv);
    const __m256d k00 =
        _mm256_add_pd(_mm256_sub_pd(_mm256_loadu_pd(columns.oneMinusFx + i), fyv), k11);
    const __m256d k10 = _mm256_sub_pd(fx, k11);
    const __m256d k01 = _mm256_sub_pd(fyv, k11);
    const __m128i q00 = LoadPixels(top.near + i), q10 = LoadPixels(top.far + i);
    const __m128i q01 = LoadPixels(bottom.near + i), q11 = LoadPixels(bottom.far + i);
    __m128i channel[3];
    for (int c = 0; c < 3; ++c) {
      const __m256d p00 = Avx2Doubles(q00, c), p10 = Avx2Doubles(q10, c);
      const __m256d p01 = Avx2Doubles(q01, c), p11 = Avx2Doubles(q11, c);
      __m256d sum;
      if (c == 0) {  // blue, in its own order
        sum = _mm256_add_pd(
            _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(p11, k11), _mm256_mul_pd(p00, k00)),
                          _mm256_mul_pd(p10, k10)),
            _mm256_mul_pd(p01, k01));
      } else {
        sum = _mm256_add_pd(
            _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(p10, k10), _mm256_mul_pd(p01, k01)),
                          _mm256_mul_pd(p11, k11)),
            _mm256_mul_pd(p00, k00));
      }
      channel[c] = Avx2Truncate(sum);
    }
    StorePixels(out + i, channel[0], channel[1], channel[2]);
  }
  InnerColumns(columns, fy, top, bottom, out, i);
}

// Same sum as Sse2LastRow, with four columns per register.
KORVEL_AVX2 void Avx2LastRow(const ColumnWeights& columns, SpreadRow row, PixelBgra* out) {
  std::int32_t i = 0;
  for (; i + 4 <= columns.count; i += 4) {
    const __m256d fx = _mm256_loadu_pd(columns.fx + i);
    const __m256d rest = _mm256_loadu_pd(columns.oneMinusFx + i);
    const __m128i nearPixels = LoadPixels(row.near + i), farPixels = LoadPixels(row.far + i);
    __m128i channel[3];
    for (int c = 0; c < 3; ++c) {
      channel[c] = Avx2Truncate(_mm256_add_pd(_mm256_mul_pd(Avx2Doubles(farPixels, c), fx),
                                              _mm256_mul_pd(Avx2Doubles(nearPixels, c), rest)));
    }
    StorePixels(out + i, channel[0], channel[1], channel[2]);
  }
  LastRowColumns(columns, row, out, i);
}

}  // namespace

// Always returned on x86-64 builds, so RunnableKernels there holds at least the portable and SSE2
// kernels.
const RowKernel* Sse2Kernel() {
  static const RowKernel kernel{"sse2", Sse2InnerRow, Sse2LastRow};
  return &kernel;
}

// The kernel object is built either way, but it is returned only when the processor reports AVX2.
// RunnableKernels appends AVX2 after SSE2, so FastestKernel takes it whenever it is present.
const RowKernel* Avx2Kernel() {
  static const RowKernel kernel{"avx2", Avx2InnerRow, Avx2LastRow};
  return __builtin_cpu_supports("avx2") ? &kernel : nullptr;
}

}  // namespace korvel::rescale_detail

#else

namespace korvel::rescale_detail {

// Off x86-64 both are null, and the portable kernel is the only one run.
const RowKernel* Sse2Kernel() {
  return nullptr;
}
const RowKernel* Avx2Kernel() {
  return nullptr;
}

}  // namespace korvel::rescale_detail

#endif
