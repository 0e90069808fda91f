// The AVX-512 kernel: 8 pixels a vector, several vectors in flight. Only
// this file's kernel functions are compiled for AVX-512 (per-function target
// attributes), so the program still runs on any x86-64 processor; the
// dispatcher calls them only where the processor has AVX-512F.
#if defined(__x86_64__)

#include <immintrin.h>

#include <cstdint>

#include "core/kernel_steps.h"
#include "core/lane_scheduler.h"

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

template <int N>
ZELVAR_AVX512 void Run(const ColumnBatch& batch) {
  Scheduler lanes(batch);
  Scheduler::Bits reset = lanes.Start();
  const __m512d four = _mm512_set1_pd(4.0);
  const __m512d zero = _mm512_setzero_pd();
  // Vector state in locals so it stays in registers across the hot loop.
  Orbit<Vec> orbit[kVectors];
#pragma GCC unroll 8
  for (int v = 0; v < kVectors; ++v) orbit[v] = {zero, zero, zero, zero};
  std::int64_t step = 0;
  while (lanes.Busy()) {
    __m512d cr[kVectors];
    __m512d ci[kVectors];
#pragma GCC unroll 8
    for (int v = 0; v < kVectors; ++v) {
      // Lanes that took a new pixel (or went idle) start again from z = 0.
      const __mmask8 fresh = static_cast<__mmask8>(reset >> (kWidth * v));
      orbit[v].zr = _mm512_mask_mov_pd(orbit[v].zr, fresh, zero);
      orbit[v].zi = _mm512_mask_mov_pd(orbit[v].zi, fresh, zero);
      orbit[v].zr2 = _mm512_mask_mov_pd(orbit[v].zr2, fresh, zero);
      orbit[v].zi2 = _mm512_mask_mov_pd(orbit[v].zi2, fresh, zero);
      cr[v] = _mm512_load_pd(lanes.cr + kWidth * v);
      ci[v] = _mm512_load_pd(lanes.ci + kWidth * v);
    }
    const std::int64_t limit = lanes.limit();
    __mmask8 escaped[kVectors];
    for (;;) {
#pragma GCC unroll 8
      for (int v = 0; v < kVectors; ++v) {
        Vec sum;
        Step<N>(orbit[v], cr[v], ci[v], sum);
        // "Not (sum <= 4)", unordered: a NaN sum counts as escaped.
        escaped[v] = _mm512_cmp_pd_mask(sum, four, _CMP_NLE_UQ);
      }
      if ((escaped[0] | escaped[1] | escaped[2] | escaped[3]) != 0 || step == limit) break;
      ++step;
    }
    Scheduler::Bits bits = 0;
#pragma GCC unroll 8
    for (int v = 0; v < kVectors; ++v) bits |= Scheduler::Bits{escaped[v]} << (kWidth * v);
    reset = lanes.Finish(bits, step);
    ++step;
  }
}

static_assert(kVectors == 4, "the escape test above combines four masks");

}  // namespace

ZELVAR_AVX512 void CountColumnsAvx512(const ColumnBatch& batch) {
  switch (batch.exponent) {
    case 2: Run<2>(batch); break;
    case 3: Run<3>(batch); break;
    case 4: Run<4>(batch); break;
    case 6: Run<6>(batch); break;
    default: CountColumnsPlain(batch); break;
  }
}

}  // namespace zelvar::kernel_detail

#endif  // defined(__x86_64__)
