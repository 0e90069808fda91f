// The plain kernel: EscapeCount for one pixel after another. It is the
// reference the other kernels are tested against and the fallback for
// exponents the fast kernels do not know.
#include "core/kernels/escape.h"
#include "core/kernels/kernel_steps.h"

namespace zelvar::kernel_detail {

void CountColumnsPlain(const ColumnBatch& batch) {
  for (int k = 0; k < batch.columns; ++k) {
    StoredCount* counts = batch.counts[k];
    if (batch.escapeZ != nullptr) {
      double* zr = batch.escapeZ[k];
      double* zi = zr + batch.rows;
      for (int row = 0; row < batch.rows; ++row) {
        counts[row] = PixelCountAndZ(batch.exponent, batch.julia, batch.juliaReal, batch.juliaImag,
                                     batch.cr[k], batch.ci[row], batch.maxRepeat, zr[row], zi[row]);
      }
      continue;
    }
    for (int row = 0; row < batch.rows; ++row) {
      counts[row] = PixelCount(batch.exponent, batch.julia, batch.juliaReal, batch.juliaImag,
                               batch.cr[k], batch.ci[row], batch.maxRepeat);
    }
  }
}

}  // namespace zelvar::kernel_detail
