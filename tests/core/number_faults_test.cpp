// Numbers at and beyond the edges of the double range.
//
// What the program does with them:
// - Text beyond the double range reads as the largest double of its sign
//   ("1e400" is DBL_MAX, "-1e400" is -DBL_MAX); text too small for even a
//   subnormal reads as a zero of its sign. Nothing reads as infinity or NaN.
// - "nan", "inf", "infinity" in any case hold no number and read as 0, like
//   any other text without digits.
// - NumberText writes an infinity as the text of DBL_MAX, which reads back as
//   DBL_MAX; NaN (which ParseNumber never produces) is written " NaN" and
//   reads back as 0.
// - Coordinates whose squares overflow: the escape test's sum is then
//   infinite, or not a number once infinities meet; a sum that is not a
//   finite number counts as escaped, so such a point escapes at its first
//   evaluation (count 0). The first evaluation gives z = C exactly, so this
//   holds for every exponent.
// - A range so wide that its step overflows (from -DBL_MAX to DBL_MAX) makes
//   the later columns or rows infinite; those points escape at once too.
// Every kernel and both scans give the same counts and the same pixels for
// all of these, and no operation is undefined (the sanitizer build checks).
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "core/color_table.h"
#include "core/kernels/escape.h"
#include "core/fast_scan.h"
#include "core/kernels/kernels.h"
#include "core/number_text.h"
#include "core/scan.h"
#include "core/settings.h"

