// Escape counts of a few small views, computed the plainest way there is, as
// a second opinion on the program's scan. Nothing here is shared with the
// program's sources: the loop below is written from the escape-time formulas
// alone, one rounded double operation at a time in their bracketing, and the
// points of the view are formed by repeated addition of the steps.
//
// It prints one line per view (the format is described in the header it
// prints); the tests read the checked-in copy, digests.txt, and check that
// the program's plain scan and every kernel give the same counts. Regenerate
// that file with tests/reference/regenerate.sh.
//
// Build with -ffp-contract=off (regenerate.sh does): a fused multiply-add
// would round differently from the documented operations.
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace {

// One evaluation of z <- z^n + C. Every product is built from the left, the
// constant or first factor first; the first product of the imaginary part
// of n = 3, 4 and 6 starts with the constant times zi.
void NextZ(int n, double zr, double zi, double cr, double ci, double* nr, double* ni) {
  if (n == 2) {
    double p1 = zr * zr;
    double p2 = zi * zi;
    double q1 = 2 * zr;
    q1 = q1 * zi;
    *nr = (p1 - p2) + cr;
    *ni = q1 + ci;
  } else if (n == 3) {
    double p1 = zr * zr;
    p1 = p1 * zr;
    double p2 = 3 * zr;
    p2 = p2 * zi;
    p2 = p2 * zi;
    double q1 = 3 * zi;
    q1 = q1 * zr;
    q1 = q1 * zr;
    double q2 = zi * zi;
    q2 = q2 * zi;
    *nr = (p1 - p2) + cr;
    *ni = (q1 - q2) + ci;
  } else if (n == 4) {
    double p1 = zr * zr;
    p1 = p1 * zr;
    p1 = p1 * zr;
    double p2 = 6 * zr;
    p2 = p2 * zr;
    p2 = p2 * zi;
    p2 = p2 * zi;
    double p3 = zi * zi;
    p3 = p3 * zi;
    p3 = p3 * zi;
    double q1 = 4 * zi;
    q1 = q1 * zr;
    q1 = q1 * zr;
    q1 = q1 * zr;
    double q2 = 4 * zr;
    q2 = q2 * zi;
    q2 = q2 * zi;
    q2 = q2 * zi;
    double sum = p1 - p2;
    sum = sum + p3;
    *nr = sum + cr;
    *ni = (q1 - q2) + ci;
  } else {  // n == 6
    double p1 = zr * zr;
    for (int k = 0; k < 4; ++k) p1 = p1 * zr;
    double p2 = 15 * zr;
    p2 = p2 * zr;
    p2 = p2 * zr;
    p2 = p2 * zr;
    p2 = p2 * zi;
    p2 = p2 * zi;
    double p3 = 15 * zr;
    p3 = p3 * zr;
    p3 = p3 * zi;
    p3 = p3 * zi;
    p3 = p3 * zi;
    p3 = p3 * zi;
    double p4 = zi * zi;
    for (int k = 0; k < 4; ++k) p4 = p4 * zi;
    double q1 = 6 * zi;
    for (int k = 0; k < 5; ++k) q1 = q1 * zr;
    double q2 = 20 * zr;
    q2 = q2 * zr;
    q2 = q2 * zr;
    q2 = q2 * zi;
    q2 = q2 * zi;
    q2 = q2 * zi;
    double q3 = 6 * zr;
    for (int k = 0; k < 5; ++k) q3 = q3 * zi;
    double real = p1 - p2;
    real = real + p3;
    real = real - p4;
    *nr = real + cr;
    double imag = q1 - q2;
    imag = imag + q3;
    *ni = imag + ci;
  }
}

// The number of evaluations before the one whose |z|^2 exceeds 4, or -1
// when maxRepeat + 1 evaluations leave it at or below 4. The views below
// keep every value far from the double range, so the sum is never infinite
// or not a number.
int Count(int n, double cr, double ci, int maxRepeat) {
  double zr = 0;
  double zi = 0;
  int count = 0;
  for (;;) {
    double nr;
    double ni;
    NextZ(n, zr, zi, cr, ci, &nr, &ni);
    double sum = nr * nr;
    sum = sum + ni * ni;
    if (sum > 4) return count;
    zr = nr;
    zi = ni;
    count = count + 1;
    if (count > maxRepeat) return -1;
  }
}

struct View {
  const char* name;
  int exponent;
  int width, height;
  double realStart, realEnd, imagStart, imagEnd;
};

// Per exponent: both axes through the picture (a column and a row at
// exactly 0, the steps being exact), the same mirrored, a window full of
// long chaotic orbits near the boundary, and a deep window at the cusp of
// the set on the positive real axis, whose middle row lies on the axis.
// For n = 3 the imaginary axis maps to itself, so a window across it near
// the boundary has a column whose real part stays exactly 0 while the
// imaginary part moves. For n = 2 also the default view.
const View kViews[] = {
    {"default", 2, 40, 30, -1.255, -1.253, 0.0237, 0.0257},
    {"axes", 2, 32, 32, -1.5, 1.5, -1.5, 1.5},
    {"axes-mirrored", 2, 24, 40, 1.5, -1.5, 1.25, -1.25},
    {"edge", 2, 40, 30, -0.7436, -0.7434, 0.1313, 0.1315},
    {"cusp", 2, 24, 17, 0.25000002, 0.25024002, -0x1p-19, 0x1.2p-19},
    {"axes", 3, 32, 32, -1.5, 1.5, -1.5, 1.5},
    {"axes-mirrored", 3, 24, 40, 1.5, -1.5, 1.25, -1.25},
    {"edge", 3, 40, 30, -0.42, -0.40, 0.61, 0.63},
    {"cusp", 3, 24, 17, 0.3849002, 0.3851402, -0x1p-19, 0x1.2p-19},
    {"imaginary-cusp", 3, 17, 24, -0x1p-19, 0x1.2p-19, 1.08866214, 1.08890214},
    {"axes", 4, 32, 32, -1.5, 1.5, -1.5, 1.5},
    {"axes-mirrored", 4, 24, 40, 1.5, -1.5, 1.25, -1.25},
    {"edge", 4, 40, 30, -0.13, -0.11, 0.66, 0.68},
    {"cusp", 4, 24, 17, 0.47247042, 0.47271042, -0x1p-19, 0x1.2p-19},
    {"axes", 6, 32, 32, -1.5, 1.5, -1.5, 1.5},
    {"axes-mirrored", 6, 24, 40, 1.5, -1.5, 1.25, -1.25},
    {"edge", 6, 40, 30, 0.06, 0.08, 0.73, 0.75},
    {"cusp", 6, 24, 17, 0.58235596, 0.58259596, -0x1p-19, 0x1.2p-19},
};

// The documented limits for every view, and a high one (with counts beyond
// 16 bits) for the windows at the cusps, whose points mostly escape: inside
// the set every point takes the whole limit, which would make the tests slow.
const int kLimits[] = {255, 511};
constexpr int kHighLimit = 100000;

// FNV-1a over the counts as 32-bit little-endian integers.
struct Digest {
  std::uint64_t hash = 14695981039346656037ull;
  void Add(int count) {
    std::uint32_t bits = static_cast<std::uint32_t>(count);
    for (int k = 0; k < 4; ++k) {
      hash = hash ^ (bits & 0xFF);
      hash = hash * 1099511628211ull;
      bits = bits >> 8;
    }
  }
};

}  // namespace

