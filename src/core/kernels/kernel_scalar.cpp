// The portable kernel: several pixels iterated side by side in plain
// scalar code. Their steps are independent, so the processor overlaps the
// latency of one pixel's multiplications with the others' work; a finished
// pixel's lane takes the next pixel at once (LaneScheduler).
#include <bit>
#include <cstdint>

#include "core/kernels/kernel_steps.h"
#include "core/kernels/lane_scheduler.h"

namespace zelvar::kernel_detail {
namespace {

// Enough independent chains to cover the latency of a step on common
// processors without running out of floating-point registers.
constexpr int kLanes = 6;

// Runs every lane in step until some lane escapes, repeats or runs out of
// evaluations, then retires just those lanes and gives them their next pixel.
// With KeepZ (the batch has escapeZ), each retired pixel's z goes out too.
template <int N, bool KeepZ>
void RunRetiringEachPixel(const ColumnBatch& batch) {
  using Scheduler = LaneScheduler<kLanes>;
  Scheduler lanes(batch);
  lanes.Start();
  // Lane state lives in locals (not in the scheduler or a lambda capture) so
  // the compiler keeps it in registers across the hot loop.
  Orbit<N, double> orbit[kLanes];
  double cr[kLanes];
  double ci[kLanes];
#pragma GCC unroll 8
  for (int l = 0; l < kLanes; ++l) {
    orbit[l] = OrbitFrom<N>(lanes.zr0[l], lanes.zi0[l]);
    cr[l] = lanes.cr[l];
    ci[l] = lanes.ci[l];
  }
  std::int64_t step = 0;
  while (lanes.Busy()) {
    const std::int64_t limit = lanes.limit();
    Scheduler::Bits escaped;
    Scheduler::Bits cycled;
    for (;;) {
      escaped = 0;
#pragma GCC unroll 8
      for (int l = 0; l < kLanes; ++l) {
        double sum;
        Step<N>(orbit[l], cr[l], ci[l], sum);
        // "Not (sum <= 4)": a NaN sum counts as escaped, as in EscapeCount.
        escaped |= Scheduler::Bits{!(sum <= 4.0)} << l;
      }
      cycled = 0;
      if (CycleCheckDue(step)) {
        // Bits, not values: +0 and -0 are different points of an orbit.
#pragma GCC unroll 8
        for (int l = 0; l < kLanes; ++l) {
          const bool same = std::bit_cast<std::uint64_t>(orbit[l].zr) ==
                                std::bit_cast<std::uint64_t>(lanes.savedZr[l]) &&
                            std::bit_cast<std::uint64_t>(orbit[l].zi) ==
                                std::bit_cast<std::uint64_t>(lanes.savedZi[l]);
          cycled |= Scheduler::Bits{same} << l;
        }
        cycled &= lanes.active();
        if (CycleSaveDue(step)) {
#pragma GCC unroll 8
          for (int l = 0; l < kLanes; ++l) {
            lanes.savedZr[l] = orbit[l].zr;
            lanes.savedZi[l] = orbit[l].zi;
          }
        }
      }
      if ((escaped | cycled) != 0 || step == limit) break;
      ++step;
    }
    const Scheduler::Bits expired = step == limit ? lanes.Expired(step) : 0;
#pragma GCC unroll 8
    for (int l = 0; l < kLanes; ++l) {
      // A lane whose z repeated has not escaped: retired with kNoEscape.
      if ((((escaped | expired | cycled) >> l) & 1) == 0) continue;
      if constexpr (KeepZ) {
        lanes.Retire(l, step, (escaped >> l) & 1, orbit[l].zr, orbit[l].zi);
      } else {
        lanes.Retire(l, step, (escaped >> l) & 1);
      }
      orbit[l] = OrbitFrom<N>(lanes.zr0[l], lanes.zi0[l]);
      cr[l] = lanes.cr[l];
      ci[l] = lanes.ci[l];
    }
    lanes.EndRetire(step);
    ++step;
  }
}

}  // namespace

void CountColumnsScalar(const ColumnBatch& batch) {
  WithExponent(batch, []<int N>(const ColumnBatch& b) {
    if (b.escapeZ != nullptr) {
      RunRetiringEachPixel<N, true>(b);
    } else {
      RunRetiringEachPixel<N, false>(b);
    }
  });
}

}  // namespace zelvar::kernel_detail
