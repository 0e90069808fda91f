// FinishEscapeValues: Finish (escape.cpp) on vectors of rows. Each lane
// makes exactly its own pixel's operations, in the same order: the extra
// evaluations of reference_steps.h while its |z|^2 <= 2^40 (a lane that is
// done keeps its z while the others go on), then FixedLog2 twice, whose
// frexp is taken from the bits (every argument is a normal positive
// number: |z|^2 > 4, then log2|z| > 1). The vector variants are compiled
// for their instruction set by per-function target attributes; the
// dispatcher runs them only where the processor has it. clang (the fuzz
// build) refuses the reference steps' vector arguments across those
// attributes, so it builds the row-by-row finish alone, which gives the
// same values.
#include "core/kernels/escape_finish.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "core/kernels/reference_steps.h"

#if defined(__x86_64__) && !defined(__clang__)
#define ZELVAR_FINISH_VECTORS 1
#include <immintrin.h>
#endif

namespace zelvar {
namespace {

void FinishRows(const EscapedColumn& c, int from, double* values) {
  for (int r = from; r < c.rows; ++r) {
    values[r] =
        EscapeValueFromZ(c.exponent, c.counts[r], c.zr[r], c.zi[r],
                         c.julia.on ? c.julia.real : c.cr, c.julia.on ? c.julia.imag : c.ci[r]);
  }
}

#if defined(ZELVAR_FINISH_VECTORS)

// log2(3) and log2(6) as the scalar Finish divides by them.
struct LogsOfN {
  double three = FixedLog2(3);
  double six = FixedLog2(6);
};

// Whether some lane of m is not zero: the halves or-ed together down to
// two lanes (plain vector code, so that it inlines into every variant).
template <typename M>
[[gnu::always_inline]] inline bool AnyLane(const M& m) {
  if constexpr (sizeof(M) == 64) {
    return AnyLane(__builtin_shufflevector(m, m, 0, 1, 2, 3) |
                   __builtin_shufflevector(m, m, 4, 5, 6, 7));
  } else if constexpr (sizeof(M) == 32) {
    return AnyLane(__builtin_shufflevector(m, m, 0, 1) | __builtin_shufflevector(m, m, 2, 3));
  } else {
    return (m[0] | m[1]) != 0;
  }
}

// The lanes of one vector width: V holds the doubles, M the 64-bit integers
// (and the comparisons' masks), C the counts.
struct Lanes256 {
  static constexpr int kWidth = 4;
  using V = double __attribute__((vector_size(32)));
  using M = std::int64_t __attribute__((vector_size(32)));
  using C = std::int32_t __attribute__((vector_size(16)));
};

// FixedLog2 of each lane of x, a normal positive number (other lanes give
// values of no meaning). frexp of such a number: the exponent field less
// 1022, and the mantissa with the exponent field of 0.5.
template <typename L>
[[gnu::always_inline]] inline void FixedLog2Lanes(const typename L::V& x, typename L::V& out) {
  using V = typename L::V;
  using M = typename L::M;
  const M bits = (M)x;  // the same bits (a cast between vector types)
  M e = ((bits >> 52) & 0x7ff) - 1022;
  const M mantissa = (bits & 0x000fffffffffffff) | 0x3fe0000000000000;
  V m = (V)mantissa;
  const M low = m < 0.70710678118654752;
  m = low ? m * 2 : m;
  e = low ? e - 1 : e;
  const V s = (m - 1) / (m + 1);
  const V s2 = s * s;
  V sum = s2 * 0 + 1.0 / 21;
  for (int k = 19; k >= 1; k -= 2) sum = sum * s2 + 1.0 / k;
  const V ln = 2 * s * sum;
  // The exponent as a double, exactly: its bits added to those of 1.5 * 2^52
  // give 1.5 * 2^52 + e.
  constexpr double kMagic = 6755399441055744.0;  // 1.5 * 2^52
  const M magicBits = e + 0x4338000000000000;
  const V ed = (V)magicBits - kMagic;
  constexpr double kLog2e = 1.4426950408889634074;
  out = ed + ln * kLog2e;
}

// Rows from .. from + kWidth - 1 of the column, through exponent N.
template <int N, typename L>
[[gnu::always_inline]] inline void FinishLanes(const EscapedColumn& c, int from,
                                               const LogsOfN& logs, double* values) {
  using V = typename L::V;
  using M = typename L::M;
  using C = typename L::C;
  C count32;
  std::memcpy(&count32, c.counts + from, sizeof count32);
  const V count = __builtin_convertvector(count32, V);
  const M valid = __builtin_convertvector(count32, M) >= 0;
  if (!AnyLane(valid)) {
    std::memcpy(values + from, &count, sizeof count);
    return;
  }
  V zr;
  V zi;
  std::memcpy(&zr, c.zr + from, sizeof zr);
  std::memcpy(&zi, c.zi + from, sizeof zi);
  V cr = count * 0 + (c.julia.on ? c.julia.real : c.cr);
  V ci = cr;
  if (c.julia.on) {
    ci = count * 0 + c.julia.imag;
  } else {
    std::memcpy(&ci, c.ci + from, sizeof ci);
  }
  // Lanes of no meaning (no escape) may hold anything: they take no step.
  zr = valid ? zr : count * 0;
  zi = valid ? zi : count * 0;
  constexpr double kLarge = 1099511627776.0;  // 2^40
  constexpr double kLargest = std::numeric_limits<double>::max();
  V sum = zr * zr + zi * zi;
  V extra = count * 0;
  M going = valid & (sum <= kLarge);
  while (AnyLane(going)) {
    V nr;
    V ni;
    reference_detail::StepOf<N>(zr, zi, cr, ci, nr, ni);
    const V next = nr * nr + ni * ni;
    // Finite (a sum of squares is not negative): a lane whose next value
    // would pass the largest double stops with its last finite one.
    const M step = going & (next <= kLargest);
    zr = step ? nr : zr;
    zi = step ? ni : zi;
    sum = step ? next : sum;
    extra = step ? extra + 1 : extra;
    going = step & (sum <= kLarge) & (extra < kSmoothExtraSteps);
  }
  V log2Sum;
  FixedLog2Lanes<L>(sum, log2Sum);
  const V logAbs = log2Sum * 0.5;
  V log2Log;
  FixedLog2Lanes<L>(logAbs, log2Log);
  // Finish divides by log2 n: by 1 for n = 2 (which changes nothing) and by
  // 2 for n = 4 (the same rounding of the same quotient as * 0.5).
  V shift = log2Log;
  if constexpr (N == 3) shift = log2Log / logs.three;
  if constexpr (N == 4) shift = log2Log * 0.5;
  if constexpr (N == 6) shift = log2Log / logs.six;
  const V value = ((count + 1.0) + extra) - shift;
  const M finished = valid & (sum <= kLargest) & (sum > 4);
  const V out = finished ? value : count;
  std::memcpy(values + from, &out, sizeof out);
}

// The whole vectors of rows, then the rest a row at a time; returns the
// first row left.
template <int N, typename L>
[[gnu::always_inline]] inline int FinishVectorsOf(const EscapedColumn& c, double* values) {
  const LogsOfN logs;
  int r = 0;
  for (; r + L::kWidth <= c.rows; r += L::kWidth) FinishLanes<N, L>(c, r, logs, values);
  return r;
}

template <typename L>
[[gnu::always_inline]] inline void FinishVectors(const EscapedColumn& c, double* values) {
  int r = 0;
  switch (c.exponent) {
    case 2: r = FinishVectorsOf<2, L>(c, values); break;
    case 3: r = FinishVectorsOf<3, L>(c, values); break;
    case 4: r = FinishVectorsOf<4, L>(c, values); break;
    case 6: r = FinishVectorsOf<6, L>(c, values); break;
    default: break;
  }
  FinishRows(c, r, values);
}

[[gnu::target("avx2")]] void FinishAvx2(const EscapedColumn& c, double* values) {
  FinishVectors<Lanes256>(c, values);
}

// The AVX-512 lanes in intrinsics: the comparisons give mask registers,
// which plain vector code would turn into a lane-by-lane loop. The
// arithmetic is the same plain vector code as above.
#define ZELVAR_AVX512 [[gnu::target("avx512f"), gnu::always_inline]] inline

using Vec512 = double __attribute__((vector_size(64)));

// FixedLog2 of each lane of x, a normal positive number: frexp's mantissa
// in [0.5, 1) and its exponent, which is getexp's floor(log2 x) plus 1.
ZELVAR_AVX512 Vec512 FixedLog2Lanes512(const Vec512& x) {
  Vec512 m = _mm512_maskz_getmant_pd(0xFF, x, _MM_MANT_NORM_p5_1, _MM_MANT_SIGN_src);
  Vec512 e = _mm512_maskz_getexp_pd(0xFF, x) + 1;
  const __mmask8 low = _mm512_cmp_pd_mask(m, _mm512_set1_pd(0.70710678118654752), _CMP_LT_OQ);
  m = _mm512_mask_mov_pd(m, low, m * 2);
  e = _mm512_mask_mov_pd(e, low, e - 1);
  const Vec512 s = (m - 1) / (m + 1);
  const Vec512 s2 = s * s;
  Vec512 sum = _mm512_set1_pd(1.0 / 21);
  for (int k = 19; k >= 1; k -= 2) sum = sum * s2 + 1.0 / k;
  const Vec512 ln = 2 * s * sum;
  constexpr double kLog2e = 1.4426950408889634074;
  return e + ln * kLog2e;
}

// Rows from .. from + 8 * G - 1: G vectors side by side, so that the
// chains of the extra evaluations and of the series overlap.
template <int N, int G>
ZELVAR_AVX512 void FinishLanes512(const EscapedColumn& c, int from, const LogsOfN& logs,
                                  double* values) {
  const __m512d large = _mm512_set1_pd(1099511627776.0);  // 2^40
  const __m512d largest = _mm512_set1_pd(std::numeric_limits<double>::max());
  const __m512d most = _mm512_set1_pd(kSmoothExtraSteps);
  Vec512 count[G];
  __mmask8 valid[G];
  Vec512 zr[G];
  Vec512 zi[G];
  Vec512 cr[G];
  Vec512 ci[G];
  Vec512 sum[G];
  Vec512 extra[G];
  __mmask8 going[G];
  bool any = false;
#pragma GCC unroll 8
  for (int g = 0; g < G; ++g) {
    const int at = from + 8 * g;
    const __m256i count32 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c.counts + at));
    count[g] = _mm512_maskz_cvtepi32_pd(0xFF, count32);
    valid[g] = _mm512_cmp_pd_mask(count[g], _mm512_setzero_pd(), _CMP_GE_OQ);
    // Lanes of no meaning (no escape) start at 0 and take no step.
    zr[g] = _mm512_maskz_loadu_pd(valid[g], c.zr + at);
    zi[g] = _mm512_maskz_loadu_pd(valid[g], c.zi + at);
    cr[g] = _mm512_set1_pd(c.julia.on ? c.julia.real : c.cr);
    ci[g] = c.julia.on ? _mm512_set1_pd(c.julia.imag) : Vec512(_mm512_loadu_pd(c.ci + at));
    sum[g] = zr[g] * zr[g] + zi[g] * zi[g];
    extra[g] = _mm512_setzero_pd();
    going[g] = _mm512_mask_cmp_pd_mask(valid[g], sum[g], large, _CMP_LE_OQ);
    any = any || valid[g] != 0;
  }
  if (!any) {
#pragma GCC unroll 8
    for (int g = 0; g < G; ++g) _mm512_storeu_pd(values + from + 8 * g, count[g]);
    return;
  }
  for (;;) {
    __mmask8 anyGoing = 0;
#pragma GCC unroll 8
    for (int g = 0; g < G; ++g) anyGoing |= going[g];
    if (anyGoing == 0) break;
#pragma GCC unroll 8
    for (int g = 0; g < G; ++g) {
      Vec512 nr;
      Vec512 ni;
      reference_detail::StepOf<N>(zr[g], zi[g], cr[g], ci[g], nr, ni);
      const Vec512 next = nr * nr + ni * ni;
      // Finite (a sum of squares is not negative): a lane whose next value
      // would pass the largest double stops with its last finite one.
      const __mmask8 step = _mm512_mask_cmp_pd_mask(going[g], next, largest, _CMP_LE_OQ);
      zr[g] = _mm512_mask_mov_pd(zr[g], step, nr);
      zi[g] = _mm512_mask_mov_pd(zi[g], step, ni);
      sum[g] = _mm512_mask_mov_pd(sum[g], step, next);
      extra[g] = _mm512_mask_mov_pd(extra[g], step, extra[g] + 1);
      going[g] = _mm512_mask_cmp_pd_mask(step, sum[g], large, _CMP_LE_OQ) &
                 _mm512_cmp_pd_mask(extra[g], most, _CMP_LT_OQ);
    }
  }
#pragma GCC unroll 8
  for (int g = 0; g < G; ++g) {
    const Vec512 logAbs = FixedLog2Lanes512(sum[g]) * 0.5;
    const Vec512 log2Log = FixedLog2Lanes512(logAbs);
    // As FinishLanes: no division for n = 2, a halving for n = 4.
    Vec512 shift = log2Log;
    if constexpr (N == 3) shift = log2Log / logs.three;
    if constexpr (N == 4) shift = log2Log * 0.5;
    if constexpr (N == 6) shift = log2Log / logs.six;
    const Vec512 value = ((count[g] + 1.0) + extra[g]) - shift;
    const __mmask8 finished = _mm512_mask_cmp_pd_mask(valid[g], sum[g], largest, _CMP_LE_OQ) &
                              _mm512_cmp_pd_mask(sum[g], _mm512_set1_pd(4.0), _CMP_GT_OQ);
    _mm512_storeu_pd(values + from + 8 * g, _mm512_mask_mov_pd(count[g], finished, value));
  }
}

