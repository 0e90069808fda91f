// The deep lane kernel for AVX-512: 8 pixels a vector. Only this file's
// functions are compiled for AVX-512F, and every function here has internal
// linkage except the entry point, which the dispatcher calls only on a
// processor with AVX-512F.
#if defined(__x86_64__)

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "core/deep/perturbation_lanes.h"
#include "core/kernels/escape.h"

// The instruction set for every function of this file: GCC's pragma, or
// clang's equivalent (the fuzz and sanitizer builds use clang).
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f")
#endif

namespace zelvar {
namespace {
constexpr int kLanes = 8;
// The lanes are one native vector: wider generic vectors (more gathers in
// flight) measured slower, as the compiler moves them through memory. The
// lane types and the native ones convert by a cast, bit for bit.
using LaneDoubles = double __attribute__((vector_size(kLanes * 8)));
using LaneInts = long long __attribute__((vector_size(kLanes * 8)));

inline LaneDoubles Gather(const double* base, LaneInts index) {
  return (LaneDoubles)_mm512_mask_i64gather_pd(_mm512_setzero_pd(), 0xFF, (__m512i)index, base, 8);
}
inline LaneInts GatherIndex64(const long long* base, LaneInts index) {
  return (LaneInts)_mm512_mask_i64gather_epi64(_mm512_setzero_si512(), 0xFF, (__m512i)index, base,
                                               8);
}
inline LaneInts GatherIndex(const std::uint32_t* base, LaneInts index) {
  return (LaneInts)_mm512_maskz_cvtepu32_epi64(
      0xFF, _mm512_mask_i64gather_epi32(_mm256_setzero_si256(), 0xFF, (__m512i)index, base, 4));
}
inline LaneDoubles GatherAt(LaneInts address) {
  return (LaneDoubles)_mm512_mask_i64gather_pd(_mm512_setzero_pd(), 0xFF, (__m512i)address, nullptr,
                                               1);
}
inline bool AnyLane(LaneInts mask) {
  return _mm512_test_epi64_mask((__m512i)mask, (__m512i)mask) != 0;
}
inline long long Climb(const double* radii, long long count, double size2) {
  // Eight levels a compare; the masked loads read nothing past count.
  const __m512d size = _mm512_set1_pd(size2);
  for (long long k = 0; k < count; k += 8) {
    const long long left = count - k;
    const __mmask8 load = static_cast<__mmask8>(left >= 8 ? 0xFF : (1U << left) - 1);
    const __m512d radius = _mm512_maskz_loadu_pd(load, radii + k);
    const unsigned holds = _mm512_mask_cmp_pd_mask(load, size, radius, _CMP_LT_OQ);
    const unsigned fails = ~holds & load;
    if (fails != 0) return k + __builtin_ctz(fails) - 1;
  }
  return count - 1;
}

#include "core/deep/perturbation_lanes.inc"
}  // namespace

void deep_detail::PerturbedCountsAvx512(const PerturbationSetup& setup, PixelSource& source) {
  LaneCounts<kLanes>(setup, source);
}

}  // namespace zelvar

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
