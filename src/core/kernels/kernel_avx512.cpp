// The AVX-512 kernel: 8 pixels a vector, several vectors in flight. Only
// this file's kernel functions are compiled for AVX-512 (per-function target
// attributes), so the program still runs on any x86-64 processor; the
// dispatcher calls them only where the processor has AVX-512F.
#if defined(__x86_64__)

#include <immintrin.h>

#include <bit>
#include <cstdint>

#include "core/kernels/kernel_steps.h"
#include "core/kernels/lane_scheduler.h"

#define ZELVAR_AVX512 [[gnu::target("avx512f")]]

namespace zelvar::kernel_detail {
namespace {

// Independent vectors iterated side by side: a step is a chain of about 12
// cycles of latency, and four vectors give the two vector ports enough
// independent work to stay busy.
constexpr int kVectors = 4;
constexpr int kWidth = 8;
// The vector type of the formulas: the intrinsics' own type carries a
// may_alias attribute that a template argument would drop.
using Vec = double __attribute__((vector_size(64)));
using Scheduler = LaneScheduler<kVectors * kWidth>;

// The lanes of vector v whose z equals their saved point bit for bit (an
// integer comparison: +0 and -0 are different points of an orbit).
ZELVAR_AVX512 inline __mmask8 SameAsSaved(const Orbit<Vec>& orbit, const Scheduler& lanes, int v) {
  const __mmask8 sameR = _mm512_cmpeq_epi64_mask(_mm512_castpd_si512(orbit.zr),
                                                 _mm512_load_si512(lanes.savedZr + kWidth * v));
  return _mm512_mask_cmpeq_epi64_mask(sameR, _mm512_castpd_si512(orbit.zi),
                                      _mm512_load_si512(lanes.savedZi + kWidth * v));
}

ZELVAR_AVX512 inline void SaveOrbitPoint(const Orbit<Vec>& orbit, Scheduler& lanes, int v) {
  _mm512_store_pd(lanes.savedZr + kWidth * v, orbit.zr);
  _mm512_store_pd(lanes.savedZi + kWidth * v, orbit.zi);
}

// Steps run between two looks at which lanes are finished (a look costs
// about a third of an n = 2 step), and the finished lanes that make a look
// hand out new pixels (each hand-out leaves the loop on a mispredicted
// branch, while a finished lane waiting for it only wastes its steps).
template <int N>
constexpr int kStepsPerLook = N == 2 ? 4 : 2;  // the measured best
constexpr int kRefillAt = 8;

// Records each lane's first escape with a masked minimum and lets finished
// lanes run on, their results ignored, until several are finished, then
// refills them all in one pass. That costs two more vector operations per
// vector and step than leaving the hot loop at every escape (as the AVX2
// kernel does), but far fewer exits (each a mispredicted branch and scalar
// work per pixel), and measures faster for every exponent.
template <int N>
ZELVAR_AVX512 void RunRefillingInBatches(const ColumnBatch& batch) {
  Scheduler lanes(batch);
  lanes.Start();
  const __m512d four = _mm512_set1_pd(4.0);
  const __m512d zero = _mm512_setzero_pd();
  const __m512d one = _mm512_set1_pd(1.0);
  // Lane state in locals so it stays in registers across the hot loop.
  Orbit<Vec> orbit[kVectors];
  Vec cr[kVectors];
  Vec ci[kVectors];
  // Each lane's end: the step just after its last permitted evaluation
  // until it escapes, then the step of its first escape.
  __m512d end[kVectors];
#pragma GCC unroll 8
  for (int v = 0; v < kVectors; ++v) {
    orbit[v] = {zero, zero, zero, zero};
    cr[v] = _mm512_load_pd(lanes.cr + kWidth * v);
    ci[v] = _mm512_load_pd(lanes.ci + kWidth * v);
    end[v] = _mm512_load_pd(lanes.end + kWidth * v);
  }
  // The next step to run, as an integer and in every lane of a vector.
  std::int64_t step = 0;
  __m512d stepVec = zero;
  // Lanes whose z repeated (they keep their end, so FinishAll stores kNoEscape),
  // until they are refilled.
  std::uint32_t cycled = 0;
  static_assert(kCycleCheckSteps % kStepsPerLook<N> == 0);
  while (lanes.Busy()) {
    std::uint32_t done;
    for (;;) {
      for (int k = 0; k < kStepsPerLook<N>; ++k) {
#pragma GCC unroll 8
        for (int v = 0; v < kVectors; ++v) {
          Vec sum;
          Step<N>(orbit[v], cr[v], ci[v], sum);
          // "Not (sum <= 4)", unordered: a NaN sum counts as escaped. The
          // minimum keeps the first escape (and a lane that escapes only
          // after its last permitted evaluation keeps its end).
          const __mmask8 escaped = _mm512_cmp_pd_mask(sum, four, _CMP_NLE_UQ);
          end[v] = _mm512_mask_min_pd(end[v], escaped, end[v], stepVec);
        }
        stepVec = _mm512_add_pd(stepVec, one);
      }
      step += kStepsPerLook<N>;
      if (CycleCheckDue(step)) {
        std::uint32_t same = 0;
#pragma GCC unroll 8
        for (int v = 0; v < kVectors; ++v) {
          same |= static_cast<std::uint32_t>(SameAsSaved(orbit[v], lanes, v)) << (kWidth * v);
        }
        // A lane that escaped earlier may repeat too (z stuck at infinity,
        // say); its end, not this, gives its count.
        cycled |= same & static_cast<std::uint32_t>(lanes.active());
        if (CycleSaveDue(step)) {
#pragma GCC unroll 8
          for (int v = 0; v < kVectors; ++v) SaveOrbitPoint(orbit[v], lanes, v);
        }
      }
      // A lane is finished once its end is at or before the next step, or
      // its z repeated. A finished lane runs on (its z may overflow to
      // infinity or NaN, which no other lane sees) until enough lanes are
      // finished to refill.
      done = cycled;
#pragma GCC unroll 8
      for (int v = 0; v < kVectors; ++v) {
        done |= static_cast<std::uint32_t>(_mm512_cmp_pd_mask(end[v], stepVec, _CMP_LE_OQ))
                << (kWidth * v);
      }
      if (std::popcount(done) >= kRefillAt || (done != 0 && lanes.Draining())) break;
    }
    // Store the finished pixels' counts and take their next pixels, then
    // refill each vector's finished lanes with z = 0 and the new C and end.
    alignas(64) double ends[kVectors * kWidth];
#pragma GCC unroll 8
    for (int v = 0; v < kVectors; ++v) _mm512_store_pd(ends + kWidth * v, end[v]);
    const Scheduler::Refill refill = lanes.FinishAll(done, ends, step);
#pragma GCC unroll 8
    for (int v = 0; v < kVectors; ++v) {
      const __mmask8 k = static_cast<__mmask8>(done >> (kWidth * v));
      orbit[v].zr = _mm512_mask_mov_pd(orbit[v].zr, k, zero);
      orbit[v].zi = _mm512_mask_mov_pd(orbit[v].zi, k, zero);
      orbit[v].zr2 = _mm512_mask_mov_pd(orbit[v].zr2, k, zero);
      orbit[v].zi2 = _mm512_mask_mov_pd(orbit[v].zi2, k, zero);
    }
    if (refill.row >= 0) {
      // All in one column: its cr, its rows' ci in lane order (an expanding
      // load puts consecutive values into the masked lanes), one end, and
      // saved points z0 = 0.
      const __m512d newCr = _mm512_set1_pd(refill.cr);
      const __m512d newEnd = _mm512_set1_pd(refill.end);
      const double* newCi = lanes.rowsCi() + refill.row;
#pragma GCC unroll 8
      for (int v = 0; v < kVectors; ++v) {
        const __mmask8 k = static_cast<__mmask8>(done >> (kWidth * v));
        cr[v] = _mm512_mask_mov_pd(cr[v], k, newCr);
        ci[v] = _mm512_mask_expandloadu_pd(ci[v], k, newCi);
        newCi += std::popcount(static_cast<unsigned>(k));
        end[v] = _mm512_mask_mov_pd(end[v], k, newEnd);
        _mm512_mask_store_pd(lanes.savedZr + kWidth * v, k, zero);
        _mm512_mask_store_pd(lanes.savedZi + kWidth * v, k, zero);
      }
    } else {
      // Finish wrote each lane's C and end (0 and +infinity for a lane with
      // no pixel left) and its saved point: masked loads of those.
#pragma GCC unroll 8
      for (int v = 0; v < kVectors; ++v) {
        const __mmask8 k = static_cast<__mmask8>(done >> (kWidth * v));
        cr[v] = _mm512_mask_load_pd(cr[v], k, lanes.cr + kWidth * v);
        ci[v] = _mm512_mask_load_pd(ci[v], k, lanes.ci + kWidth * v);
        end[v] = _mm512_mask_load_pd(end[v], k, lanes.end + kWidth * v);
      }
    }
    cycled = 0;  // every finished lane was refilled, its saved point reset
  }
}

}  // namespace

void CountColumnsAvx512(const ColumnBatch& batch) {
  WithExponent(batch, []<int N>(const ColumnBatch& b) { RunRefillingInBatches<N>(b); });
}

}  // namespace zelvar::kernel_detail

#endif  // defined(__x86_64__)
