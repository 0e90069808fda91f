// The bilinear approximation (BLA) of a reference orbit: over l steps from
// step m, z_{m+l} ~ A z_m + B c, valid while |z_m| < R, so a pixel skips l
// perturbation steps in one. Level 0 holds single steps: A = n Z_m^(n-1),
// B = 1, and R where the terms of z^2 and higher stay below `epsilon`
// times the linear one, and where no pixel within R can escape at the
// step's end. Level k merges neighbouring pairs of level k - 1:
//   A = A_y A_x,  B = A_y B_x + B_y,
//   R = max(0, min(R_x, (R_y - |B_x| |c|max) / |A_x|)).
// The entries of level k start at steps 1 + j 2^k. Everything is built
// with IEEE operations in a fixed order, so the table, and every pixel that
// uses it, is the same on every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/deep/reference_orbit.h"

namespace zelvar {

/// The default relative size of the terms a skip leaves out; measured
/// against brute force (see the README's deep zoom section).
inline constexpr double kBlaEpsilon = 1.0 / 1099511627776.0;  // 2^-40

struct BlaStep {
  double ar = 0, ai = 0;  ///< A
  double br = 0, bi = 0;  ///< B
  double radius2 = 0;     ///< R^2: valid while |z|^2 < R^2
};

struct BlaTable {
  /// levels[k][j]: the 2^k steps from step 1 + j 2^k.
  std::vector<std::vector<BlaStep>> levels;
  /// The radii of the entries that start at each step, side by side, for
  /// the search of a skip (one or two cache lines a step instead of one
  /// entry per level): radii[radiusStart[m - 1] + k] is levels[k][(m - 1) >>
  /// k].radius2, for the levels k = 0, 1, .. whose entries start at step m
  /// and exist; radiusStart has one more element than levels[0].
  std::vector<double> radii;
  std::vector<std::uint32_t> radiusStart;
  std::size_t bytes() const;
};

/// The table of `orbit` for pixels whose offsets c from the reference stay
/// within |c| <= maxOffset (a finite double, 0 or more).
BlaTable BuildBlaTable(const ReferenceOrbit& orbit, double maxOffset, double epsilon = kBlaEpsilon);

}  // namespace zelvar
