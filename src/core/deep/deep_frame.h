// DeepFrame: a picture of the plane whose edges may need more than a
// double: the edges as decimal texts, the size, the formula and the limit.
// Pixel (x, y) stands for the point
//   C = (realStart + x * (realEnd - realStart) / width,
//        imagStart + y * (imagEnd - imagStart) / height),
// computed in MPFR (PointOf); every deep computation derives its points
// from here.
#pragma once

#include <string>

#include "core/deep/mp_real.h"

namespace zelvar {

struct DeepFrame {
  /// The edges, as IsDecimalText texts: real part of column 0, one column
  /// past the last, imaginary part of row 0, one row past the last.
  std::string realStart = "0";
  std::string realEnd = "0";
  std::string imagStart = "0";
  std::string imagEnd = "0";
  /// The picture's size in pixels, each at least 1.
  int width = 1;
  int height = 1;
  /// The exponent n of z <- z^n + C: 2, 3, 4 or 6.
  int exponent = 2;
  /// A pixel is given up after maxRepeat + 1 evaluations.
  int maxRepeat = 511;
  /// The Julia set of K = (juliaReal, juliaImag): z starts at the pixel's
  /// point and K takes C's place.
  bool julia = false;
  double juliaReal = 0;
  double juliaImag = 0;
};

/// Bits that tell the pixels of `frame` apart: log2 of the largest
/// magnitude among the four edges (at least 1) over the smaller pixel step,
/// rounded up, at least 53. 0 when a pixel step is zero or an edge is not a
/// decimal text.
long DepthBits(const DeepFrame& frame);

/// The precision that holds every edge of `frame` closely enough for its
/// differences: the texts' digits and exponents, in bits, plus a margin.
long EdgeBits(const DeepFrame& frame);

/// The point of pixel (x, y) of `frame` at `bits` of precision, by the
/// rule above (each operation rounded to nearest at that precision).
void PointOf(const DeepFrame& frame, long x, long y, long bits, MpReal& real, MpReal& imag);

}  // namespace zelvar
