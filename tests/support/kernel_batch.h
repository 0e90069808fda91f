// Escape counts of a batch of points, through one column kernel or through
// EscapeCount, in the same order (column after column, each column's rows
// in order), for tests that check a kernel against the reference loop.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/kernels/escape.h"
#include "core/kernels/kernels.h"

namespace zelvar::testing {

/// A double written so that it reads back exactly.
inline std::string ShowDouble(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

/// What a kernel leaves in a slot it never writes.
inline constexpr int kUnwritten = -2;

/// EscapeCount of every point (cr[k], ci[row]).
inline std::vector<int> ReferenceCounts(int exponent, const std::vector<double>& cr,
                                        const std::vector<double>& ci, int maxRepeat) {
  std::vector<int> counts;
  counts.reserve(cr.size() * ci.size());
  for (double r : cr) {
    for (double i : ci) counts.push_back(EscapeCount(exponent, r, i, maxRepeat));
  }
  return counts;
}

/// The counts the kernel stores for the batch of columns cr and rows ci
/// (column after column); slots it leaves alone hold kUnwritten. With
/// julia.on the batch is the Julia set of K = (julia.real, julia.imag). With
/// z, the kernel also hands over each pixel's z (ColumnBatch::escapeZ): z
/// then holds 2 * rows doubles a column, its rows' real parts, then their
/// imaginary parts.
inline std::vector<int> KernelCounts(Kernel kernel, int exponent, const std::vector<double>& cr,
                                     const std::vector<double>& ci, int maxRepeat,
                                     const JuliaConstant& julia = {},
                                     std::vector<double>* z = nullptr) {
  const int columns = static_cast<int>(cr.size());
  const int rows = static_cast<int>(ci.size());
  std::vector<StoredCount> counts(cr.size() * ci.size(), kUnwritten);
  std::vector<StoredCount*> starts;
  std::vector<double*> zStarts;
  if (z != nullptr) z->assign(2 * counts.size(), 0.0);
  for (int k = 0; k < columns; ++k) {
    starts.push_back(counts.data() + static_cast<std::size_t>(k) * rows);
    if (z != nullptr) zStarts.push_back(z->data() + 2 * static_cast<std::size_t>(k) * rows);
  }
  ColumnBatch batch;
  batch.exponent = exponent;
  batch.maxRepeat = maxRepeat;
  batch.ci = ci.data();
  batch.rows = rows;
  batch.cr = cr.data();
  batch.columns = columns;
  batch.counts = starts.data();
  batch.julia = julia.on;
  batch.juliaReal = julia.real;
  batch.juliaImag = julia.imag;
  if (z != nullptr) batch.escapeZ = zStarts.data();
  CountColumns(kernel, batch);
  return std::vector<int>(counts.begin(), counts.end());
}

}  // namespace zelvar::testing
