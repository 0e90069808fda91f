// The escape-time iteration, operation by operation. This is the reference:
// every faster path must give the same count for every point.
#pragma once

#include <cstdint>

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

/// PixelCount that also gives the last z it evaluated in (zr, zi): for an
/// escaping pixel the z of its escaping evaluation (the one whose |z|^2
/// exceeded 4), else the z of its last evaluation. An unsupported exponent
/// leaves z at the orbit's start.
int PixelCountAndZ(int exponent, bool julia, double kr, double ki, double pr, double pi,
                   int maxRepeat, double& zr, double& zi);

/// The Julia set's constant K for the smooth values: with `on`, a pixel's
/// orbit starts at its point with K in C's place (JuliaEscapeCount).
struct JuliaConstant {
  bool on = false;
  double real = 0;
  double imag = 0;
};

/// log2(x) for a finite x > 0 by a fixed routine of IEEE operations only
/// (frexp, then a series in the mantissa), so that it gives the same bits on
/// every machine; accurate to about 1e-15. Anything else gives 0.
double FixedLog2(double x);

/// The continuous escape value of an escaping pixel at (cr, ci) whose count
/// is `count` (0 or more; EscapeCount, or JuliaEscapeCount with `julia`):
/// the evaluations are repeated exactly as the count makes them up to the
/// escaping one, giving its z, then continued while
/// |z|^2 <= 2^40, at most kSmoothExtraSteps more times (they change no count);
/// with j such extra evaluations and z the last value,
///   value = count + 1 + j - log2(log2|z|) / log2(n).
/// It lies near count .. count + 1 and varies continuously across the
/// bands. A z that overflowed (not finite) gives count.
double EscapeValue(int exponent, double cr, double ci, int count, const JuliaConstant& julia = {});

/// EscapeValue of a pixel from the z of its escaping evaluation, which the
/// kernels hand over with the count (ColumnBatch::escapeZ): the same value
/// without repeating the count's evaluations. (kr, ki) is the orbit's
/// constant: C = the pixel's point, or K for a Julia set. A negative count
/// is returned as it is.
double EscapeValueFromZ(int exponent, int count, double zr, double zi, double kr, double ki);

/// EscapeValue of rows 0 .. rows - 1 of a column: C = (cr, ci[r]) with
/// count counts[r]; a negative count is copied as the value. The same
/// values as EscapeValue pixel by pixel, several pixels at a time.
void EscapeValues(int exponent, double cr, const double* ci, const std::int32_t* counts, int rows,
                  double* values, const JuliaConstant& julia = {});

/// Most evaluations EscapeValue makes past the escaping one.
inline constexpr int kSmoothExtraSteps = 64;

}  // namespace zelvar
