#include "core/deep/bla_table.h"

#include <algorithm>
#include <cmath>

namespace zelvar {
namespace {

double Magnitude(double re, double im) {
  return std::sqrt(re * re + im * im);
}

// A power of two at most x^(1/j), for x > 0 and j >= 1: a bound by the
// exponent alone, the same on every machine.
double RootBelow(double x, int j) {
  if (j == 1) return x;
  if (j == 2) return std::sqrt(x);
  int e = 0;
  (void)std::frexp(x, &e);  // x >= 2^(e - 1)
  const int power = e - 1 >= 0 ? (e - 1) / j : -((-(e - 1) + j - 1) / j);
  return std::ldexp(1.0, power);
}

long Binomial(int n, int k) {
  long result = 1;
  for (int i = 1; i <= k; ++i) result = result * (n - k + i) / i;
  return result;
}

BlaStep SingleStep(const ReferenceOrbit& orbit, long m, double maxOffset, double epsilon) {
  const int n = orbit.exponent;
  const double* a = orbit.coefficients.data() + static_cast<std::size_t>(m) * orbit.stride();
  const double zr = orbit.points[2 * static_cast<std::size_t>(m)];
  const double zi = orbit.points[2 * static_cast<std::size_t>(m) + 1];
  BlaStep step;
  // The linear coefficient n Z^(n-1) is the last Horner coefficient.
  step.ar = a[2 * (n - 2)];
  step.ai = a[2 * (n - 2) + 1];
  step.br = 1;
  const double linear = Magnitude(step.ar, step.ai);
  if (!(linear > 0) || !std::isfinite(linear)) return step;  // radius 0: never skipped
  // Each term binomial(n, k) Z^(n-k) z^k, k >= 2, below epsilon |A| |z| / (n - 1).
  const double zAbs = Magnitude(zr, zi);
  double radius = HUGE_VAL;
  double power = 1;  // |Z|^(n-k), from k = n down
  for (int k = n; k >= 2; --k) {
    const double term = static_cast<double>(Binomial(n, k)) * power;
    if (term > 0) {
      radius = std::min(radius, RootBelow(epsilon * linear / ((n - 1) * term), k - 1));
    }
    power *= zAbs;
  }
  // No escape at the step's end: |Z_{m+1}| + |A| R + |c| stays below 2,
  // with room to spare.
  const double next = Magnitude(orbit.points[2 * static_cast<std::size_t>(m) + 2],
                                orbit.points[2 * static_cast<std::size_t>(m) + 3]);
  radius = std::min(radius, 0.5 * (2 - next - maxOffset) / linear);
  if (!(radius > 0) || !std::isfinite(radius)) radius = 0;
  step.radius2 = radius * radius;
  return step;
}

BlaStep Merge(const BlaStep& x, const BlaStep& y, double maxOffset) {
  BlaStep merged;
  merged.ar = y.ar * x.ar - y.ai * x.ai;
  merged.ai = y.ar * x.ai + y.ai * x.ar;
  merged.br = (y.ar * x.br - y.ai * x.bi) + y.br;
  merged.bi = (y.ar * x.bi + y.ai * x.br) + y.bi;
  const double xLinear = Magnitude(x.ar, x.ai);
  const double radius = std::min(
      std::sqrt(x.radius2), (std::sqrt(y.radius2) - Magnitude(x.br, x.bi) * maxOffset) / xLinear);
  const bool finite = std::isfinite(merged.ar) && std::isfinite(merged.ai) &&
                      std::isfinite(merged.br) && std::isfinite(merged.bi);
  merged.radius2 = finite && radius > 0 && std::isfinite(radius) ? radius * radius : 0;
  return merged;
}

}  // namespace

std::size_t BlaTable::bytes() const {
  std::size_t total = 0;
  for (const auto& level : levels) total += level.size() * sizeof(BlaStep);
  return total + radii.size() * sizeof(double) + radiusStart.size() * sizeof(std::uint32_t);
}

BlaTable BuildBlaTable(const ReferenceOrbit& orbit, double maxOffset, double epsilon) {
  BlaTable table;
  // Steps 1 .. last - 1 (step m goes from Z_m to Z_{m+1}).
  const long steps = orbit.last - 1;
  if (steps < 1) return table;
  std::vector<BlaStep> level;
  level.reserve(static_cast<std::size_t>(steps));
  for (long m = 1; m <= steps; ++m) level.push_back(SingleStep(orbit, m, maxOffset, epsilon));
  table.levels.push_back(std::move(level));
  while (table.levels.back().size() >= 2) {
    const std::vector<BlaStep>& below = table.levels.back();
    std::vector<BlaStep> above;
    above.reserve(below.size() / 2);
    for (std::size_t j = 0; j + 1 < below.size(); j += 2) {
      above.push_back(Merge(below[j], below[j + 1], maxOffset));
    }
    table.levels.push_back(std::move(above));
  }
  // Entry j of level k starts at step 1 + j 2^k; the levels of a step are
  // 0 .. the first whose alignment or length fails, as the search climbs.
  const std::size_t starts = table.levels[0].size();
  table.radiusStart.reserve(starts + 1);
  table.radii.reserve(2 * starts);
  for (std::size_t index0 = 0; index0 < starts; ++index0) {
    table.radiusStart.push_back(static_cast<std::uint32_t>(table.radii.size()));
    for (std::size_t level = 0; level < table.levels.size(); ++level) {
      if ((index0 & ((std::size_t{1} << level) - 1)) != 0) break;
      const std::size_t j = index0 >> level;
      if (j >= table.levels[level].size()) break;
      table.radii.push_back(table.levels[level][j].radius2);
    }
  }
  table.radiusStart.push_back(static_cast<std::uint32_t>(table.radii.size()));
  return table;
}

}  // namespace zelvar
