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

// Independent vectors iterated side by side: a step is a chain of many
// cycles of latency, and several vectors give the vector pipes enough
// independent work to stay busy. The n = 2 lanes carry three vectors each
// and fit six vectors' state in the 32 registers; the others carry four.
template <int N>
constexpr int kVectors = N == 2 ? 6 : 4;  // the measured best
constexpr int kWidth = 8;
// The vector type of the formulas: the intrinsics' own type carries a
// may_alias attribute that a template argument would drop.
using Vec = double __attribute__((vector_size(64)));
template <int N>
using SchedulerFor = LaneScheduler<kVectors<N> * kWidth>;

// The lanes of vector v whose z equals their saved point bit for bit (an
// integer comparison: +0 and -0 are different points of an orbit).
template <int N, typename Scheduler>
ZELVAR_AVX512 inline __mmask8 SameAsSaved(const Orbit<N, Vec>& orbit, const Scheduler& lanes,
                                          int v) {
  const __mmask8 sameR = _mm512_cmpeq_epi64_mask(_mm512_castpd_si512(orbit.zr),
                                                 _mm512_load_si512(lanes.savedZr + kWidth * v));
  return _mm512_mask_cmpeq_epi64_mask(sameR, _mm512_castpd_si512(orbit.zi),
                                      _mm512_load_si512(lanes.savedZi + kWidth * v));
}

template <int N, typename Scheduler>
ZELVAR_AVX512 inline void SaveOrbitPoint(const Orbit<N, Vec>& orbit, Scheduler& lanes, int v) {
  _mm512_store_pd(lanes.savedZr + kWidth * v, orbit.zr);
  _mm512_store_pd(lanes.savedZi + kWidth * v, orbit.zi);
}

// Bytes between the slots of two consecutive rows of a column, and between
// their z entries.
constexpr std::int64_t kCountBytes = sizeof(StoredCount);
constexpr std::int64_t kZBytes = sizeof(double);

// Stores the count of every finished lane's pixel: end (its first escape, or
// the step after its last permitted evaluation) minus its first step, or
// kNoEscape when that exceeds maxRepeat. Each vector's counts go to their
// lanes' slots in one scattered store; with KeepZ, the z of their first
// escape to their z entries likewise.
template <int N, bool KeepZ>
ZELVAR_AVX512 inline void StoreCounts(const SchedulerFor<N>& lanes, const __m512d* end,
                                      std::uint64_t done) {
  const __m512d lastStep = _mm512_set1_pd(static_cast<double>(lanes.lastStep()));
  const __m512d noEscape = _mm512_set1_pd(kNoEscape);
#pragma GCC unroll 8
  for (int v = 0; v < kVectors<N>; ++v) {
    const __mmask8 k = static_cast<__mmask8>(done >> (kWidth * v));
    if (k == 0) continue;
    // Exact: both are whole numbers far below 2^53.
    __m512d count = _mm512_sub_pd(end[v], _mm512_load_pd(lanes.first + kWidth * v));
    count = _mm512_mask_mov_pd(count, _mm512_cmp_pd_mask(count, lastStep, _CMP_GT_OQ), noEscape);
    _mm512_mask_i64scatter_epi32(nullptr, k, _mm512_load_si512(lanes.slot + kWidth * v),
                                 _mm512_maskz_cvttpd_epi32(0xFF, count), 1);
    if constexpr (KeepZ) {
      const __m512i zSlots = _mm512_load_si512(lanes.zSlot + kWidth * v);
      const __m512i imagBytes = _mm512_set1_epi64(lanes.zImagOffset() * kZBytes);
      _mm512_mask_i64scatter_pd(nullptr, k, zSlots, _mm512_load_pd(lanes.escapedZr + kWidth * v),
                                1);
      _mm512_mask_i64scatter_pd(nullptr, k, _mm512_add_epi64(zSlots, imagBytes),
                                _mm512_load_pd(lanes.escapedZi + kWidth * v), 1);
    }
  }
}

// Whether one of the run's n pixels escapes at its first evaluation (see
// LaneScheduler::EscapesAtOnce): "not (cr * cr + ci * ci <= 4)", formed as
// the scalar test forms it.
template <typename Run>
ZELVAR_AVX512 inline bool AnyEscapesAtOnce(const Run& run, int n) {
  const __m512d cr = _mm512_set1_pd(run.cr);
  const __m512d crSquared = _mm512_mul_pd(cr, cr);
  const __m512d four = _mm512_set1_pd(4.0);
  __mmask8 any = 0;
  for (int k = 0; k < n; k += kWidth) {
    const __mmask8 rows = static_cast<__mmask8>(n - k >= kWidth ? 0xFF : (1u << (n - k)) - 1);
    const __m512d ci = _mm512_maskz_loadu_pd(rows, run.ci + k);
    const __m512d sum = _mm512_add_pd(crSquared, _mm512_mul_pd(ci, ci));
    any |= _mm512_mask_cmp_pd_mask(rows, sum, four, _CMP_NLE_UQ);
  }
  return any != 0;
}

