#include "core/deep/perturbation.h"

#include <cstddef>

#include "core/kernels/escape.h"

namespace zelvar {
namespace {

// Below this binary exponent a difference is carried as FloatExp: far
// enough above the double range's end that no step underflows.
constexpr std::int64_t kDoubleFloor = -900;

struct ComplexExp {
  FloatExp re;
  FloatExp im;
};

ComplexExp Multiply(const ComplexExp& a, const ComplexExp& b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

ComplexExp Add(const ComplexExp& a, double br, double bi) {
  return {a.re + FloatExp::Of(br), a.im + FloatExp::Of(bi)};
}

// Where a pixel stands: its difference z from Z_m, and the evaluations
// made so far.
struct PixelState {
  double zr = 0;
  double zi = 0;
  long m = 0;
  long evaluations = 0;
};

// The steps while z is below the double range: one FloatExp step at a time,
// until z has grown into it (true), the pixel escaped or gave up (false,
// with *count set).
bool TinySteps(const PerturbationSetup& setup, const ComplexExp& c, PixelState& pixel, int* count) {
  const ReferenceOrbit& orbit = *setup.orbit;
  const int n = orbit.exponent;
  const std::size_t stride = orbit.stride();
  const long limit = static_cast<long>(setup.maxRepeat) + 1;
  ComplexExp z{FloatExp::Of(pixel.zr), FloatExp::Of(pixel.zi)};
  while (pixel.evaluations < limit) {
    const double* a = orbit.coefficients.data() + static_cast<std::size_t>(pixel.m) * stride;
    ComplexExp t = Add(z, a[0], a[1]);
    for (int k = 1; k < n - 1; ++k) t = Add(Multiply(t, z), a[2 * k], a[2 * k + 1]);
    const ComplexExp product = Multiply(t, z);
    z = {product.re + c.re, product.im + c.im};
    ++pixel.m;
    ++pixel.evaluations;
    const double zr = z.re.ToDouble();
    const double zi = z.im.ToDouble();
    const double fr = orbit.points[2 * static_cast<std::size_t>(pixel.m)] + zr;
    const double fi = orbit.points[2 * static_cast<std::size_t>(pixel.m) + 1] + zi;
    const double sum = fr * fr + fi * fi;
    if (sum > 4) {
      *count = static_cast<int>(pixel.evaluations - 1);
      return false;
    }
    if (pixel.m == orbit.last) {
      pixel.zr = fr;
      pixel.zi = fi;
      pixel.m = 0;
      return true;
    }
    // A zero part has exponent 0 but no size: only nonzero parts count.
    const bool grown = (z.re.mantissa != 0 && z.re.exponent > kDoubleFloor) ||
                       (z.im.mantissa != 0 && z.im.exponent > kDoubleFloor);
    if (grown) {
      pixel.zr = zr;
      pixel.zi = zi;
      return true;
    }
  }
  *count = kNoEscape;
  return false;
}

// The largest skip of the table that is valid at step m for |z|^2 = size2:
// its level, or -1. A merged entry's radius is never larger than that of
// its first half, so the search climbs from level 0 and stops at the first
// level that does not hold.
inline int SkipLevel(const BlaTable& table, long m, double size2, long last) {
  if (m < 1) return -1;
  const std::size_t index0 = static_cast<std::size_t>(m - 1);
  if (index0 + 1 >= table.radiusStart.size()) return -1;
  const double* radii = table.radii.data() + table.radiusStart[index0];
  const int levels = static_cast<int>(table.radiusStart[index0 + 1] - table.radiusStart[index0]);
  int found = -1;
  for (int level = 0; level < levels; ++level) {
    if (m + (1L << level) > last || !(size2 < radii[level])) break;
    found = level;
  }
  return found;
}

template <int N>
int DoubleSteps(const PerturbationSetup& setup, double cr, double ci, PixelState pixel) {
  const ReferenceOrbit& orbit = *setup.orbit;
  const std::size_t stride = 2 * (N - 1);
  const double* points = orbit.points.data();
  const double* coefficients = orbit.coefficients.data();
  const long limit = static_cast<long>(setup.maxRepeat) + 1;
  const long last = orbit.last;
  double zr = pixel.zr;
  double zi = pixel.zi;
  long m = pixel.m;
  long evaluations = pixel.evaluations;
  while (evaluations < limit) {
    const int level = setup.bla != nullptr ? SkipLevel(*setup.bla, m, zr * zr + zi * zi, last) : -1;
    if (level >= 0) {
      const BlaStep& s =
          setup.bla
              ->levels[static_cast<std::size_t>(level)][static_cast<std::size_t>((m - 1) >> level)];
      const double nr = (s.ar * zr - s.ai * zi) + (s.br * cr - s.bi * ci);
      const double ni = (s.ar * zi + s.ai * zr) + (s.br * ci + s.bi * cr);
      zr = nr;
      zi = ni;
      m += 1L << level;
      evaluations += 1L << level;
      // The skip's radius keeps every pixel within it from escaping on the
      // way; one past the limit means no escape.
      if (evaluations > limit) return kNoEscape;
    } else {
      const double* a = coefficients + static_cast<std::size_t>(m) * stride;
      double tr = zr + a[0];
      double ti = zi + a[1];
      for (int k = 1; k < N - 1; ++k) {
        const double ur = (tr * zr - ti * zi) + a[2 * k];
        const double ui = (tr * zi + ti * zr) + a[2 * k + 1];
        tr = ur;
        ti = ui;
      }
      const double nr = (tr * zr - ti * zi) + cr;
      const double ni = (tr * zi + ti * zr) + ci;
      zr = nr;
      zi = ni;
      ++m;
      ++evaluations;
    }
    const double fr = points[2 * static_cast<std::size_t>(m)] + zr;
    const double fi = points[2 * static_cast<std::size_t>(m) + 1] + zi;
    const double sum = fr * fr + fi * fi;
    if (sum > 4) return static_cast<int>(evaluations - 1);
    if (sum != sum) return kNotVouched;
    if (m == last || sum < zr * zr + zi * zi) {
      zr = fr;
      zi = fi;
      m = 0;
    }
  }
  return kNoEscape;
}

}  // namespace

bool StartPixel(const PerturbationSetup& setup, long x, long y, PixelStart* start, int* count) {
  const ComplexExp c{PixelOffset(x, setup.referenceX, setup.stepReal),
                     PixelOffset(y, setup.referenceY, setup.stepImag)};
  PixelState pixel;
  const bool tiny = (c.re.mantissa != 0 && c.re.exponent <= kDoubleFloor) ||
                    (c.im.mantissa != 0 && c.im.exponent <= kDoubleFloor);
  if (tiny && !TinySteps(setup, c, pixel, count)) return false;
  start->cr = c.re.ToDouble();
  start->ci = c.im.ToDouble();
  start->zr = pixel.zr;
  start->zi = pixel.zi;
  start->m = pixel.m;
  start->evaluations = pixel.evaluations;
  return true;
}

int PerturbedCount(const PerturbationSetup& setup, long x, long y) {
  PixelStart start;
  int count = kNoEscape;
  if (!StartPixel(setup, x, y, &start, &count)) return count;
  const PixelState pixel{start.zr, start.zi, start.m, start.evaluations};
  switch (setup.orbit->exponent) {
    case 2: return DoubleSteps<2>(setup, start.cr, start.ci, pixel);
    case 3: return DoubleSteps<3>(setup, start.cr, start.ci, pixel);
    case 4: return DoubleSteps<4>(setup, start.cr, start.ci, pixel);
    case 6: return DoubleSteps<6>(setup, start.cr, start.ci, pixel);
    default: return kNoEscape;
  }
}

}  // namespace zelvar