// Four vectors at a time, then one, then the rest a row at a time; returns
// the first row left.
template <int N>
ZELVAR_AVX512 int FinishVectors512(const EscapedColumn& c, double* values) {
  const LogsOfN logs;
  int r = 0;
  for (; r + 32 <= c.rows; r += 32) FinishLanes512<N, 4>(c, r, logs, values);
  for (; r + 8 <= c.rows; r += 8) FinishLanes512<N, 1>(c, r, logs, values);
  return r;
}

[[gnu::target("avx512f")]] void FinishAvx512(const EscapedColumn& c, double* values) {
  int r = 0;
  switch (c.exponent) {
    case 2: r = FinishVectors512<2>(c, values); break;
    case 3: r = FinishVectors512<3>(c, values); break;
    case 4: r = FinishVectors512<4>(c, values); break;
    case 6: r = FinishVectors512<6>(c, values); break;
    default: break;
  }
  FinishRows(c, r, values);
}

#endif  // defined(ZELVAR_FINISH_VECTORS)

}  // namespace

void FinishEscapeValues(Kernel kernel, const EscapedColumn& column, double* values) {
  if (column.rows <= 0) return;
  switch (ResolveKernel(kernel)) {
#if defined(ZELVAR_FINISH_VECTORS)
    case Kernel::kAvx2: FinishAvx2(column, values); return;
    case Kernel::kAvx512: FinishAvx512(column, values); return;
#endif
    default: FinishRows(column, 0, values); return;
  }
}

}  // namespace zelvar
