// Many pixels of a deep picture counted side by side: the lanes of a
// vector each carry one pixel through exactly the IEEE operations of
// PerturbedCount (core/deep/perturbation.h), in the same order, with their
// own step of the reference orbit, their own skips and their own rebasing;
// a lane whose pixel is done takes the next one. Each pixel's count is the
// one PerturbedCount gives it, bit for bit, whatever the kernel, the lanes'
// order or the pixels around it.
#pragma once

#include "core/deep/perturbation.h"
#include "core/kernels/kernels.h"

namespace zelvar {

/// Hands out the pixels to count.
class PixelSource {
 public:
  /// Sets (x, y) to the next pixel and returns where its count goes, or
  /// null when no pixel remains.
  virtual int* Next(long* x, long* y) = 0;

 protected:
  ~PixelSource() = default;
};

/// Counts every pixel `source` hands out, as PerturbedCount (kNotVouched
/// included), with `kernel`: kPlain and kScalar call PerturbedCount pixel by
/// pixel; kAvx2 runs 4 lanes and kAvx512 8 (kBest: kAvx512 where the
/// processor has it, else kScalar, the faster of the others; a kernel the
/// processor cannot run: the best it can).
void PerturbedCounts(const PerturbationSetup& setup, Kernel kernel, PixelSource& source);

namespace deep_detail {
// The lane kernels, in files compiled for their instruction sets.
void PerturbedCountsAvx2(const PerturbationSetup& setup, PixelSource& source);
void PerturbedCountsAvx512(const PerturbationSetup& setup, PixelSource& source);
}  // namespace deep_detail

}  // namespace zelvar
