// The reference orbit of a deep picture: Z_0 = 0, Z_{m+1} = Z_m^n + C_ref,
// iterated in MPFR and stored rounded to double, step by step, with the
// coefficients each pixel's perturbation step needs at that step.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "core/deep/mp_real.h"

namespace zelvar {

/// The coefficients of (Z + z)^n - Z^n = ((..(z + a_1) z + a_2) z ..) z with
/// a_k = binomial(n, k) Z^k: n - 1 complex numbers per step.
struct ReferenceOrbit {
  int exponent = 2;
  /// Z_0 .. Z_last, as (real, imaginary) pairs: 2 doubles per step.
  std::vector<double> points;
  /// Per step m < last: a_1 .. a_{n-1} of Z_m as (real, imaginary) pairs,
  /// 2 (n - 1) doubles per step.
  std::vector<double> coefficients;
  /// Per step m <= last: Z_m, then a_1 .. a_{n-1} (zeros for the last),
  /// 2 n doubles, so that a pixel's step reads one place of memory.
  std::vector<double> records;
  /// The index of the last point: the reference escaped there (|Z|^2 > 4)
  /// when escaped, or ran to the limit of maxRepeat + 1 evaluations.
  long last = 0;
  bool escaped = false;

  std::size_t stride() const { return 2 * static_cast<std::size_t>(exponent - 1); }
  /// Bytes held.
  std::size_t bytes() const {
    return (points.size() + coefficients.size() + records.size()) * sizeof(double);
  }
};

/// Iterates the orbit of C = (real, imag) for z <- z^n + C in MPFR at
/// `bits` of precision, at most maxRepeat + 1 evaluations. Returns false,
/// with the orbit incomplete, when `cancel` (may be null) becomes true on the
/// way.
bool ComputeReferenceOrbit(const MpReal& real, const MpReal& imag, int exponent, int maxRepeat,
                           long bits, ReferenceOrbit* orbit,
                           const std::atomic<bool>* cancel = nullptr);

}  // namespace zelvar
