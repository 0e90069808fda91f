// Column kernels: escape counts for whole columns of pixels at once, with
// results bit-identical to EscapeCount for every point.
//
// A column shares its imaginary parts with every other column of the scan
// (the rows' ci values, formed by repeated addition), so a batch of columns
// is described by one ci sequence and one cr per column. The vector kernels
// iterate one row per lane, several vectors in flight, and hand a lane the
// next pixel of the batch as soon as its pixel is finished, so that no lane
// waits for the slowest pixel of a fixed group.
//
// How to read a kernel. CountColumns (kernel_dispatch.cpp) picks the
// variant. kernel_plain.cpp calls EscapeCount (escape.cpp, the reference)
// pixel by pixel. Each fast variant (kernel_scalar, kernel_avx2,
// kernel_avx512) turns the exponent into a template argument with
// WithExponent and holds only its loop: step every lane, test, look for
// finished lanes, hand them new pixels. The arithmetic of a step is Step<N>
// in kernel_steps.h, written once for scalars and vectors: the one place
// whose operations must match EscapeCount's. Which pixel a lane works on,
// when it is finished and where its count goes is LaneScheduler's
// (lane_scheduler.h), shared by the fast variants.
#pragma once

#include <cstdint>
#include <vector>

namespace zelvar {

/// The kernel that computes the counts.
enum class Kernel {
  kPlain,   ///< EscapeCount pixel by pixel
  kScalar,  ///< portable code, several pixels interleaved
  kAvx2,    ///< x86-64 AVX2, 4 pixels a vector
  kAvx512,  ///< x86-64 AVX-512, 8 pixels a vector
  kBest,    ///< the fastest kernel this machine can run
};

/// "plain", "scalar", "avx2", "avx512" or "best".
const char* KernelName(Kernel kernel);

/// Whether this machine (and this build) can run the kernel. kBest, kPlain
/// and kScalar always can.
bool KernelRunnable(Kernel kernel);

/// Every kernel this machine can run, kBest excluded, slowest first.
std::vector<Kernel> RunnableKernels();

/// kBest resolved to the fastest runnable kernel; an unrunnable kernel also
/// resolves to that; any other kernel is returned unchanged.
Kernel ResolveKernel(Kernel kernel);

/// Escape count of a pixel as a kernel stores it: 0 to maxRepeat, or
/// kNoEscape (-1). Wide enough for every count of every limit an int holds.
using StoredCount = std::int32_t;

/// A batch of columns that share their rows.
struct ColumnBatch {
  int exponent = 2;            ///< 2, 3, 4 or 6; any other value stores kNoEscape
  int maxRepeat = 511;         ///< as EscapeCount; below 0 acts as 0
  const double* ci = nullptr;  ///< rows values: the imaginary part of each row
  int rows = 0;
  const double* cr = nullptr;  ///< columns values: the real part of each column
  int columns = 0;
  /// counts[k][row] receives the count of pixel (column k, row).
  StoredCount* const* counts = nullptr;
  /// The Julia set of K = (juliaReal, juliaImag): each pixel's orbit starts
  /// at its own point (cr[k], ci[row]) and K takes C's place
  /// (JuliaEscapeCount). false: the Mandelbrot set (EscapeCount).
  bool julia = false;
  double juliaReal = 0;
  double juliaImag = 0;
  /// When set, each pixel's z goes out with its count: escapeZ[k] holds
  /// 2 * rows doubles, the real parts of column k's rows, then their
  /// imaginary parts. An escaping pixel's entry is the z of its escaping
  /// evaluation, bit for bit the z that EscapeValue's repeated evaluations
  /// reach (PixelCountAndZ gives it too), so EscapeValueFromZ finishes its
  /// smooth value; every other pixel's entry is written with some value of
  /// no meaning. Null (the bands): nothing is written and the kernels run
  /// their loops without it.
  double* const* escapeZ = nullptr;
};

/// Fills every count of the batch with the given kernel (resolved with
/// ResolveKernel). counts[k][row] equals EscapeCount(exponent, cr[k],
/// ci[row], maxRepeat), or for a Julia batch JuliaEscapeCount(exponent,
/// cr[k], ci[row], juliaReal, juliaImag, maxRepeat); with escapeZ, each
/// pixel's z too.
void CountColumns(Kernel kernel, const ColumnBatch& batch);

}  // namespace zelvar
