// Views derived from a picture in the scan's own arithmetic: the zoom box
// gives exactly the positions the plain scan reaches, the wheel's scaling
// keeps the point under the pointer, and unusable views are refused.
#include "core/view_step.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "support/scan_positions.h"

namespace zelvar {
namespace {

// Compares doubles by their bit patterns, so 0 and -0 differ and no rounding is tolerated.
std::uint64_t Bits(double v) {
  return std::bit_cast<std::uint64_t>(v);
}

// The gap from magnitude to the next double up, used to scale tolerances to the size of the
// coordinates.
double Ulp(double magnitude) {
  return std::nextafter(magnitude, INFINITY) - magnitude;
}

RenderSettings Defaults() {
  RenderSettings s;
  SetDefaults(s);
  return s;
}

// A plane given by its start and end on each axis, and a pixel box inside it.
struct BoxCase {
  const char* name;
  double realStart, realEnd, imagStart, imagEnd;
  int left, top, width, height;
};

// Lets gtest print a case by its name alone.
void PrintTo(const BoxCase& c, std::ostream* out) {
  *out << c.name;
}

class BoxViewTest : public testing::TestWithParam<BoxCase> {};

// Each edge of the box view must match, bit for bit, the position the scan itself reaches at that
// column or row. The far edges are at left + width and top + height, one past the box's last
// pixel.
TEST_P(BoxViewTest, IsTheScansOwnColumnsAndRows) {
  const BoxCase& c = GetParam();
  RenderSettings s = Defaults();
  s.realStart = c.realStart;
  s.realEnd = c.realEnd;
  s.imagStart = c.imagStart;
  s.imagEnd = c.imagEnd;
  const PlaneView box = BoxView(s, c.left, c.top, c.width, c.height);
  const test::ScanPositions scan =
      test::ScanOwnPositions(s, {c.left, c.left + c.width}, {c.top, c.top + c.height});
  // The scan positions must hold exactly the two requested columns and rows, so that at() below
  // finds them.
  ASSERT_EQ(scan.columnReal.size(), 2u);
  ASSERT_EQ(scan.rowImag.size(), 2u);
  EXPECT_EQ(Bits(box.realStart), Bits(scan.columnReal.at(c.left))) << box.realStart;
  EXPECT_EQ(Bits(box.realEnd), Bits(scan.columnReal.at(c.left + c.width))) << box.realEnd;
  EXPECT_EQ(Bits(box.imagStart), Bits(scan.rowImag.at(c.top))) << box.imagStart;
  EXPECT_EQ(Bits(box.imagEnd), Bits(scan.rowImag.at(c.top + c.height))) << box.imagEnd;
}

// The mirrored cases have start greater than end, so the steps are negative. bottomRightCorner
// ends at column 1024 and row 768.
INSTANTIATE_TEST_SUITE_P(
    Boxes, BoxViewTest,
    testing::Values(BoxCase{"defaultView", -1.255, -1.253, 0.0237, 0.0257, 100, 100, 320, 240},
                    BoxCase{"mirroredBothWays", -1.253, -1.255, 0.0257, 0.0237, 100, 100, 320, 240},
                    BoxCase{"mirroredReal", 0.3, -0.7, -0.4, 0.35, 7, 500, 600, 450},
                    BoxCase{"wholePictureIsTheView", -2.5, 1.5, -1.5, 1.5, 0, 0, 1024, 768},
                    BoxCase{"topLeftCorner", -1.255, -1.253, 0.0237, 0.0257, 0, 0, 4, 3},
                    BoxCase{"bottomRightCorner", -1.255, -1.253, 0.0237, 0.0257, 1020, 765, 4, 3}),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

// The box ends at column 1100 and row 800, past the picture. The expected ends come from adding
// the step 1100 and 800 times. BoxView must therefore repeat the scan's additions exactly, since
// start + k * step can round differently.
TEST(BoxViewTest, BeyondThePictureTheAdditionsGoOn) {
  const RenderSettings s = Defaults();
  const double dx = ColumnStep(s);
  const double dy = RowStep(s);
  double real = s.realStart;
  for (int k = 0; k < 1100; ++k) real = real + dx;
  double imag = s.imagStart;
  for (int k = 0; k < 800; ++k) imag = imag + dy;
  const PlaneView box = BoxView(s, 900, 600, 200, 200);
  EXPECT_EQ(Bits(box.realEnd), Bits(real));
  EXPECT_EQ(Bits(box.imagEnd), Bits(imag));
}

// A negative index takes the step away: 1.0 with step 0.25 at index -3 gives 0.25, and with step
// -0.25 at index -2 gives 1.5.
TEST(PositionAtTest, NegativeIndexSubtractsTheStep) {
  EXPECT_EQ(PositionAt(1.0, 0.25, -3), 0.25);
  EXPECT_EQ(PositionAt(1.0, -0.25, -2), 1.5);
  EXPECT_EQ(PositionAt(1.0, 0.25, 0), 1.0);
}

struct ScaleCase {
  const char* name;
  double realStart, realEnd, imagStart, imagEnd;
  int x, y;
};

void PrintTo(const ScaleCase& c, std::ostream* out) {
  *out << c.name;
}

class ScaledViewTest : public testing::TestWithParam<ScaleCase> {};

// Zooming in keeps the point under the pointer within a pixel of the
// pointer, and zooming out again at the same pixel comes back to the first
// view to within a pixel on every edge.
TEST_P(ScaledViewTest, KeepsThePointUnderThePointer) {
  const ScaleCase& c = GetParam();
  RenderSettings s = Defaults();
  s.realStart = c.realStart;
  s.realEnd = c.realEnd;
  s.imagStart = c.imagStart;
  s.imagEnd = c.imagEnd;
  const double dx = ColumnStep(s);
  const double dy = RowStep(s);
  // The point under the pointer is found with the same PositionAt arithmetic that the checks below
  // use.
  const double pointReal = PositionAt(s.realStart, dx, c.x);
  const double pointImag = PositionAt(s.imagStart, dy, c.y);

  RenderSettings in = s;
  SetPlane(in, ScaledView(s, c.x, c.y, 0.5));
  // Half the span, to within the rounding of the coordinates themselves.
  EXPECT_NEAR(in.realEnd - in.realStart, (s.realEnd - s.realStart) / 2,
              4 * Ulp(std::fmax(std::fabs(s.realStart), std::fabs(s.realEnd))));
  EXPECT_NEAR(in.imagEnd - in.imagStart, (s.imagEnd - s.imagStart) / 2,
              4 * Ulp(std::fmax(std::fabs(s.imagStart), std::fabs(s.imagEnd))));
  // After halving, the pointer's pixel must still lie within one new step of the old point.
  EXPECT_LE(std::fabs(PositionAt(in.realStart, ColumnStep(in), c.x) - pointReal),
            std::fabs(ColumnStep(in)));
  EXPECT_LE(std::fabs(PositionAt(in.imagStart, RowStep(in), c.y) - pointImag),
            std::fabs(RowStep(in)));

  RenderSettings back = in;
  // Zooming out by 2.0 at the same pixel must restore each edge to within one old step.
  SetPlane(back, ScaledView(in, c.x, c.y, 2.0));
  EXPECT_LE(std::fabs(back.realStart - s.realStart), std::fabs(dx));
  EXPECT_LE(std::fabs(back.realEnd - s.realEnd), std::fabs(dx));
  EXPECT_LE(std::fabs(back.imagStart - s.imagStart), std::fabs(dy));
  EXPECT_LE(std::fabs(back.imagEnd - s.imagEnd), std::fabs(dy));
}

// "tiny" has spans of 1e-12 and 7.5e-13, where rounding of the coordinates is a large share of the
// span. That is why the span checks use ulp tolerances.
INSTANTIATE_TEST_SUITE_P(
    Points, ScaledViewTest,
    testing::Values(ScaleCase{"centre", -1.255, -1.253, 0.0237, 0.0257, 512, 384},
                    ScaleCase{"corner", -1.255, -1.253, 0.0237, 0.0257, 0, 0},
                    ScaleCase{"lastPixel", -1.255, -1.253, 0.0237, 0.0257, 1023, 767},
                    ScaleCase{"mirrored", 1.5, -2.5, 1.5, -1.5, 300, 700},
                    ScaleCase{"tiny", 0.25, 0.25 + 1e-12, -1e-3, -1e-3 + 7.5e-13, 17, 400}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

TEST(UsableViewTest, RefusesViewsTheScanCannotStep) {
  EXPECT_TRUE(UsableView({-1.255, -1.253, 0.0237, 0.0257}, 1024, 768));
  EXPECT_TRUE(UsableView({1, -1, 1, -1}, 1024, 768));
  EXPECT_FALSE(UsableView({1, 1, 0, 1}, 1024, 768)) << "no width";
  EXPECT_FALSE(UsableView({0, 1, 0, 0}, 1024, 768)) << "no height";
  // A span of 1e-321 spread over 1024 columns gives a step that rounds to zero.
  EXPECT_FALSE(UsableView({0, 1e-321, 0, 1e-321}, 1024, 768)) << "steps round to zero";
  // The span is 3.4e308, above the largest double, so it overflows.
  EXPECT_FALSE(UsableView({-1.7e308, 1.7e308, 0, 1}, 1024, 768)) << "span overflows";
  EXPECT_FALSE(UsableView({0, INFINITY, 0, 1}, 1024, 768));
  EXPECT_FALSE(UsableView({0, 1, NAN, 1}, 1024, 768));
}

}  // namespace
}  // namespace zelvar
