// An independent Julia-set reference for tests, written from the documented
// arithmetic alone and sharing no code with the program: the orbit starts
// at the pixel's point z0, each evaluation is z <- z^n + K with the products
// built from the left as documented, the test is |z|^2 > 4 after each
// evaluation (z0 itself is never tested), and the count is the number of
// evaluations before the escaping one. The pixel's points come from
// repeated addition of the column and row steps.
#pragma once

#include <vector>

namespace zelvar::testing {

/// What the reference gives a point that never escapes.
inline constexpr int kJuliaNoEscape = -1;

/// The count of the orbit from (zr, zi) under z <- z^n + (kr, ki).
inline int JuliaReferenceCount(int n, double zr, double zi, double kr, double ki, int maxRepeat) {
  int count = 0;
  for (;;) {
    double nr = 0;
    double ni = 0;
    if (n == 2) {
      nr = ((zr * zr) - (zi * zi)) + kr;
      ni = ((2 * zr) * zi) + ki;
    } else if (n == 3) {
      nr = (((zr * zr) * zr) - (((3 * zr) * zi) * zi)) + kr;
      ni = ((((3 * zi) * zr) * zr) - ((zi * zi) * zi)) + ki;
    } else if (n == 4) {
      nr = (((((zr * zr) * zr) * zr) - ((((6 * zr) * zr) * zi) * zi)) + (((zi * zi) * zi) * zi)) +
           kr;
      ni = (((((4 * zi) * zr) * zr) * zr) - ((((4 * zr) * zi) * zi) * zi)) + ki;
    } else if (n == 6) {
      const double p1 = ((((zr * zr) * zr) * zr) * zr) * zr;
      const double p2 = (((((15 * zr) * zr) * zr) * zr) * zi) * zi;
      const double p3 = (((((15 * zr) * zr) * zi) * zi) * zi) * zi;
      const double p4 = ((((zi * zi) * zi) * zi) * zi) * zi;
      const double q1 = (((((6 * zi) * zr) * zr) * zr) * zr) * zr;
      const double q2 = (((((20 * zr) * zr) * zr) * zi) * zi) * zi;
      const double q3 = (((((6 * zr) * zi) * zi) * zi) * zi) * zi;
      nr = (((p1 - p2) + p3) - p4) + kr;
      ni = ((q1 - q2) + q3) + ki;
    } else {
      return kJuliaNoEscape;
    }
    const double sum = (nr * nr) + (ni * ni);
    if (!(sum <= 4)) return count;  // a NaN sum (inf - inf) escapes too
    zr = nr;
    zi = ni;
    count = count + 1;
    if (count > maxRepeat) return kJuliaNoEscape;
  }
}

/// `count` positions from `start`, each the one before plus `step`.
inline std::vector<double> JuliaPositions(double start, double step, int count) {
  std::vector<double> positions;
  double value = start;
  for (int k = 0; k < count; ++k) {
    positions.push_back(value);
    value = value + step;
  }
  return positions;
}

/// The reference counts of a width x height picture of the rectangle
/// (re0..re1) x (im0..im1), column after column, top to bottom.
inline std::vector<int> JuliaReferencePicture(int n, double re0, double re1, double im0, double im1,
                                              int width, int height, double kr, double ki,
                                              int maxRepeat) {
  const std::vector<double> columns = JuliaPositions(re0, (re1 - re0) / width, width);
  const std::vector<double> rows = JuliaPositions(im0, (im1 - im0) / height, height);
  std::vector<int> counts;
  for (double re : columns) {
    for (double im : rows) counts.push_back(JuliaReferenceCount(n, re, im, kr, ki, maxRepeat));
  }
  return counts;
}

}  // namespace zelvar::testing
