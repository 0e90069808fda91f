// The AVX-512 kernel: 8 pixels a vector, several vectors in flight. Only
// this file's kernel functions are compiled for AVX-512 (per-function target
// attributes), so the program still runs on any x86-64 processor; the
// dispatcher calls them only where the processor has AVX-512F.
#if defined(__x86_64__)

#include <immintrin.h>

#include <bit>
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
  lanes.Start();
  const __m512d four = _mm512_set1_pd(4.0);
  const __m512d zero = _mm512_setzero_pd();
  const __m512i fourBits = _mm512_castpd_si512(four);
  // Lane state in locals so it stays in registers across the hot loop.
  Orbit<Vec> orbit[kVectors];
  Vec cr[kVectors];
  Vec ci[kVectors];
#pragma GCC unroll 8
  for (int v = 0; v < kVectors; ++v) {
    orbit[v] = {zero, zero, zero, zero};
    cr[v] = _mm512_load_pd(lanes.cr + kWidth * v);
    ci[v] = _mm512_load_pd(lanes.ci + kWidth * v);
  }
  std::int64_t step = 0;
  while (lanes.Busy()) {
    const std::int64_t limit = lanes.limit();
    __mmask8 escaped[kVectors];
    for (;;) {
      Vec sum[kVectors];
#pragma GCC unroll 8
      for (int v = 0; v < kVectors; ++v) Step<N>(orbit[v], cr[v], ci[v], sum[v]);
      // One test for all vectors: a sum is a square plus a square, so it is
      // +0 to +infinity or not a number, and for such values "not (sum <= 4)"
      // is exactly "the bits of sum, as an unsigned integer, exceed those of
      // 4" (a NaN of either sign lies above them too). The largest of the
      // four vectors' bits tells whether any lane escaped.
      const __m512i s0 = _mm512_castpd_si512(sum[0]);
      const __m512i s2 = _mm512_castpd_si512(sum[2]);
      // (The merge-masked form: the plain one trips a false "uninitialized"
      // warning in GCC 12's header.)
      const __m512i s01 = _mm512_mask_max_epu64(s0, 0xFF, s0, _mm512_castpd_si512(sum[1]));
      const __m512i s23 = _mm512_mask_max_epu64(s2, 0xFF, s2, _mm512_castpd_si512(sum[3]));
      const __m512i most = _mm512_mask_max_epu64(s01, 0xFF, s01, s23);
      if (_mm512_cmpgt_epu64_mask(most, fourBits) != 0 || step == limit) {
#pragma GCC unroll 8
        for (int v = 0; v < kVectors; ++v) {
          // "Not (sum <= 4)", unordered: a NaN sum counts as escaped.
          escaped[v] = _mm512_cmp_pd_mask(sum[v], four, _CMP_NLE_UQ);
        }
        break;
      }
      ++step;
    }
    // Finished pixels: usually one lane. Each takes the next pixel at once,
    // written straight into its element of the registers (a store and a
    // reload of the whole vector would stall on store forwarding).
    const Scheduler::Bits expired = step == limit ? lanes.Expired(step) : 0;
#pragma GCC unroll 8
    for (int v = 0; v < kVectors; ++v) {
      unsigned done = escaped[v] | static_cast<unsigned>((expired >> (kWidth * v)) & 0xFF);
      while (done != 0) {
        const int l = std::countr_zero(done);
        done &= done - 1;
        const int lane = kWidth * v + l;
        lanes.Retire(lane, step, (escaped[v] >> l) & 1);
        const __mmask8 k = static_cast<__mmask8>(1u << l);
        orbit[v].zr = _mm512_mask_mov_pd(orbit[v].zr, k, zero);
        orbit[v].zi = _mm512_mask_mov_pd(orbit[v].zi, k, zero);
        orbit[v].zr2 = _mm512_mask_mov_pd(orbit[v].zr2, k, zero);
        orbit[v].zi2 = _mm512_mask_mov_pd(orbit[v].zi2, k, zero);
        cr[v] = _mm512_mask_broadcastsd_pd(cr[v], k, _mm_load_sd(lanes.cr + lane));
        ci[v] = _mm512_mask_broadcastsd_pd(ci[v], k, _mm_load_sd(lanes.ci + lane));
      }
    }
    lanes.EndRetire(step);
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