// The z entries of the run's first eight pixels (null without escapeZ).
ZELVAR_AVX512 inline __m512i NewZSlots(double* first) {
  return _mm512_add_epi64(_mm512_set1_epi64(reinterpret_cast<std::intptr_t>(first)),
                          _mm512_set_epi64(7 * kZBytes, 6 * kZBytes, 5 * kZBytes, 4 * kZBytes,
                                           3 * kZBytes, 2 * kZBytes, kZBytes, 0));
}

// Sets the lanes set in k of every member of the orbit to 0.
template <int N>
ZELVAR_AVX512 inline void ClearLanes(Orbit<N, Vec>& orbit, __mmask8 k) {
  const __m512d zero = _mm512_setzero_pd();
  orbit.zr = _mm512_mask_mov_pd(orbit.zr, k, zero);
  orbit.zi = _mm512_mask_mov_pd(orbit.zi, k, zero);
  if constexpr (N == 2) {
    orbit.diff = _mm512_mask_mov_pd(orbit.diff, k, zero);
  } else {
    orbit.zr2 = _mm512_mask_mov_pd(orbit.zr2, k, zero);
    orbit.zi2 = _mm512_mask_mov_pd(orbit.zi2, k, zero);
  }
}

// Starts the lanes set in k at z0 = (zr0, zi0), lane by lane.
template <int N>
ZELVAR_AVX512 inline void StartLanes(Orbit<N, Vec>& orbit, __mmask8 k, const Vec& zr0,
                                     const Vec& zi0) {
  const Orbit<N, Vec> start = OrbitFrom<N, Vec>(zr0, zi0);
  orbit.zr = _mm512_mask_mov_pd(orbit.zr, k, start.zr);
  orbit.zi = _mm512_mask_mov_pd(orbit.zi, k, start.zi);
  if constexpr (N == 2) {
    orbit.diff = _mm512_mask_mov_pd(orbit.diff, k, start.diff);
  } else {
    orbit.zr2 = _mm512_mask_mov_pd(orbit.zr2, k, start.zr2);
    orbit.zi2 = _mm512_mask_mov_pd(orbit.zi2, k, start.zi2);
  }
}

// Steps run between two looks at which lanes are finished (a look costs
// about a third of an n = 2 step), and the finished lanes that make a look
// hand out new pixels (each hand-out leaves the loop on a mispredicted
// branch, while a finished lane waiting for it only wastes its steps).
template <int N>
constexpr int kStepsPerLook = N == 2 ? 4 : 2;  // the measured best
// (A third of the 48 lanes of n = 2, a quarter of the 32 of the others.)
template <int N>
constexpr int kRefillAt = N == 2 ? 16 : 8;  // the measured best

