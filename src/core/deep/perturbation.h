// Perturbation: a deep picture's pixel counted in double precision as its
// difference z from the reference orbit Z (core/deep/reference_orbit.h),
//   z <- (Z_m + z)^n - Z_m^n + c   (Horner form, no cancellation),
// with c the pixel's offset from the reference point. The escape test is on
// the full value |Z_m + z|^2 > 4, with the count as EscapeCount's. When
// |Z_m + z| < |z|, or the reference ends, the pixel goes on from
// z <- Z_m + z at m = 0 (rebasing): 0 is the only critical point of
// z^n + C, so one reference serves every pixel.
//
// While z and c are too small for a double (pixel steps below about
// 1e-270) they are carried as FloatExp, and as doubles once z has grown.
// Every step is a fixed sequence of IEEE operations, so a pixel's count
// depends only on the frame and the orbit: never on threads, bands or the
// order of pixels.
#pragma once

#include <climits>

#include "core/deep/bla_table.h"
#include "core/deep/float_exp.h"
#include "core/deep/reference_orbit.h"

namespace zelvar {

/// PerturbedCount's verdict for a pixel it cannot vouch for (the
/// arithmetic broke down: a value that is not a number).
inline constexpr int kNotVouched = INT_MIN;

/// What every pixel of one deep picture shares.
struct PerturbationSetup {
  /// The reference orbit, of the point of pixel (referenceX, referenceY).
  const ReferenceOrbit* orbit = nullptr;
  /// The skips of the bilinear approximation; null: step by step.
  const BlaTable* bla = nullptr;
  long referenceX = 0;
  long referenceY = 0;
  /// The pixel steps (realEnd - realStart) / width and (imagEnd -
  /// imagStart) / height, rounded to FloatExp.
  FloatExp stepReal;
  FloatExp stepImag;
  /// A pixel is given up after maxRepeat + 1 evaluations.
  int maxRepeat = 511;
};

/// The count of pixel (x, y) (as EscapeCount), or kNotVouched.
int PerturbedCount(const PerturbationSetup& setup, long x, long y);

/// Where a pixel's steps in double precision begin: its offset c from the
/// reference, its difference z from Z_m, and the evaluations made so far.
struct PixelStart {
  double cr = 0;
  double ci = 0;
  double zr = 0;
  double zi = 0;
  long m = 0;
  long evaluations = 0;
};

/// The steps of pixel (x, y) while its values are too small for a double
/// (none when they are not): true with *start set where the double steps
/// take over, or false with *count the pixel's count when it escaped or
/// gave up on the way. PerturbedCount is StartPixel, then the double steps.
bool StartPixel(const PerturbationSetup& setup, long x, long y, PixelStart* start, int* count);

/// The offset of pixel index `index` from the reference's `reference` on an
/// axis with pixel step `step`: (index - reference) * step, one rounding.
inline FloatExp PixelOffset(long index, long reference, const FloatExp& step) {
  return FloatExp::Scaled(static_cast<double>(index - reference) * step.mantissa, step.exponent);
}

}  // namespace zelvar
