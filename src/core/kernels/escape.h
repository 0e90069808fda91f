// The escape-time iteration, operation by operation. This is the reference:
// every faster path must give the same count for every point.
#pragma once

namespace zelvar {

/// The verdict "did not escape" of EscapeCount.
constexpr int kNoEscape = -1;

/// Whether z <- z^n + C is defined for this n: 2, 3, 4 or 6. Every scan and
/// kernel paints nothing for any other exponent.
constexpr bool IsSupportedExponent(int exponent) {
  return exponent == 2 || exponent == 3 || exponent == 4 || exponent == 6;
}

/// Iterates z <- z^n + C from z = 0 with n = exponent (2, 3, 4 or 6) and
/// returns the number of evaluations completed before the one whose |z|^2
/// exceeded 4 (0 to maxRepeat), or kNoEscape after maxRepeat + 1 evaluations
/// without escape. A sum that is not a number (overflow to inf - inf) counts
/// as escaped. Each operation is one rounded IEEE double operation, in the
/// documented order and bracketing. Any other exponent returns kNoEscape.
int EscapeCount(int exponent, double cr, double ci, int maxRepeat);

}  // namespace zelvar
