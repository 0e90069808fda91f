// The AVX2 kernel: 4 pixels a vector, several vectors in flight. Only this
// file's kernel functions are compiled for AVX2 (per-function target
// attributes); the dispatcher calls them only where the processor has AVX2.
#if defined(__x86_64__)

#include <immintrin.h>

#include <bit>
#include <cstdint>

#include "core/kernels/kernel_steps.h"
#include "core/kernels/lane_scheduler.h"

#define ZELVAR_AVX2 [[gnu::target("avx2")]]

namespace zelvar::kernel_detail {
namespace {

// Three vectors cover a step's latency; a fourth would not fit the 16
// vector registers together with its state.
constexpr int kVectors = 3;
constexpr int kWidth = 4;
// The vector type of the formulas: the intrinsics' own type carries a
// may_alias attribute that a template argument would drop.
using Vec = double __attribute__((vector_size(32)));
using Scheduler = LaneScheduler<kVectors * kWidth>;

// Runs every lane in step until some lane escapes, repeats or runs out of
// evaluations, then retires just those lanes and blends their next pixels
// into the registers.
// Starts the lanes set in mask (all ones there) at z0 = (zr0, zi0): 0 for
// the Mandelbrot set, the pixel's point for a Julia set.
template <int N>
ZELVAR_AVX2 inline void StartLanes(Orbit<N, Vec>& orbit, const __m256d& mask, double zr0,
                                   double zi0) {
  const Orbit<N, Vec> start = OrbitFrom<N, Vec>(_mm256_set1_pd(zr0), _mm256_set1_pd(zi0));
  orbit.zr = _mm256_blendv_pd(orbit.zr, start.zr, mask);
  orbit.zi = _mm256_blendv_pd(orbit.zi, start.zi, mask);
  if constexpr (N == 2) {
    orbit.diff = _mm256_blendv_pd(orbit.diff, start.diff, mask);
  } else {
    orbit.zr2 = _mm256_blendv_pd(orbit.zr2, start.zr2, mask);
    orbit.zi2 = _mm256_blendv_pd(orbit.zi2, start.zi2, mask);
  }
}

// With KeepZ (the batch has escapeZ), each retired pixel's z goes out too.
template <int N, bool KeepZ>
ZELVAR_AVX2 void RunRetiringEachPixel(const ColumnBatch& batch) {
  Scheduler lanes(batch);
  lanes.Start();
  const __m256d four = _mm256_set1_pd(4.0);
  // Lane state in locals so it stays in registers across the hot loop.
  Orbit<N, Vec> orbit[kVectors];
  Vec cr[kVectors];
  Vec ci[kVectors];
#pragma GCC unroll 8
  for (int v = 0; v < kVectors; ++v) {
    orbit[v] = OrbitFrom<N, Vec>(_mm256_load_pd(lanes.zr0 + kWidth * v),
                                 _mm256_load_pd(lanes.zi0 + kWidth * v));
    cr[v] = _mm256_load_pd(lanes.cr + kWidth * v);
    ci[v] = _mm256_load_pd(lanes.ci + kWidth * v);
  }
  std::int64_t step = 0;
  while (lanes.Busy()) {
    const std::int64_t limit = lanes.limit();
    __m256d escaped[kVectors];
    Scheduler::Bits cycled;
    for (;;) {
#pragma GCC unroll 8
      for (int v = 0; v < kVectors; ++v) {
        Vec sum;
        Step<N>(orbit[v], cr[v], ci[v], sum);
        // "Not (sum <= 4)", unordered: a NaN sum counts as escaped.
        escaped[v] = _mm256_cmp_pd(sum, four, _CMP_NLE_UQ);
      }
      cycled = 0;
      if (CycleCheckDue(step)) {
        // Bits, not values (an integer comparison): +0 and -0 are different
        // points of an orbit.
#pragma GCC unroll 8
        for (int v = 0; v < kVectors; ++v) {
          const __m256i sameR = _mm256_cmpeq_epi64(
              _mm256_castpd_si256(orbit[v].zr),
              _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes.savedZr + kWidth * v)));
          const __m256i sameI = _mm256_cmpeq_epi64(
              _mm256_castpd_si256(orbit[v].zi),
              _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes.savedZi + kWidth * v)));
          const unsigned same =
              static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(sameR & sameI)));
          cycled |= Scheduler::Bits{same} << (kWidth * v);
        }
        cycled &= lanes.active();
        if (CycleSaveDue(step)) {
#pragma GCC unroll 8
          for (int v = 0; v < kVectors; ++v) {
            _mm256_store_pd(lanes.savedZr + kWidth * v, orbit[v].zr);
            _mm256_store_pd(lanes.savedZi + kWidth * v, orbit[v].zi);
          }
        }
      }
      const __m256d any = _mm256_or_pd(_mm256_or_pd(escaped[0], escaped[1]), escaped[2]);
      if (!_mm256_testz_pd(any, any) || cycled != 0 || step == limit) break;
      ++step;
    }
    // Finished pixels: usually one lane. Each takes the next pixel at once,
    // blended straight into its element of the registers. A lane whose z
    // repeated has not escaped: it is retired with kNoEscape.
    const Scheduler::Bits expired = step == limit ? lanes.Expired(step) : 0;
#pragma GCC unroll 8
    for (int v = 0; v < kVectors; ++v) {
      const unsigned escapedBits = static_cast<unsigned>(_mm256_movemask_pd(escaped[v]));
      unsigned done =
          escapedBits | static_cast<unsigned>(((expired | cycled) >> (kWidth * v)) & 0xF);
      // The vector's z at this step, for the finished lanes' z.
      [[maybe_unused]] alignas(32) double zr[kWidth];
      [[maybe_unused]] alignas(32) double zi[kWidth];
      if constexpr (KeepZ) {
        if (done != 0) {
          _mm256_store_pd(zr, orbit[v].zr);
          _mm256_store_pd(zi, orbit[v].zi);
        }
      }
      while (done != 0) {
        const int l = std::countr_zero(done);
        done &= done - 1;
        const int lane = kWidth * v + l;
        if constexpr (KeepZ) {
          lanes.Retire(lane, step, (escapedBits >> l) & 1, zr[l], zi[l]);
        } else {
          lanes.Retire(lane, step, (escapedBits >> l) & 1);
        }
        // All ones in element l only.
        const __m256i index = _mm256_set_epi64x(3, 2, 1, 0);
        const __m256d mask = _mm256_castsi256_pd(_mm256_cmpeq_epi64(index, _mm256_set1_epi64x(l)));
        StartLanes(orbit[v], mask, lanes.zr0[lane], lanes.zi0[lane]);
        cr[v] = _mm256_blendv_pd(cr[v], _mm256_set1_pd(lanes.cr[lane]), mask);
        ci[v] = _mm256_blendv_pd(ci[v], _mm256_set1_pd(lanes.ci[lane]), mask);
      }
    }
    lanes.EndRetire(step);
    ++step;
  }
}

static_assert(kVectors == 3, "the escape test above combines three masks");

}  // namespace

void CountColumnsAvx2(const ColumnBatch& batch) {
  WithExponent(batch, []<int N>(const ColumnBatch& b) {
    if (b.escapeZ != nullptr) {
      RunRetiringEachPixel<N, true>(b);
    } else {
      RunRetiringEachPixel<N, false>(b);
    }
  });
}

}  // namespace zelvar::kernel_detail

#endif  // defined(__x86_64__)