int main() {
  std::printf(
      "# Escape counts of small views from tests/reference/reference_counts.cpp, a plain\n"
      "# loop written from the formulas alone. Regenerate: bash tests/reference/regenerate.sh\n"
      "#\n"
      "# One view a line: name exponent maxRepeat width height realStart realEnd imagStart\n"
      "# imagEnd (hexadecimal floating point, exact), then what the counts give: escaped\n"
      "# (pixels that escape), countSum (the sum of their counts), countMax (the\n"
      "# highest) and digest (FNV-1a 64 over every pixel's count as a 32-bit\n"
      "# little-endian integer, -1 for a pixel that does not escape, column after\n"
      "# column from the left, each column from the top row down).\n");
  for (const View& v : kViews) {
    std::vector<int> limits(std::begin(kLimits), std::end(kLimits));
    if (std::string(v.name).find("cusp") != std::string::npos) limits.push_back(kHighLimit);
    for (int maxRepeat : limits) {
      const double dx = (v.realEnd - v.realStart) / v.width;
      const double dy = (v.imagEnd - v.imagStart) / v.height;
      Digest digest;
      long long escaped = 0;
      long long countSum = 0;
      int countMax = -1;
      double cr = v.realStart;
      for (int x = 0; x < v.width; ++x) {
        double ci = v.imagStart;
        for (int y = 0; y < v.height; ++y) {
          const int count = Count(v.exponent, cr, ci, maxRepeat);
          digest.Add(count);
          if (count >= 0) {
            escaped = escaped + 1;
            countSum = countSum + count;
            if (count > countMax) countMax = count;
          }
          ci = ci + dy;
        }
        cr = cr + dx;
      }
      std::printf("%s %d %d %d %d %a %a %a %a %lld %lld %d %016llx\n", v.name, v.exponent,
                  maxRepeat, v.width, v.height, v.realStart, v.realEnd, v.imagStart, v.imagEnd,
                  escaped, countSum, countMax, static_cast<unsigned long long>(digest.hash));
    }
  }
  return 0;
}
