// DeepScene: everything a deep picture's pixels share, made once: the
// reference orbit of the picture's middle pixel in MPFR, and its BLA table.
// The reference is the middle pixel, or, when that escapes, the pixel that
// lives longest on a coarse grid. Count(x, y) then counts any pixel, on any thread, in any order,
// and gives the same result whichever way the picture is split.
#pragma once

#include <atomic>
#include <cstddef>

#include "core/deep/bla_table.h"
#include "core/deep/deep_frame.h"
#include "core/deep/perturbation.h"
#include "core/deep/perturbation_lanes.h"
#include "core/deep/reference_orbit.h"

namespace zelvar {

struct DeepOptions {
  /// true: every pixel by brute force in MPFR (BruteForceCount), the slow
  /// reference; false: perturbation, with brute force only for a pixel it
  /// cannot vouch for.
  bool bruteForce = false;
  /// Bits of the reference orbit; 0: DepthBits + 128 (ReferenceBits).
  long referenceBits = 0;
  /// The BLA's epsilon (BuildBlaTable); 0: no skips, every step perturbed.
  double blaEpsilon = kBlaEpsilon;
};

/// The reference orbit's default precision for `frame`: DepthBits + 128,
/// 64 bits above the lower precision of a resolved brute-force count, so a
/// pixel on the reference's own orbit keeps it at least as long.
long ReferenceBits(const DeepFrame& frame);

class DeepScene {
 public:
  /// Prepares `frame` (its edges decimal texts, DepthBits above 0). The
  /// reference orbit is computed here, which can take a while at depth;
  /// when `cancel` (may be null) becomes true it stops early and
  /// cancelled() is true (Count must not be called then).
  DeepScene(const DeepFrame& frame, const DeepOptions& options,
            const std::atomic<bool>* cancel = nullptr);

  bool cancelled() const { return cancelled_; }

  /// The count of pixel (x, y), as EscapeCount. Thread-safe.
  int Count(long x, long y) const;

  /// The counts of every pixel `source` hands out, each the one Count gives
  /// it, with the lanes of `kernel` (PerturbedCounts). Thread-safe.
  void CountPixels(PixelSource& source, Kernel kernel) const;

  /// Pixels counted by brute force because perturbation could not vouch
  /// for them (not those of options.bruteForce).
  long long recomputed() const { return recomputed_.load(std::memory_order_relaxed); }

  const DeepFrame& frame() const { return frame_; }
  const ReferenceOrbit& orbit() const { return orbit_; }
  const BlaTable& bla() const { return bla_; }

 private:
  // Computes the reference orbit of pixel (x, y) at `bits`; false when
  // cancelled.
  bool UseReference(long x, long y, long bits, const std::atomic<bool>* cancel);

  const DeepFrame frame_;
  const DeepOptions options_;
  // BruteForceBits of the frame, worked out once: it reads the four edge
  // texts in MPFR, which every brute-force pixel would otherwise repeat.
  const long bruteForceBits_;
  ReferenceOrbit orbit_;
  BlaTable bla_;
  PerturbationSetup setup_;
  bool cancelled_ = false;
  mutable std::atomic<long long> recomputed_{0};
};

}  // namespace zelvar
