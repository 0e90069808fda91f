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

/// The Julia set's count: iterates z <- z^n + K from z = (zr, zi), the
/// pixel's own point, with K = (kr, ki) in C's place. The orbit z0 = pixel,
/// z(k+1) = z(k)^n + K is evaluated, tested and counted exactly as
/// EscapeCount's: z0 itself is never tested, the count is the number of
/// evaluations before the one whose |z|^2 exceeded 4 (0 to maxRepeat), and
/// kNoEscape after maxRepeat + 1 evaluations without escape. With z0 = 0
/// and K = C it is EscapeCount.
int JuliaEscapeCount(int exponent, double zr, double zi, double kr, double ki, int maxRepeat);

/// EscapeCount for the point (pr, pi) of a Mandelbrot picture, or
/// JuliaEscapeCount from (pr, pi) with K = (kr, ki) when julia.
inline int PixelCount(int exponent, bool julia, double kr, double ki, double pr, double pi,
                      int maxRepeat) {
  return julia ? JuliaEscapeCount(exponent, pr, pi, kr, ki, maxRepeat)
               : EscapeCount(exponent, pr, pi, maxRepeat);
}

}  // namespace zelvar
