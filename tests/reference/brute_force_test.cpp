// Checks the brute-force reference against facts that do not depend on it:
// orbits worked out by hand, a plain long double iteration where rounding
// cannot matter, the symmetries of the sets, and the bit counts of views
// whose spans are known.
#include "brute_force.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "deep_locations.h"

namespace zelvar_reference {
namespace {

struct PointCase {
  int exponent;
  const char* real;
  const char* imag;
  int limit;
  int32_t expected;
  const char* orbit;  // the orbit worked out by hand
};

// The count is the number of evaluations before the one whose |z|^2 > 4;
// |z|^2 = 4 itself does not escape.
const PointCase kPointCases[] = {
    {2, "-2", "0", 1000, kNoEscape, "-2 (|z|^2 = 4), 2, 2, ... never > 4"},
    {2, "0", "0", 1000, kNoEscape, "0, 0, ..."},
    {2, "-1", "0", 1000, kNoEscape, "-1, 0, -1, 0, ..."},
    {2, "0.25", "0", 1000, kNoEscape, "rises towards 1/2 from below"},
    {2, "0", "1", 1000, kNoEscape, "i, -1+i, -i, -1+i, -i, ..."},
    // z1 = 1 (1), z2 = 2 (4, not > 4), z3 = 5 (25 > 4): two evaluations
    // completed before the escaping third.
    {2, "1", "0", 10, 2, "1, 2, 5"},
    {2, "1", "0", 2, 2, "the third evaluation is the last one allowed"},
    {2, "1", "0", 1, kNoEscape, "only two evaluations allowed, neither escapes"},
    {2, "2.5", "0", 10, 0, "z1 = 2.5 (6.25)"},
    {2, "3", "0", 0, 0, "z1 = 3 (9) with limit 0"},
    {2, "-2", "0", 0, kNoEscape, "z1 = -2 (4) is the only evaluation allowed"},
    {2, "0", "2", 10, 1, "2i (4), -4+2i (20)"},
    {2, "-0.75", "0.5", 100, 5,
     "-0.75+0.5i (0.81), -0.4375-0.25i (0.25), -0.62+0.72i (0.90), -0.88-0.39i (0.93), "
     "-0.13+1.19i (1.44), -2.15+0.19i (4.68)"},
    {3, "0", "1", 1000, kNoEscape, "i, i^3 + i = 0, i, 0, ..."},
    {3, "1", "0", 10, 2, "1, 2 (4), 9"},
    {3, "-1", "0", 10, 2, "-1, -2 (4), -9"},
    {4, "0", "1", 10, 2, "i, 1+i (2), (2i)^2 + i = -4+i (17)"},
    {4, "-1", "0", 1000, kNoEscape, "-1, 0, -1, 0, ..."},
    {6, "0", "1", 10, 2, "i, -1+i (2), (-2i)^3 + i = 9i (81)"},
    {6, "-1", "0", 1000, kNoEscape, "-1, 0, -1, 0, ..."},
};

TEST(BruteForceReference, CountsOrbitsWorkedOutByHand) {
  for (const PointCase& point : kPointCases) {
    for (long bits : {53L, 300L}) {
      EXPECT_EQ(BruteForcePointCount(point.exponent, point.limit, point.real, point.imag, bits),
                point.expected)
          << "n=" << point.exponent << " C=" << point.real << "+" << point.imag << "i limit "
          << point.limit << " at " << bits << " bits: " << point.orbit;
    }
  }
}

TEST(BruteForceReference, CountsJuliaOrbitsWorkedOutByHand) {
  struct JuliaCase {
    int exponent;
    const char *real, *imag, *kReal, *kImag;
    int32_t expected;
  };
  const JuliaCase cases[] = {
      {2, "1.5", "0", "0", "0", 0},         // z1 = 2.25 (5.0625)
      {2, "1.25", "0", "0", "0", 1},        // z1 = 1.5625 (2.44...), z2 = 2.44... (5.96...)
      {2, "1", "0", "0", "0", kNoEscape},   // stays at 1
      {2, "0", "1", "0", "0", kNoEscape},   // -1, 1, 1, ...
      {2, "0", "2", "0", "0", 0},           // z1 = -4 (16)
      {2, "2", "0", "-2", "0", kNoEscape},  // 2 (4), 2, 2, ...
      {2, "0", "0", "0", "1", kNoEscape},   // the orbit of C = i
      {3, "1", "0", "1", "0", 1},           // z1 = 2 (4, not > 4), z2 = 9
      {6, "0", "1", "0", "1", 1},           // -1+i (2), 9i (81)
  };
  for (const JuliaCase& point : cases) {
    EXPECT_EQ(BruteForcePointCount(point.exponent, 100, point.real, point.imag, 128, true,
                                   point.kReal, point.kImag),
              point.expected)
        << "n=" << point.exponent << " z0=" << point.real << "+" << point.imag
        << "i K=" << point.kReal << "+" << point.kImag << "i";
  }
}

// A plain long double iteration of z <- z^n + C, with the smallest
// distance of |z|^2 from 4 along the orbit: where that stays large, the
// rounding of either iteration cannot change the count.
int32_t LongDoubleCount(int exponent, int limit, long double pointReal, long double pointImag,
                        bool julia, long double kReal, long double kImag,
                        long double* closestToRadius) {
  long double zr = julia ? pointReal : 0.0L;
  long double zi = julia ? pointImag : 0.0L;
  const long double cr = julia ? kReal : pointReal;
  const long double ci = julia ? kImag : pointImag;
  *closestToRadius = INFINITY;
  for (int done = 0; done <= limit; ++done) {
    long double pr = zr;
    long double pi = zi;
    for (int i = 1; i < exponent; ++i) {
      const long double nextReal = pr * zr - pi * zi;
      pi = pr * zi + pi * zr;
      pr = nextReal;
    }
    zr = pr + cr;
    zi = pi + ci;
    const long double magnitude = zr * zr + zi * zi;
    *closestToRadius = std::fmin(*closestToRadius, std::fabs(magnitude - 4.0L));
    if (magnitude > 4.0L) return done;
  }
  return kNoEscape;
}

// Views whose pixel points are exact in double: the steps are 1/16.
TEST(BruteForceReference, ShallowViewsMatchALongDoubleIteration) {
  struct ShallowCase {
    int exponent;
    bool julia;
    const char *kReal, *kImag;
    long double kRealValue, kImagValue;
  };
  const ShallowCase cases[] = {
      {2, false, "0", "0", 0, 0},
      {3, false, "0", "0", 0, 0},
      {4, false, "0", "0", 0, 0},
      {6, false, "0", "0", 0, 0},
      {2, true, "-0.75", "0.125", -0.75L, 0.125L},
      {3, true, "0.375", "0.25", 0.375L, 0.25L},
  };
  for (const ShallowCase& shallow : cases) {
    ReferenceView view;
    view.realStart = "-2";
    view.realEnd = "1";
    view.imagStart = "-1.125";
    view.imagEnd = "1.125";
    view.width = 48;
    view.height = 36;
    view.exponent = shallow.exponent;
    view.limit = 24;
    view.julia = shallow.julia;
    view.juliaReal = shallow.kReal;
    view.juliaImag = shallow.kImag;
    const std::vector<int32_t> counts = BruteForceCounts(view, 200, 2);
    int compared = 0;
    std::set<int32_t> seen;
    for (int y = 0; y < view.height; ++y) {
      for (int x = 0; x < view.width; ++x) {
        long double closest = 0;
        const int32_t plain =
            LongDoubleCount(view.exponent, view.limit, -2.0L + x / 16.0L, -1.125L + y / 16.0L,
                            view.julia, shallow.kRealValue, shallow.kImagValue, &closest);
        if (closest < 1e-6L) continue;
        ++compared;
        seen.insert(plain);
        ASSERT_EQ(counts[y * view.width + x], plain)
            << "n=" << view.exponent << (view.julia ? " Julia" : "") << " pixel " << x << "," << y;
      }
    }
    // Most pixels are compared, and they are not all alike.
    EXPECT_GT(compared, 9 * view.width * view.height / 10) << "n=" << view.exponent;
    EXPECT_GE(seen.size(), 8u) << "n=" << view.exponent;
  }
}

TEST(BruteForceReference, CountsDoNotDependOnTheNumberOfThreads) {
  DeepLocation location{"test",
                        3,
                        "0.66790702059897488439220887385046069736238954046325",
                        "0.46474607602547373577061062543976907336967823811244",
                        "1e-20",
                        200};
  const ReferenceView view = ViewAround(location, 20, 15);
  const long bits = DepthBits(view) + 64;
  const std::vector<int32_t> single = BruteForceCounts(view, bits, 1);
  EXPECT_EQ(BruteForceCounts(view, bits, 3), single);
  EXPECT_EQ(single[7 * view.width + 13], BruteForcePixelCount(view, 13, 7, bits));
  EXPECT_GE(std::set<int32_t>(single.begin(), single.end()).size(), 10u);
}

// The set of z^2 + C is symmetric under conjugation, and that of z^3 + C
// under C -> -C, since (-z)^3 - C = -(z^3 + C). Views centred on mirrored
// points therefore hold mirrored counts, at any depth.
TEST(BruteForceReference, DeepViewsKeepTheSetsSymmetries) {
  struct MirrorCase {
    int exponent;
    const char *real, *imag, *mirroredReal, *mirroredImag;
    bool flipColumns;
  };
  const MirrorCase cases[] = {
      {2, "-0.50629445819588922204047510099703515174147644279672614603099",
       "0.68399196808937301921751210428608861018491149122904107556499",
       "-0.50629445819588922204047510099703515174147644279672614603099",
       "-0.68399196808937301921751210428608861018491149122904107556499", false},
      {3, "0.66790702059897488439220887385046069736238954046325022850430",
       "0.46474607602547373577061062543976907336967823811244701532530",
       "-0.66790702059897488439220887385046069736238954046325022850430",
       "-0.46474607602547373577061062543976907336967823811244701532530", true},
  };
  for (const MirrorCase& mirror : cases) {
    DeepLocation location{"a", mirror.exponent, mirror.real, mirror.imag, "3e-40", 400};
    DeepLocation mirrored{"b", mirror.exponent, mirror.mirroredReal, mirror.mirroredImag, "3e-40",
                          400};
    const int width = 16;
    const int height = 12;
    const ReferenceView view = ViewAround(location, width, height);
    const long depth = DepthBits(view);
    const std::vector<int32_t> counts = ResolvedCounts(view, depth, 2);
    const std::vector<int32_t> mirroredCounts =
        ResolvedCounts(ViewAround(mirrored, width, height), depth, 2);
    int compared = 0;
    for (int y = 1; y < height; ++y) {
      for (int x = mirror.flipColumns ? 1 : 0; x < width; ++x) {
        const int32_t count = counts[y * width + x];
        const int mirroredX = mirror.flipColumns ? width - x : x;
        const int32_t image = mirroredCounts[(height - y) * width + mirroredX];
        if (count == kUnresolved || image == kUnresolved) continue;
        ++compared;
        EXPECT_EQ(count, image) << "n=" << mirror.exponent << " pixel " << x << "," << y;
      }
    }
    EXPECT_GT(compared, width * height * 3 / 4);
    EXPECT_GE(std::set<int32_t>(counts.begin(), counts.end()).size(), 8u);
  }
}

TEST(BruteForceReference, DepthBitsFollowThePixelStep) {
  ReferenceView shallow;
  shallow.realStart = "-2";
  shallow.realEnd = "1";
  shallow.imagStart = "-1.125";
  shallow.imagEnd = "1.125";
  shallow.width = 48;
  shallow.height = 36;
  EXPECT_EQ(DepthBits(shallow), 53);  // log2(2 / (1/16)) = 5, raised to 53

  // Edge 0.5, step 1e-31: log2(5e30) = 101.98...
  ReferenceView deep;
  deep.realStart = "0.5";
  deep.realEnd = "0.5000000000000000000000000000001";
  deep.imagStart = "0";
  deep.imagEnd = "1e-31";
  deep.width = 1;
  deep.height = 1;
  EXPECT_EQ(DepthBits(deep), 102);

  // The smaller of the two steps counts, 4e-400 / 3 across 3 rows, and the
  // largest edge, 0.6.
  deep.imagEnd = "4e-400";
  deep.height = 3;
  deep.realEnd = "0.6";
  // log2(0.6 / (4e-400 / 3)) = 1327.6...
  EXPECT_EQ(DepthBits(deep), 1328);
}

// A pixel on a Misiurewicz point follows a repelling cycle, which magnifies
// its rounding until it escapes: the count grows with the precision, and
// ResolvedCounts marks it.
TEST(BruteForceReference, MarksCountsThatDependOnThePrecision) {
  DeepLocation location{"m",
                        2,
                        "-0.50629445819588922204047510099703515174147644279672614603099",
                        "0.68399196808937301921751210428608861018491149122904107556499",
                        "1e-14",
                        1000};
  const ReferenceView view = ViewAround(location, 2, 2);  // pixel (1, 1) is the centre
  const long depth = DepthBits(view);
  const int32_t coarse = BruteForcePixelCount(view, 1, 1, depth + 64);
  const int32_t fine = BruteForcePixelCount(view, 1, 1, depth + 128);
  EXPECT_NE(coarse, kNoEscape);
  EXPECT_GT(fine, coarse);
  const std::vector<int32_t> resolved = ResolvedCounts(view, depth, 1);
  EXPECT_EQ(resolved[3], kUnresolved);
  EXPECT_EQ(resolved[0], BruteForcePixelCount(view, 0, 0, depth + 64));
}

TEST(BruteForceReference, RejectsWhatIsNotANumber) {
  EXPECT_THROW(BruteForcePointCount(2, 10, "1.5x", "0", 64), std::invalid_argument);
  EXPECT_THROW(BruteForcePointCount(2, 10, "nan", "0", 64), std::invalid_argument);
  EXPECT_THROW(BruteForcePointCount(2, 10, " 1", "0", 64), std::invalid_argument);
  EXPECT_THROW(BruteForcePointCount(1, 10, "1", "0", 64), std::invalid_argument);
  EXPECT_THROW(BruteForcePointCount(2, -1, "1", "0", 64), std::invalid_argument);
  ReferenceView view;
  view.realStart = "0";
  view.realEnd = "1";
  view.imagStart = "0";
  view.imagEnd = "";
  view.width = 2;
  view.height = 2;
  EXPECT_THROW(BruteForceCounts(view, 64), std::invalid_argument);
  view.imagEnd = "1";
  EXPECT_THROW(BruteForcePixelCount(view, 2, 0, 64), std::invalid_argument);
}

// The deep test locations: each exponent at each required height, with a
// centre written to 20 more decimal places than the height needs.
TEST(BruteForceReference, DeepLocationsFileIsComplete) {
  const std::vector<DeepLocation> locations =
      LoadDeepLocations(std::string(ZELVAR_SOURCE_DIR) + "/tests/reference/deep_locations.txt");
  for (int exponent : {2, 3, 4, 6}) {
    for (const char* height : {"1e-14", "1e-30", "1e-100", "1e-300", "1e-400"}) {
      bool found = false;
      for (const DeepLocation& location : locations) {
        found = found || (location.exponent == exponent && location.height == height);
      }
      EXPECT_TRUE(found) << "n=" << exponent << " height " << height;
    }
  }
  for (const DeepLocation& location : locations) {
    // long double, since 1e-400 is below the range of double.
    const long double decades = -std::log10(std::strtold(location.height.c_str(), nullptr));
    for (const std::string& text : {location.centreReal, location.centreImag}) {
      const auto point = text.find('.');
      ASSERT_NE(point, std::string::npos) << location.name;
      EXPECT_GE(static_cast<long double>(text.size() - point - 1), decades + 20) << location.name;
    }
  }
}

}  // namespace
}  // namespace zelvar_reference
