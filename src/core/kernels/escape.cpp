#include "core/kernels/escape.h"

namespace zelvar {

namespace {

// One evaluation per exponent: the next z from z and C, each product built
// from the left exactly as bracketed. The first imaginary product of n = 3, 4
// and 6 starts with the constant times zi; every other mixed product starts
// with the constant times zr. Changing either changes counts near the edge.
inline void Step2(double zr, double zi, double cr, double ci, double& nr, double& ni) {
  const double p1 = zr * zr;
  const double p2 = zi * zi;
  const double q1 = (2 * zr) * zi;
  nr = (p1 - p2) + cr;
  ni = q1 + ci;
}

inline void Step3(double zr, double zi, double cr, double ci, double& nr, double& ni) {
  const double p1 = (zr * zr) * zr;
  const double p2 = ((3 * zr) * zi) * zi;
  const double q1 = ((3 * zi) * zr) * zr;
  const double q2 = (zi * zi) * zi;
  nr = (p1 - p2) + cr;
  ni = (q1 - q2) + ci;
}

inline void Step4(double zr, double zi, double cr, double ci, double& nr, double& ni) {
  const double p1 = ((zr * zr) * zr) * zr;
  const double p2 = (((6 * zr) * zr) * zi) * zi;
  const double p3 = ((zi * zi) * zi) * zi;
  const double q1 = (((4 * zi) * zr) * zr) * zr;
  const double q2 = (((4 * zr) * zi) * zi) * zi;
  nr = ((p1 - p2) + p3) + cr;
  ni = (q1 - q2) + ci;
}

inline void Step6(double zr, double zi, double cr, double ci, double& nr, double& ni) {
  const double p1 = ((((zr * zr) * zr) * zr) * zr) * zr;
  const double p2 = (((((15 * zr) * zr) * zr) * zr) * zi) * zi;
  const double p3 = (((((15 * zr) * zr) * zi) * zi) * zi) * zi;
  const double p4 = ((((zi * zi) * zi) * zi) * zi) * zi;
  const double q1 = (((((6 * zi) * zr) * zr) * zr) * zr) * zr;
  const double q2 = (((((20 * zr) * zr) * zr) * zi) * zi) * zi;
  const double q3 = (((((6 * zr) * zi) * zi) * zi) * zi) * zi;
  nr = (((p1 - p2) + p3) - p4) + cr;
  ni = ((q1 - q2) + q3) + ci;
}

template <void (*Step)(double, double, double, double, double&, double&)>
int Iterate(double zr, double zi, double cr, double ci, int maxRepeat) {
  int count = 0;
  for (;;) {
    double nr;
    double ni;
    Step(zr, zi, cr, ci, nr, ni);
    const double sum = nr * nr + ni * ni;
    // "not (sum <= 4)" rather than "sum > 4": a NaN sum (inf - inf after an
    // overflow) counts as escaped, which changes nothing for finite values.
    if (!(sum <= 4)) return count;
    zr = nr;
    zi = ni;
    ++count;
    if (count > maxRepeat) return kNoEscape;
  }
}

}  // namespace

int JuliaEscapeCount(int exponent, double zr, double zi, double kr, double ki, int maxRepeat) {
  switch (exponent) {
    case 2: return Iterate<Step2>(zr, zi, kr, ki, maxRepeat);
    case 3: return Iterate<Step3>(zr, zi, kr, ki, maxRepeat);
    case 4: return Iterate<Step4>(zr, zi, kr, ki, maxRepeat);
    case 6: return Iterate<Step6>(zr, zi, kr, ki, maxRepeat);
    default: return kNoEscape;
  }
}

int EscapeCount(int exponent, double cr, double ci, int maxRepeat) {
  // The Mandelbrot orbit is the Julia orbit that starts at z = 0 with C in
  // K's place.
  return JuliaEscapeCount(exponent, 0, 0, cr, ci, maxRepeat);
}

}  // namespace zelvar
