// The deep lane kernel for AVX2: 4 pixels a vector. Only this file's
// functions are compiled for AVX2, and every function here has internal
// linkage except the entry point, which the dispatcher calls only on a
// processor with AVX2.
#if defined(__x86_64__)

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "core/deep/perturbation_lanes.h"
#include "core/kernels/escape.h"

// The instruction set for every function of this file: GCC's pragma, or
// clang's equivalent (the fuzz and sanitizer builds use clang).
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace zelvar {
namespace {
constexpr int kLanes = 4;
// The lanes are one native vector: wider generic vectors (more gathers in
// flight) measured slower, as the compiler moves them through memory. The
// lane types and the native ones convert by a cast, bit for bit.
using LaneDoubles = double __attribute__((vector_size(kLanes * 8)));
using LaneInts = long long __attribute__((vector_size(kLanes * 8)));

inline LaneDoubles Gather(const double* base, LaneInts index) {
  return (LaneDoubles)_mm256_i64gather_pd(base, (__m256i)index, 8);
}
inline LaneInts GatherIndex64(const long long* base, LaneInts index) {
  return (LaneInts)_mm256_i64gather_epi64(base, (__m256i)index, 8);
}
inline LaneInts GatherIndex(const std::uint32_t* base, LaneInts index) {
  return (LaneInts)_mm256_cvtepu32_epi64(
      _mm256_i64gather_epi32(reinterpret_cast<const int*>(base), (__m256i)index, 4));
}
inline LaneDoubles GatherAt(LaneInts address) {
  return (LaneDoubles)_mm256_i64gather_pd(nullptr, (__m256i)address, 1);
}
inline bool AnyLane(LaneInts mask) {
  return _mm256_testz_si256((__m256i)mask, (__m256i)mask) == 0;
}
inline long long Climb(const double* radii, long long count, double size2) {
  long long k = 0;
  while (k < count && size2 < radii[k]) ++k;
  return k - 1;
}

#include "core/deep/perturbation_lanes.inc"
}  // namespace

void deep_detail::PerturbedCountsAvx2(const PerturbationSetup& setup, PixelSource& source) {
  LaneCounts<kLanes>(setup, source);
}

}  // namespace zelvar

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
