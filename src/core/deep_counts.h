// The counts of a deep view's pixels, a block of rows at a time, on worker
// threads. The reference orbit and its table are made once, at the first
// block, for the whole picture, so every block, in any order and any split,
// gives the counts of the whole picture.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/deep/deep_scene.h"
#include "core/view.h"

namespace zelvar {

class DeepCounts {
 public:
  /// Counts `view` (UsesDeepArithmetic). bruteForce: every pixel in MPFR
  /// (the plain kernel). threads: workers, 0 or less one per processor.
  /// kernel: the lanes of the perturbation (PerturbedCounts); every kernel
  /// gives the same counts.
  DeepCounts(const View& view, bool bruteForce, int threads, Kernel kernel = Kernel::kBest);
  ~DeepCounts();

  /// Counts rows firstRow .. firstRow + rows - 1 of every column into
  /// `counts`, row by row (rows * width values), as EscapeCount.
  void CountRows(int firstRow, int rows, std::int32_t* counts);

  /// Pixels perturbation could not vouch for, counted by brute force.
  long long recomputed() const { return scene_ ? scene_->recomputed() : 0; }

 private:
  const DeepFrame frame_;
  const DeepOptions options_;
  const int threads_;
  const Kernel kernel_;
  std::unique_ptr<DeepScene> scene_;  // made at the first block
};

}  // namespace zelvar
