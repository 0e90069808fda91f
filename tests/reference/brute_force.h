// A brute-force escape-count reference in MPFR, for checking deep zooms.
//
// Every orbit is iterated in full at one working precision, with no
// perturbation, series or shortcut of any kind, so that its counts are an
// independent opinion on a renderer's. It shares no code with the program:
// it links MPFR and GMP alone.
//
// The count of a point: z_0 = 0 (Julia: the pixel's point), then
// z_{k+1} = z_k^n + C (Julia: the fixed K in C's place). After each
// evaluation, |z_{k+1}|^2 > 4 is tested; z_0 is never tested. The count is
// the number of evaluations completed before the one whose |z|^2 exceeded 4
// (0 when z_1 already escapes), so 0..limit; when limit + 1 evaluations pass
// without escape the count is kNoEscape.
//
// The pixel (x, y) of a width x height view stands for
//   C = (realStart + (x * (realEnd - realStart)) / width,
//        imagStart + (y * (imagEnd - imagStart)) / height),
// each operation rounded to nearest at the working precision, in that order
// (x is the column, y the row, row 0 at imagStart).
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace zelvar_reference {

/// The count of a point whose orbit passed limit + 1 evaluations.
inline constexpr int32_t kNoEscape = -1;

/// ResolvedCounts' mark for a pixel whose count differs between the two
/// precisions it is computed at.
inline constexpr int32_t kUnresolved = std::numeric_limits<int32_t>::min();

/// One picture: its edges as decimal texts of any length (read by
/// mpfr_set_str in base 10, rounded to nearest at the working precision),
/// its size in pixels, the exponent n of z <- z^n + C, and the largest count.
struct ReferenceView {
  std::string realStart;
  std::string realEnd;
  std::string imagStart;
  std::string imagEnd;
  int width = 0;
  int height = 0;
  int exponent = 2;  // n >= 2
  int limit = 0;     // >= 0
  bool julia = false;
  std::string juliaReal = "0";  // K, used when julia is true
  std::string juliaImag = "0";
};

/// The count of the orbit of the point (pointReal, pointImag) at `bits` of
/// precision: as C from z_0 = 0, or, when julia is true, as z_0 with
/// K = (juliaReal, juliaImag) in C's place. Throws std::invalid_argument on
/// a text that is not a number or on bits, exponent or limit out of range.
int32_t BruteForcePointCount(int exponent, int limit, const std::string& pointReal,
                             const std::string& pointImag, long bits, bool julia = false,
                             const std::string& juliaReal = "0",
                             const std::string& juliaImag = "0");

/// The count of pixel (x, y) of the view at `bits` of precision.
/// Throws std::invalid_argument as BruteForcePointCount, and on a pixel
/// outside the view.
int32_t BruteForcePixelCount(const ReferenceView& view, int x, int y, long bits);

/// Every pixel's count at `bits` of precision, row-major (index y * width
/// + x). Rows are shared out among `threads` threads (0: one per hardware
/// thread); each pixel is computed alone, so the result does not depend on
/// the number of threads.
std::vector<int32_t> BruteForceCounts(const ReferenceView& view, long bits, unsigned threads = 0);

/// The bits needed to tell the view's pixels apart:
/// ceil(log2(max |edge| / step)), step = min(|realEnd - realStart| / width,
/// |imagEnd - imagStart| / height), and at least 53. Throws
/// std::invalid_argument on an empty or degenerate view.
long DepthBits(const ReferenceView& view);

/// Every pixel's count computed at depthBits + 64 and at depthBits + 128
/// bits: the count where the two agree, kUnresolved where they differ.
std::vector<int32_t> ResolvedCounts(const ReferenceView& view, long depthBits,
                                    unsigned threads = 0);

}  // namespace zelvar_reference
