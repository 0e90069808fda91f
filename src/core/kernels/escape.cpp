#include "core/kernels/escape.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/kernels/reference_steps.h"

namespace zelvar {

namespace {

using reference_detail::Step2;
using reference_detail::Step3;
using reference_detail::Step4;
using reference_detail::Step6;

// The count from z = (zr, zi); with `last`, also the last z evaluated
// (the escaping one when the orbit escapes).
template <void (*Step)(double, double, double, double, double&, double&)>
int Iterate(double zr, double zi, double cr, double ci, int maxRepeat, double* last = nullptr) {
  int count = 0;
  for (;;) {
    double nr;
    double ni;
    Step(zr, zi, cr, ci, nr, ni);
    const double sum = nr * nr + ni * ni;
    if (last != nullptr) {
      last[0] = nr;
      last[1] = ni;
    }
    // "not (sum <= 4)" rather than "sum > 4": a NaN sum (inf - inf after an
    // overflow) counts as escaped, which changes nothing for finite values.
    if (!(sum <= 4)) return count;
    zr = nr;
    zi = ni;
    // Compared before the increment, so a limit of INT_MAX cannot overflow.
    if (count >= maxRepeat) return kNoEscape;
    ++count;
  }
}

}  // namespace

int JuliaEscapeCount(int exponent, double zr, double zi, double kr, double ki, int maxRepeat) {
  switch (exponent) {
    case 2: return Iterate<Step2<double>>(zr, zi, kr, ki, maxRepeat);
    case 3: return Iterate<Step3<double>>(zr, zi, kr, ki, maxRepeat);
    case 4: return Iterate<Step4<double>>(zr, zi, kr, ki, maxRepeat);
    case 6: return Iterate<Step6<double>>(zr, zi, kr, ki, maxRepeat);
    default: return kNoEscape;
  }
}

int PixelCountAndZ(int exponent, bool julia, double kr, double ki, double pr, double pi,
                   int maxRepeat, double& zr, double& zi) {
  const double zr0 = julia ? pr : 0;
  const double zi0 = julia ? pi : 0;
  const double cr = julia ? kr : pr;
  const double ci = julia ? ki : pi;
  double last[2] = {zr0, zi0};
  int count = kNoEscape;
  switch (exponent) {
    case 2: count = Iterate<Step2<double>>(zr0, zi0, cr, ci, maxRepeat, last); break;
    case 3: count = Iterate<Step3<double>>(zr0, zi0, cr, ci, maxRepeat, last); break;
    case 4: count = Iterate<Step4<double>>(zr0, zi0, cr, ci, maxRepeat, last); break;
    case 6: count = Iterate<Step6<double>>(zr0, zi0, cr, ci, maxRepeat, last); break;
    default: break;
  }
  zr = last[0];
  zi = last[1];
  return count;
}

int EscapeCount(int exponent, double cr, double ci, int maxRepeat) {
  // The Mandelbrot orbit is the Julia orbit that starts at z = 0 with C in
  // K's place.
  return JuliaEscapeCount(exponent, 0, 0, cr, ci, maxRepeat);
}

namespace {

using StepFn = void (*)(double, double, double, double, double&, double&);

// From the escaping z (after count + 1 evaluations): more evaluations while
// |z|^2 <= 2^40, then the value.
template <StepFn Step>
double Finish(double zr, double zi, double cr, double ci, int count, double log2n) {
  constexpr double kLarge = 1099511627776.0;  // 2^40
  double sum = zr * zr + zi * zi;
  int extra = 0;
  while (sum <= kLarge && extra < kSmoothExtraSteps) {
    double nr;
    double ni;
    Step(zr, zi, cr, ci, nr, ni);
    const double next = nr * nr + ni * ni;
    // A value past the largest double would lose the fraction; keep the last
    // finite one.
    if (!std::isfinite(next)) break;
    zr = nr;
    zi = ni;
    sum = next;
    ++extra;
  }
  if (!std::isfinite(sum) || !(sum > 4)) return count;
  // log2|z| = log2(|z|^2) / 2 > 1 since |z|^2 > 4.
  const double logAbs = FixedLog2(sum) * 0.5;
  return ((count + 1.0) + extra) - FixedLog2(logAbs) / log2n;
}

// The count's evaluations repeated from z = (zr, zi) up to the escaping
// one (count + 1 of them, so the same z), then Finish.
template <StepFn Step>
double Value(double zr, double zi, double cr, double ci, int count, double log2n) {
  for (int k = 0; k <= count; ++k) {
    double nr;
    double ni;
    Step(zr, zi, cr, ci, nr, ni);
    zr = nr;
    zi = ni;
  }
  return Finish<Step>(zr, zi, cr, ci, count, log2n);
}

// Value for the escaping rows of a column, several at a time: each lane
// makes exactly its own pixel's evaluations (a lane past its count computes
// on but keeps its z), so every value is Value's, while the lanes' chains
// of operations overlap. Rows are taken in order of their counts, so that
// the lanes of a group finish close together.
template <StepFn Step>
void Values(double cr, const double* ci, const std::int32_t* counts, int rows, double log2n,
            double* values, const JuliaConstant& julia) {
  constexpr int kLanes = 8;
  static thread_local std::vector<int> order;
  order.clear();
  for (int r = 0; r < rows; ++r) {
    if (counts[r] >= 0) {
      order.push_back(r);
    } else {
      values[r] = counts[r];
    }
  }
  std::sort(order.begin(), order.end(), [counts](int a, int b) { return counts[a] < counts[b]; });
  for (std::size_t g = 0; g < order.size(); g += kLanes) {
    // Each lane's start and constant: z = 0 and C = the pixel's point, or
    // for a Julia set z = the pixel's point and K in C's place.
    double zr[kLanes] = {};
    double zi[kLanes] = {};
    double laneCr[kLanes];
    double laneCi[kLanes] = {};
    std::fill(laneCr, laneCr + kLanes, julia.on ? julia.real : cr);
    if (julia.on) std::fill(laneCi, laneCi + kLanes, julia.imag);
    int last[kLanes];
    std::fill(last, last + kLanes, -1);
    const int lanes = static_cast<int>(std::min<std::size_t>(kLanes, order.size() - g));
    int most = 0;
    for (int l = 0; l < lanes; ++l) {
      if (julia.on) {
        zr[l] = cr;
        zi[l] = ci[order[g + l]];
      } else {
        laneCi[l] = ci[order[g + l]];
      }
      last[l] = counts[order[g + l]];
      most = std::max(most, last[l]);
    }
    for (int k = 0; k <= most; ++k) {
      for (int l = 0; l < kLanes; ++l) {
        double nr;
        double ni;
        Step(zr[l], zi[l], laneCr[l], laneCi[l], nr, ni);
        zr[l] = k <= last[l] ? nr : zr[l];
        zi[l] = k <= last[l] ? ni : zi[l];
      }
    }
    for (int l = 0; l < lanes; ++l) {
      values[order[g + l]] = Finish<Step>(zr[l], zi[l], laneCr[l], laneCi[l], last[l], log2n);
    }
  }
}

}  // namespace

double FixedLog2(double x) {
  if (!(x > 0) || !std::isfinite(x)) return 0;
  int e = 0;
  double m = std::frexp(x, &e);  // x = m * 2^e, m in [0.5, 1), exact
  // Into [sqrt(1/2), sqrt(2)), where the series below converges fast.
  if (m < 0.70710678118654752) {
    m = m * 2;
    e = e - 1;
  }
  // ln m = 2 atanh(s), s = (m - 1) / (m + 1), |s| < 0.1716: the terms up to
  // s^21 leave an error below 1e-17.
  const double s = (m - 1) / (m + 1);
  const double s2 = s * s;
  double sum = 1.0 / 21;
  for (int k = 19; k >= 1; k -= 2) sum = sum * s2 + 1.0 / k;
  const double ln = 2 * s * sum;
  constexpr double kLog2e = 1.4426950408889634074;
  return e + ln * kLog2e;
}

double EscapeValue(int exponent, double cr, double ci, int count, const JuliaConstant& julia) {
  if (count < 0) return count;
  // The orbit of the pixel (cr, ci): from 0 with C = (cr, ci), or from
  // (cr, ci) with K for a Julia set.
  const double zr = julia.on ? cr : 0;
  const double zi = julia.on ? ci : 0;
  const double kr = julia.on ? julia.real : cr;
  const double ki = julia.on ? julia.imag : ci;
  // log2 of 2, 3, 4 and 6 by the same routine as the rest.
  switch (exponent) {
    case 2: return Value<Step2<double>>(zr, zi, kr, ki, count, 1.0);
    case 3: return Value<Step3<double>>(zr, zi, kr, ki, count, FixedLog2(3));
    case 4: return Value<Step4<double>>(zr, zi, kr, ki, count, 2.0);
    case 6: return Value<Step6<double>>(zr, zi, kr, ki, count, FixedLog2(6));
    default: return count;
  }
}

double EscapeValueFromZ(int exponent, int count, double zr, double zi, double kr, double ki) {
  if (count < 0) return count;
  switch (exponent) {
    case 2: return Finish<Step2<double>>(zr, zi, kr, ki, count, 1.0);
    case 3: return Finish<Step3<double>>(zr, zi, kr, ki, count, FixedLog2(3));
    case 4: return Finish<Step4<double>>(zr, zi, kr, ki, count, 2.0);
    case 6: return Finish<Step6<double>>(zr, zi, kr, ki, count, FixedLog2(6));
    default: return count;
  }
}

void EscapeValues(int exponent, double cr, const double* ci, const std::int32_t* counts, int rows,
                  double* values, const JuliaConstant& julia) {
  switch (exponent) {
    case 2: Values<Step2<double>>(cr, ci, counts, rows, 1.0, values, julia); return;
    case 3: Values<Step3<double>>(cr, ci, counts, rows, FixedLog2(3), values, julia); return;
    case 4: Values<Step4<double>>(cr, ci, counts, rows, 2.0, values, julia); return;
    case 6: Values<Step6<double>>(cr, ci, counts, rows, FixedLog2(6), values, julia); return;
    default:
      for (int r = 0; r < rows; ++r) values[r] = counts[r];
  }
}

}  // namespace zelvar