namespace zelvar {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = DBL_MAX;

std::string Show(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// ---------------------------------------------------------------------------
// Reading text

TEST(NumberFaults, TextBeyondTheDoubleRange) {
  struct Case {
    const char* text;
    double expected;
  };
  const Case cases[] = {
      {"1e400", kMax},
      {"-1e400", -kMax},
      {"+1e400", kMax},
      {"1E+400", kMax},
      {"1d400", kMax},
      {"-1D400", -kMax},
      {"  - 1 e 400", -kMax},  // blanks removed first
      {"1e999999999999999999999", kMax},
      {"123456789e303", kMax},
      {"1.8e308", kMax},
      {"-1.8e308", -kMax},
      {"179769313486232e294", kMax},  // NumberText's DBL_MAX, rounded up past it
      {"1.79769313486232E+308", kMax},
      {"1.7976931348623157e308", kMax},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"1e-999999999999999999999", 0.0},
      {"0.000001e-320", 0.0},
      {"4.9406564584124654e-324", 4.9406564584124654e-324},  // smallest subnormal
      {"2.2250738585072014e-308", DBL_MIN},
      {"0e400", 0.0},  // zero stays zero, however large its exponent
      {"-0e999", -0.0},
      {"1e308", 1e308},
  };
  for (const Case& c : cases) {
    const double v = ParseNumber(c.text);
    EXPECT_TRUE(std::isfinite(v)) << c.text;
    EXPECT_EQ(v, c.expected) << c.text << " gave " << Show(v);
    EXPECT_EQ(std::signbit(v), std::signbit(c.expected)) << c.text << " gave " << Show(v);
  }
}

TEST(NumberFaults, NanAndInfinityTypedAsTextReadAsZero) {
  const char* const texts[] = {
      "nan",  "NaN",       "NAN",  "-nan", "+nan",     "nan(123)", "inf", "INF",
      "-inf", "+inf",      "Inf",  "infinity", "-Infinity", "1.#INF", "0x1p3",
  };
  for (const char* text : texts) {
    const double v = ParseNumber(text);
    if (std::string(text) == "1.#INF") {
      EXPECT_EQ(v, 1.0) << text;  // reading stops at "#"
    } else {
      EXPECT_EQ(v, 0.0) << text << " gave " << Show(v);
    }
    EXPECT_TRUE(std::isfinite(v)) << text;
  }
}

TEST(NumberFaults, WritingTheEdgesOfTheRange) {
  struct Case {
    double value;
    const char* text;
    double readBack;
  };
  const Case cases[] = {
      {kMax, " 1.79769313486232E+308", kMax},
      {-kMax, "-1.79769313486232E+308", -kMax},
      {kInf, " 1.79769313486232E+308", kMax},
      {-kInf, "-1.79769313486232E+308", -kMax},
      {kNaN, " NaN", 0.0},
      {1e308, " 1E+308", 1e308},
      {DBL_MIN, " 2.2250738585072E-308", 2.2250738585072e-308},
      {4.9406564584124654e-324, " 4.94065645841247E-324", 4.9406564584124654e-324},
      {-0.0, " 0", 0.0},
      {1e154, " 1E+154", 1e154},
  };
  for (const Case& c : cases) {
    const std::string text = NumberText(c.value);
    EXPECT_EQ(text, c.text) << Show(c.value);
    EXPECT_EQ(ParseNumber(text), c.readBack) << text;
  }
}

// ---------------------------------------------------------------------------
// Escape counts

struct Point {
  double cr, ci;
};

// Points whose squares or sum overflow, and points with infinite or NaN
// parts (reachable through a step that overflowed, or by a caller that hands
// them in). Each escapes at its first evaluation.
std::vector<Point> OverflowingPoints() {
  return {
      {1e154, 0},           {0, 1e154},         {1e154, 1e154},    {-1e154, -1e154},
      {1.5e154, 0},         {0, -1.5e154},      {-1e155, 0},       {1e200, -1e200},
      {1e300, 3},           {kMax, 0},          {0, kMax},         {-kMax, -kMax},
      {kMax, -kMax},        {kInf, 0},          {0, -kInf},        {-kInf, kInf},
      {kNaN, 0},            {0, kNaN},          {kNaN, kNaN},      {kInf, kNaN},
      {1e-300, 1e154},      {-2.5, 1e160},      {1e154, -0.5},     {-kMax, 1},
  };
}

TEST(NumberFaults, OverflowingPointsEscapeAtOnceForEveryExponent) {
  for (int n : {2, 3, 4, 6}) {
    for (int maxRepeat : {511, 255, 0}) {
      for (const Point& p : OverflowingPoints()) {
        EXPECT_EQ(EscapeCount(n, p.cr, p.ci, maxRepeat), 0)
            << "n=" << n << " C=" << Show(p.cr) << "," << Show(p.ci);
      }
    }
  }
}

// Rows and columns that mix overflowing values with ordinary points near the
// set, so that vector lanes holding both run side by side.
std::vector<double> MixedRealParts() {
  return {-1.255, 1e154, -0.75,  kMax,   0.25,  -kInf, -2.0, 1e155, 0.0,  kNaN,
          -1.0,   -kMax, 0.3,    1e-300, kInf,  -1.5,  2.0,  -1e160, 0.26, 1.4e154};
}
std::vector<double> MixedImaginaryParts() {
  return {0.0237, 0.0,  1e154, -0.1, kMax,  0.65, -kInf, 0.1,  -1e200, 1.0,  kNaN, 0.5,
          -kMax,  0.02, 2.0,   kInf, -0.6,  1e-320, -1.5e154, 0.0257, 0.3, -0.3, 1e300};
}

TEST(NumberFaults, EveryKernelCountsOverflowingPointsLikeEscapeCount) {
  const std::vector<double> cr = MixedRealParts();
  const std::vector<double> ci = MixedImaginaryParts();
  const int rows = static_cast<int>(ci.size());
  const int columns = static_cast<int>(cr.size());
  for (Kernel kernel : RunnableKernels()) {
    for (int n : {2, 3, 4, 6}) {
      for (int maxRepeat : {511, 255}) {
        std::vector<std::vector<StoredCount>> counts(columns, std::vector<StoredCount>(rows, -2));
        std::vector<StoredCount*> heads;
        for (auto& column : counts) heads.push_back(column.data());
        ColumnBatch batch;
        batch.exponent = n;
        batch.maxRepeat = maxRepeat;
        batch.ci = ci.data();
        batch.rows = rows;
        batch.cr = cr.data();
        batch.columns = columns;
        batch.counts = heads.data();
        CountColumns(kernel, batch);
        for (int k = 0; k < columns; ++k) {
          for (int row = 0; row < rows; ++row) {
            EXPECT_EQ(counts[k][row], EscapeCount(n, cr[k], ci[row], maxRepeat))
                << KernelName(kernel) << " n=" << n << " max=" << maxRepeat
                << " C=" << Show(cr[k]) << "," << Show(ci[row]);
          }
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Whole scans

ColorTable GreyTable(const RenderSettings& s) {
  RenderSettings grey = s;
  grey.mono = true;
  ColorTable table{};
  EXPECT_TRUE(BuildColorTable(grey, table).ok());
  return table;
}

Canvas Scan(const RenderSettings& s, const ColorTable& table, bool fast, int* columnsDone) {
  Canvas canvas;
  EXPECT_TRUE(canvas.Resize(s.width, s.height).ok());
  canvas.FillBox(0, 0, s.width, s.height, PackColor(1, 2, 3));
  ScanState state;
  *columnsDone = 0;
  const ColumnDoneFn done = [columnsDone](int) {
    ++*columnsDone;
    return true;
  };
  if (fast) {
    ScanPlaneFast(s, table, canvas, state, done, 2);
  } else {
    ScanPlane(s, table, canvas, state, done);
  }
  return canvas;
}

// The number of pixels that differ, and the first of them.
int Differences(const Canvas& a, const Canvas& b, std::string* first) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.Pixel(x, y) != b.Pixel(x, y)) {
        if (count++ == 0) *first = "(" + std::to_string(x) + "," + std::to_string(y) + ")";
      }
    }
  }
  return count;
}

TEST(NumberFaults, HugeViewsGiveTheSamePictureInBothScans) {
  struct View {
    const char* name;
    double res, ree, ims, ime;
  };
  // Each range as the dialog would store it from the typed text.
  const View views[] = {
      {"1e154 square", -1e154, 1e154, -1e154, 1e154},
      {"1e300 square", ParseNumber("-1e300"), ParseNumber("1e300"), -1e300, 1e300},
      {"typed 1e400 both ways", ParseNumber("-1e400"), ParseNumber("1e400"),
       ParseNumber("-1e400"), ParseNumber("1e400")},
      {"mirrored full range", kMax, -kMax, kMax, -kMax},
      {"set with huge rows", -2.0, 1.0, -1e308, 1e308},
      {"huge columns over the set", -1e308, 1e308, -1.5, 1.5},
      {"edge of overflow", 1e154, 1.0000001e154, -1, 1},
      {"DBL_MAX point", kMax, kMax, kMax, kMax},
  };
  for (const View& v : views) {
    for (int n : {2, 3, 4, 6}) {
      RenderSettings s;
      s.realStart = v.res;
      s.realEnd = v.ree;
      s.imagStart = v.ims;
      s.imagEnd = v.ime;
      s.exponent = n;
      s.width = 64;
      s.height = 48;
      const ColorTable table = GreyTable(s);
      int plainColumns = 0;
      int fastColumns = 0;
      const Canvas plain = Scan(s, table, false, &plainColumns);
      const Canvas fast = Scan(s, table, true, &fastColumns);
      EXPECT_EQ(plainColumns, 64) << v.name;
      EXPECT_EQ(fastColumns, 64) << v.name;
      std::string first;
      EXPECT_EQ(Differences(plain, fast, &first), 0)
          << v.name << " n=" << n << ", first difference at " << first;
    }
  }
}

// With the typed range -1e400..1e400 the step is infinite: column 0 is
// -DBL_MAX and every later column is +infinity; all of them escape at count
// 0 and take slot 0's colour. Nothing is left in the background.
TEST(NumberFaults, InfiniteStepPaintsEveryPixelWithSlotZero) {
  RenderSettings s;
  s.realStart = ParseNumber("-1e400");
  s.realEnd = ParseNumber("1e400");
  s.imagStart = ParseNumber("-1e400");
  s.imagEnd = ParseNumber("1e400");
  s.width = 64;
  s.height = 48;
  ColorTable table = GreyTable(s);
  table[0] = PackColor(200, 100, 50);
  int columns = 0;
  const Canvas canvas = Scan(s, table, false, &columns);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      ASSERT_EQ(canvas.Pixel(x, y), PackColor(200, 100, 50)) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace zelvar
