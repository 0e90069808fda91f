// The smooth values of a column from the z its kernel handed over with the
// counts (ColumnBatch::escapeZ): EscapeValueFromZ row by row, or several
// rows a vector, with the same bits as EscapeValue for every pixel.
#pragma once

#include "core/kernels/escape.h"
#include "core/kernels/kernels.h"

namespace zelvar {

/// A column whose kernel handed over each pixel's z with its count.
struct EscapedColumn {
  int exponent = 2;
  double cr = 0;                        ///< the column's real part
  const double* ci = nullptr;           ///< each row's imaginary part
  const StoredCount* counts = nullptr;  ///< each row's count
  /// Each row's z as the kernel handed it over (ColumnBatch::escapeZ: the
  /// column's buffer, and the buffer plus its rows).
  const double* zr = nullptr;
  const double* zi = nullptr;
  int rows = 0;
  JuliaConstant julia;  ///< the Julia set's K, when the picture is one
};

/// values[r] = EscapeValueFromZ of row r (its count, its z and the orbit's
/// constant: C = (cr, ci[r]), or K) for every row, which is EscapeValue of
/// the pixel bit for bit; a negative count is copied. The kernel picks the
/// arithmetic (resolved as ResolveKernel): plain and scalar a row at a time,
/// avx2 4 rows a vector, avx512 8; the values are the same with each.
void FinishEscapeValues(Kernel kernel, const EscapedColumn& column, double* values);

}  // namespace zelvar