// Records each lane's first escape with a masked minimum and lets finished
// lanes run on, their results ignored, until several are finished, then
// refills them all in one pass. That costs two more vector operations per
// vector and step than leaving the hot loop at every escape (as the AVX2
// kernel does), but far fewer exits (each a mispredicted branch and scalar
// work per pixel), and measures faster for every exponent. The refill is
// vector work too: each vector's counts leave in one scattered store, and a
// run of rows of one column enters the lanes by expanding loads.
//
// With KeepZ (the batch has escapeZ) each lane also records the z of its
// first escape, in the step that escapes: a finished lane runs on, and its
// later z are not the escaping one.
template <int N, bool KeepZ>
ZELVAR_AVX512 void RunRefillingInBatches(const ColumnBatch& batch) {
  constexpr int kVectors = zelvar::kernel_detail::kVectors<N>;
  using Scheduler = SchedulerFor<N>;
  using Bits = typename Scheduler::Bits;
  Scheduler lanes(batch);
  lanes.Start();
  const __m512d four = _mm512_set1_pd(4.0);
  const __m512d zero = _mm512_setzero_pd();
  const __m512d one = _mm512_set1_pd(1.0);
  const bool julia = batch.julia;
  const __m512d juliaReal = _mm512_set1_pd(batch.juliaReal);
  const __m512d juliaImag = _mm512_set1_pd(batch.juliaImag);
  // Lane state in locals so it stays in registers across the hot loop.
  Orbit<N, Vec> orbit[kVectors];
  Vec cr[kVectors];
  Vec ci[kVectors];
  // Each lane's end: the step just after its last permitted evaluation
  // until it escapes, then the step of its first escape.
  __m512d end[kVectors];
#pragma GCC unroll 8
  for (int v = 0; v < kVectors; ++v) {
    orbit[v] = OrbitFrom<N, Vec>(_mm512_load_pd(lanes.zr0 + kWidth * v),
                                 _mm512_load_pd(lanes.zi0 + kWidth * v));
    cr[v] = _mm512_load_pd(lanes.cr + kWidth * v);
    ci[v] = _mm512_load_pd(lanes.ci + kWidth * v);
    end[v] = _mm512_load_pd(lanes.end + kWidth * v);
  }
  // The next step to run, as an integer and in every lane of a vector.
  std::int64_t step = 0;
  __m512d stepVec = zero;
  // Lanes whose z repeated (they keep their end, so their count is kNoEscape),
  // until they are refilled.
  Bits cycled = 0;
  static_assert(kCycleCheckSteps % kStepsPerLook<N> == 0);
  while (lanes.Busy()) {
    Bits done;
    for (;;) {
      for (int k = 0; k < kStepsPerLook<N>; ++k) {
#pragma GCC unroll 8
        for (int v = 0; v < kVectors; ++v) {
          Vec sum;
          Step<N>(orbit[v], cr[v], ci[v], sum);
          // "Not (sum <= 4)", unordered: a NaN sum counts as escaped. The
          // minimum keeps the first escape (and a lane that escapes only
          // after its last permitted evaluation keeps its end).
          if constexpr (KeepZ) {
            // The lanes whose end lies after this step and that escape
            // escape for the first time: their end becomes this step (the
            // minimum's result) and their z is the escaping one.
            const __mmask8 notYet = _mm512_cmp_pd_mask(end[v], stepVec, _CMP_GT_OQ);
            const __mmask8 first = _mm512_mask_cmp_pd_mask(notYet, sum, four, _CMP_NLE_UQ);
            end[v] = _mm512_mask_mov_pd(end[v], first, stepVec);
            _mm512_mask_store_pd(lanes.escapedZr + kWidth * v, first, orbit[v].zr);
            _mm512_mask_store_pd(lanes.escapedZi + kWidth * v, first, orbit[v].zi);
          } else {
            const __mmask8 escaped = _mm512_cmp_pd_mask(sum, four, _CMP_NLE_UQ);
            end[v] = _mm512_mask_min_pd(end[v], escaped, end[v], stepVec);
          }
        }
        stepVec = _mm512_add_pd(stepVec, one);
      }
      step += kStepsPerLook<N>;
      if (CycleCheckDue(step)) {
        Bits same = 0;
#pragma GCC unroll 8
        for (int v = 0; v < kVectors; ++v) {
          same |= static_cast<Bits>(SameAsSaved(orbit[v], lanes, v)) << (kWidth * v);
        }
        // A lane that escaped earlier may repeat too (z stuck at infinity,
        // say); its end, not this, gives its count.
        cycled |= same & static_cast<Bits>(lanes.active());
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
        done |= static_cast<Bits>(_mm512_cmp_pd_mask(end[v], stepVec, _CMP_LE_OQ)) << (kWidth * v);
      }
      if (std::popcount(done) >= kRefillAt<N> || (done != 0 && lanes.Draining())) break;
    }
    // Store the finished pixels' counts, then refill each vector's finished
    // lanes with z = 0 and the next pixels' C and end.
    StoreCounts<N, KeepZ>(lanes, end, done);
    const int n = std::popcount(done);
    const typename Scheduler::Run run = lanes.NextRun(n, step);
#pragma GCC unroll 8
    for (int v = 0; v < kVectors; ++v) {
      const __mmask8 k = static_cast<__mmask8>(done >> (kWidth * v));
      ClearLanes(orbit[v], k);
    }
    if (run.counts != nullptr && julia) {
      // A Julia run: each lane starts at its pixel's point, the column's
      // real part and its row's imaginary part, with K in C's place.
      lanes.TakeRun(n);
      const __m512d newZr = _mm512_set1_pd(run.cr);
      const __m512d newEnd = _mm512_set1_pd(run.end);
      const __m512d newFirst = stepVec;
      const double* newCi = run.ci;
      __m512i newSlots = _mm512_add_epi64(
          _mm512_set1_epi64(reinterpret_cast<std::intptr_t>(run.counts)),
          _mm512_set_epi64(7 * kCountBytes, 6 * kCountBytes, 5 * kCountBytes, 4 * kCountBytes,
                           3 * kCountBytes, 2 * kCountBytes, kCountBytes, 0));
      [[maybe_unused]] __m512i newZSlots = NewZSlots(run.z);
#pragma GCC unroll 8
      for (int v = 0; v < kVectors; ++v) {
        const __mmask8 k = static_cast<__mmask8>(done >> (kWidth * v));
        const int taken = std::popcount(static_cast<unsigned>(k));
        const __m512d newZi = _mm512_mask_expandloadu_pd(zero, k, newCi);
        newCi += taken;
        StartLanes(orbit[v], k, newZr, newZi);
        cr[v] = _mm512_mask_mov_pd(cr[v], k, juliaReal);
        ci[v] = _mm512_mask_mov_pd(ci[v], k, juliaImag);
        end[v] = _mm512_mask_mov_pd(end[v], k, newEnd);
        _mm512_mask_store_pd(lanes.first + kWidth * v, k, newFirst);
        void* const slots = lanes.slot + kWidth * v;
        _mm512_store_si512(slots, _mm512_mask_expand_epi64(_mm512_load_si512(slots), k, newSlots));
        newSlots = _mm512_add_epi64(newSlots, _mm512_set1_epi64(taken * kCountBytes));
        if constexpr (KeepZ) {
          void* const zSlots = lanes.zSlot + kWidth * v;
          _mm512_store_si512(zSlots,
                             _mm512_mask_expand_epi64(_mm512_load_si512(zSlots), k, newZSlots));
          newZSlots = _mm512_add_epi64(newZSlots, _mm512_set1_epi64(taken * kZBytes));
        }
        _mm512_mask_store_pd(lanes.savedZr + kWidth * v, k, newZr);
        _mm512_mask_store_pd(lanes.savedZi + kWidth * v, k, newZi);
      }
    } else if (run.counts != nullptr && !AnyEscapesAtOnce(run, n)) {
      // Consecutive rows of one column: its cr, its rows' ci and slots in
      // lane order (an expanding load or expansion puts consecutive values
      // into the masked lanes), one end and first step, saved points z0 = 0.
      lanes.TakeRun(n);
      const __m512d newCr = _mm512_set1_pd(run.cr);
      const __m512d newEnd = _mm512_set1_pd(run.end);
      const __m512d newFirst = stepVec;
      const double* newCi = run.ci;
      // The slots of the run's first eight pixels, then of the next eight...
      __m512i newSlots = _mm512_add_epi64(
          _mm512_set1_epi64(reinterpret_cast<std::intptr_t>(run.counts)),
          _mm512_set_epi64(7 * kCountBytes, 6 * kCountBytes, 5 * kCountBytes, 4 * kCountBytes,
                           3 * kCountBytes, 2 * kCountBytes, kCountBytes, 0));
      [[maybe_unused]] __m512i newZSlots = NewZSlots(run.z);
#pragma GCC unroll 8
      for (int v = 0; v < kVectors; ++v) {
        const __mmask8 k = static_cast<__mmask8>(done >> (kWidth * v));
        const int taken = std::popcount(static_cast<unsigned>(k));
        cr[v] = _mm512_mask_mov_pd(cr[v], k, newCr);
        ci[v] = _mm512_mask_expandloadu_pd(ci[v], k, newCi);
        newCi += taken;
        end[v] = _mm512_mask_mov_pd(end[v], k, newEnd);
        _mm512_mask_store_pd(lanes.first + kWidth * v, k, newFirst);
        void* const slots = lanes.slot + kWidth * v;
        _mm512_store_si512(slots, _mm512_mask_expand_epi64(_mm512_load_si512(slots), k, newSlots));
        newSlots = _mm512_add_epi64(newSlots, _mm512_set1_epi64(taken * kCountBytes));
        if constexpr (KeepZ) {
          void* const zSlots = lanes.zSlot + kWidth * v;
          _mm512_store_si512(zSlots,
                             _mm512_mask_expand_epi64(_mm512_load_si512(zSlots), k, newZSlots));
          newZSlots = _mm512_add_epi64(newZSlots, _mm512_set1_epi64(taken * kZBytes));
        }
        _mm512_mask_store_pd(lanes.savedZr + kWidth * v, k, zero);
        _mm512_mask_store_pd(lanes.savedZi + kWidth * v, k, zero);
      }
    } else {
      // Load wrote each lane's C, z0 and end (0, 0 and +infinity for a
      // lane with no pixel left), first step, slot and saved point: masked
      // loads of those the kernel keeps in registers.
      lanes.LoadEach(done, step);
#pragma GCC unroll 8
      for (int v = 0; v < kVectors; ++v) {
        const __mmask8 k = static_cast<__mmask8>(done >> (kWidth * v));
        if (julia) {
          StartLanes(orbit[v], k, _mm512_load_pd(lanes.zr0 + kWidth * v),
                     _mm512_load_pd(lanes.zi0 + kWidth * v));
        }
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
  WithExponent(batch, []<int N>(const ColumnBatch& b) {
    if (b.escapeZ != nullptr) {
      RunRefillingInBatches<N, true>(b);
    } else {
      RunRefillingInBatches<N, false>(b);
    }
  });
}

}  // namespace zelvar::kernel_detail

#endif  // defined(__x86_64__)
