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
// The lanes as kPieces native vectors. One: more (wider generic vectors,
// so more independent gathers in flight) measured slower, as the compiler
// moves the wider vectors through memory.
constexpr int kPieces = 1;
constexpr int kPiece = 4;
using LaneDoubles = double __attribute__((vector_size(kLanes * 8)));
using LaneInts = long long __attribute__((vector_size(kLanes * 8)));

inline __m256i Piece(const LaneInts& v, int p) {
  __m256i out;
  __builtin_memcpy(&out, reinterpret_cast<const long long*>(&v) + kPiece * p, sizeof(out));
  return out;
}
template <typename Vector, typename Native>
inline void SetPiece(Vector& v, int p, Native piece) {
  __builtin_memcpy(reinterpret_cast<char*>(&v) + sizeof(piece) * p, &piece, sizeof(piece));
}
inline LaneDoubles Gather(const double* base, LaneInts index) {
  LaneDoubles out;
  for (int p = 0; p < kPieces; ++p) SetPiece(out, p, _mm256_i64gather_pd(base, Piece(index, p), 8));
  return out;
}
inline LaneInts GatherIndex64(const long long* base, LaneInts index) {
  LaneInts out;
  for (int p = 0; p < kPieces; ++p) {
    SetPiece(out, p, _mm256_i64gather_epi64(base, Piece(index, p), 8));
  }
  return out;
}
inline LaneInts GatherIndex(const std::uint32_t* base, LaneInts index) {
  LaneInts out;
  for (int p = 0; p < kPieces; ++p) {
    SetPiece(out, p,
             _mm256_cvtepu32_epi64(
                 _mm256_i64gather_epi32(reinterpret_cast<const int*>(base), Piece(index, p), 4)));
  }
  return out;
}
inline LaneDoubles GatherAt(LaneInts address) {
  LaneDoubles out;
  for (int p = 0; p < kPieces; ++p) {
    SetPiece(out, p, _mm256_i64gather_pd(nullptr, Piece(address, p), 1));
  }
  return out;
}
inline bool AnyLane(LaneInts mask) {
  __m256i any = Piece(mask, 0);
  for (int p = 1; p < kPieces; ++p) any = _mm256_or_si256(any, Piece(mask, p));
  return _mm256_testz_si256(any, any) == 0;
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
