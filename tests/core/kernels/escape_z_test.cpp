// The z every kernel hands over with the counts (ColumnBatch::escapeZ)
// finishes to EscapeValue bit for bit: pixel by pixel (EscapeValueFromZ)
// and a column at a time with every variant (FinishEscapeValues), for each
// exponent, the Mandelbrot set and a Julia set, pixels escaping at once
// and pixels that never escape among them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/kernels/escape.h"
#include "core/kernels/escape_finish.h"
#include "core/kernels/kernels.h"
#include "support/kernel_batch.h"

namespace zelvar {
namespace {

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

struct Plane {
  bool julia;
  double realStart, realEnd, imagStart, imagEnd;
};

TEST(EscapeZ, EveryKernelsZFinishesToEscapeValue) {
  const int columns = 23;
  const int rows = 101;  // not a whole number of vectors
  const int maxRepeat = 300;
  // K inside every exponent's Mandelbrot set: each Julia set has an inside.
  const JuliaConstant k{true, -0.2, 0.3};
  // The Mandelbrot plane reaches past |C| = 2, where pixels escape at once.
  const Plane planes[] = {{false, -2.6, 1.4, -1.7, 1.7}, {true, -1.8, 1.8, -1.3, 1.3}};
  for (const Plane& plane : planes) {
    for (const int n : {2, 3, 4, 6}) {
      std::vector<double> cr(columns);
      std::vector<double> ci(rows);
      for (int c = 0; c < columns; ++c)
        cr[c] = plane.realStart + c * ((plane.realEnd - plane.realStart) / columns);
      for (int r = 0; r < rows; ++r)
        ci[r] = plane.imagStart + r * ((plane.imagEnd - plane.imagStart) / rows);
      const JuliaConstant julia = plane.julia ? k : JuliaConstant{};
      for (const Kernel kernel : RunnableKernels()) {
        SCOPED_TRACE(::testing::Message() << KernelName(kernel) << " n=" << n
                                          << (plane.julia ? " Julia" : " Mandelbrot"));
        std::vector<double> z;
        const std::vector<int> counts =
            testing::KernelCounts(kernel, n, cr, ci, maxRepeat, julia, &z);
        int escaping = 0;
        int inside = 0;
        for (int c = 0; c < columns; ++c) {
          const int* columnCounts = counts.data() + static_cast<std::size_t>(c) * rows;
          const double* zr = z.data() + 2 * static_cast<std::size_t>(c) * rows;
          const double* zi = zr + rows;
          std::vector<double> want(rows);
          for (int r = 0; r < rows; ++r) {
            const int count = columnCounts[r];
            ASSERT_EQ(count, PixelCount(n, plane.julia, k.real, k.imag, cr[c], ci[r], maxRepeat))
                << testing::ShowDouble(cr[c]) << " " << testing::ShowDouble(ci[r]);
            want[r] = EscapeValue(n, cr[c], ci[r], count, julia);
            if (count < 0) {
              ++inside;
              continue;
            }
            ++escaping;
            const double got = EscapeValueFromZ(
                n, count, zr[r], zi[r], plane.julia ? k.real : cr[c], plane.julia ? k.imag : ci[r]);
            EXPECT_TRUE(SameBits(got, want[r]))
                << testing::ShowDouble(cr[c]) << " " << testing::ShowDouble(ci[r]) << ": "
                << testing::ShowDouble(got) << " against " << testing::ShowDouble(want[r]);
          }
          // Every variant of the column's finish gives the same bits.
          for (const Kernel finish : RunnableKernels()) {
            const EscapedColumn column{n, cr[c], ci.data(), columnCounts, zr, zi, rows, julia};
            std::vector<double> values(rows);
            FinishEscapeValues(finish, column, values.data());
            for (int r = 0; r < rows; ++r) {
              EXPECT_TRUE(SameBits(values[r], want[r]))
                  << KernelName(finish) << " " << testing::ShowDouble(cr[c]) << " "
                  << testing::ShowDouble(ci[r]);
            }
          }
        }
        EXPECT_GT(escaping, columns * rows / 3);
        EXPECT_GT(inside, 0);
      }
    }
  }
}

}  // namespace
}  // namespace zelvar
