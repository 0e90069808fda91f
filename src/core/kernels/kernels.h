// Column kernels: escape counts for whole columns of pixels at once, with
// results bit-identical to EscapeCount for every point.
//
// A column shares its imaginary parts with every other column of the scan
// (the rows' ci values, formed by repeated addition), so a batch of columns
// is described by one ci sequence and one cr per column. The vector kernels
// iterate one row per lane, several vectors in flight, and hand a lane the
// next pixel of the batch as soon as its pixel is finished, so that no lane
// waits for the slowest pixel of a fixed group.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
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

/// The kernel with that name, if any.
std::optional<Kernel> KernelFromName(std::string_view name);

/// Whether this machine (and this build) can run the kernel. kBest, kPlain
/// and kScalar always can.
bool KernelRunnable(Kernel kernel);

/// Every kernel this machine can run, kBest excluded, slowest first.
std::vector<Kernel> RunnableKernels();

/// kBest resolved to the fastest runnable kernel; an unrunnable kernel also
/// resolves to that; any other kernel is returned unchanged.
Kernel ResolveKernel(Kernel kernel);

/// Escape count of a pixel as a kernel stores it: 0 to 32767, or kNoEscape
/// (-1). A count above 32767 (possible only with maxRepeat above it) is
/// stored as 32767, which lies beyond every colour table and so paints
/// nothing, exactly like the count itself.
using StoredCount = std::int16_t;
inline constexpr StoredCount kStoredCountMax = 32767;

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
};

/// Fills every count of the batch with the given kernel (resolved with
/// ResolveKernel). counts[k][row] equals EscapeCount(exponent, cr[k],
/// ci[row], maxRepeat), saturated as StoredCount says.
void CountColumns(Kernel kernel, const ColumnBatch& batch);

}  // namespace zelvar
