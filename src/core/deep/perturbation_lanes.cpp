#include "core/deep/perturbation_lanes.h"

namespace zelvar {

void PerturbedCounts(const PerturbationSetup& setup, Kernel kernel, PixelSource& source) {
  const int n = setup.orbit->exponent;
  const bool supported = n == 2 || n == 3 || n == 4 || n == 6;
  if (supported && kernel != Kernel::kPlain && kernel != Kernel::kScalar) {
    switch (ResolveKernel(kernel)) {
#if defined(__x86_64__)
      case Kernel::kAvx512: deep_detail::PerturbedCountsAvx512(setup, source); return;
      case Kernel::kAvx2:
        // Four lanes measured slower than one pixel at a time: the best on
        // a processor without AVX-512 is the scalar loop.
        if (kernel == Kernel::kBest) break;
        deep_detail::PerturbedCountsAvx2(setup, source);
        return;
#endif
      default: break;
    }
  }
  long x = 0, y = 0;
  while (int* slot = source.Next(&x, &y)) *slot = PerturbedCount(setup, x, y);
}

}  // namespace zelvar
