// Views derived from a picture at depth: the zoom box's edges are the deep
// points of its corner pixels and the wheel keeps the point under the
// pointer, both to far below a pixel; views that stay in doubles step as
// the scan does, bit for bit.
#include "core/deep_view_step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "core/deep/deep_frame.h"
#include "core/deep/mp_real.h"
#include "core/deep_view.h"
#include "core/view.h"

namespace zelvar {
namespace {

constexpr long kBits = 600;

RenderSettings DeepSettings() {
  View view;
  view.width = 160;
  view.height = 120;
  SetEdgeTexts(
      &view,
      {"-0.50629445819588922206047510099703515174", "-0.50629445819588922202047510099703515174",
       "0.68399196808937301923251210428608861018", "0.68399196808937301920251210428608861018"});
  return SettingsOf(view);
}

DeepFrame FrameOf(const RenderSettings& settings) {
  return DeepFrameOf(ViewOf(settings));
}

// |a - b| in units of `step` (a and b points of the plane as MPFR numbers).
double InSteps(const MpReal& a, const MpReal& b, const MpReal& step) {
  MpReal d(kBits);
  mpfr_sub(d.get(), a.get(), b.get(), MPFR_RNDN);
  mpfr_div(d.get(), d.get(), step.get(), MPFR_RNDN);
  return std::fabs(d.ToDouble());
}

MpReal StepOf(const std::string& start, const std::string& end, int pixels) {
  MpReal s(kBits), e(kBits);
  (void)SetDecimal(s, start);
  (void)SetDecimal(e, end);
  mpfr_sub(e.get(), e.get(), s.get(), MPFR_RNDN);
  mpfr_div_si(e.get(), e.get(), pixels, MPFR_RNDN);
  return e;
}

TEST(DeepViewStep, BoxEdgesAreTheCornerPixelsPointsToFarBelowTheNewPixel) {
  const RenderSettings settings = DeepSettings();
  const ViewEdges box = BoxEdges(settings, 37, 21, 8, 6);
  ASSERT_FALSE(box.precise.empty());
  ASSERT_TRUE(UsableEdges(box, settings.width, settings.height));
  const DeepFrame old = FrameOf(settings);
  MpReal r0(kBits), i0(kBits), r1(kBits), i1(kBits), edge(kBits);
  PointOf(old, 37, 21, kBits, r0, i0);
  PointOf(old, 45, 27, kBits, r1, i1);
  const MpReal stepX = StepOf(box.precise.realStart, box.precise.realEnd, settings.width);
  const MpReal stepY = StepOf(box.precise.imagStart, box.precise.imagEnd, settings.height);
  const std::pair<const std::string*, const MpReal*> edges[4] = {{&box.precise.realStart, &r0},
                                                                 {&box.precise.realEnd, &r1},
                                                                 {&box.precise.imagStart, &i0},
                                                                 {&box.precise.imagEnd, &i1}};
  for (int k = 0; k < 4; ++k) {
    (void)SetDecimal(edge, *edges[k].first);
    EXPECT_LT(InSteps(edge, *edges[k].second, k < 2 ? stepX : stepY), std::ldexp(1.0, -60)) << k;
  }
}

TEST(DeepViewStep, WheelKeepsThePointUnderThePointerAtItsPixel) {
  RenderSettings settings = DeepSettings();
  for (const double factor : {0.5, 2.0, 0.5, 0.5}) {
    const ViewEdges next = ScaledEdges(settings, 101, 17, factor);
    ASSERT_TRUE(UsableEdges(next, settings.width, settings.height));
    RenderSettings after = settings;
    SetEdges(after, next);
    MpReal r0(kBits), i0(kBits), r1(kBits), i1(kBits);
    PointOf(FrameOf(settings), 101, 17, kBits, r0, i0);
    PointOf(FrameOf(after), 101, 17, kBits, r1, i1);
    const MpReal step = StepOf(next.precise.realStart, next.precise.realEnd, settings.width);
    EXPECT_LT(InSteps(r0, r1, step), std::ldexp(1.0, -60));
    EXPECT_LT(InSteps(i0, i1, step), std::ldexp(1.0, -60));
    settings = after;
  }
}

// A shallow view steps exactly as the scan does; one whose box crosses the
// threshold takes the deep rule and keeps its texts.
TEST(DeepViewStep, DoubleViewsStepAsTheScan) {
  RenderSettings settings;
  SetDefaults(settings);
  const ViewEdges box = BoxEdges(settings, 100, 80, 40, 30);
  EXPECT_TRUE(box.precise.empty());
  EXPECT_TRUE(SameView(box.plane, BoxView(settings, 100, 80, 40, 30)));
  const ViewEdges wheel = ScaledEdges(settings, 100, 80, 0.5);
  EXPECT_TRUE(wheel.precise.empty());
  EXPECT_TRUE(SameView(wheel.plane, ScaledView(settings, 100, 80, 0.5)));

  settings.realStart = -0.7436438870371587;
  settings.realEnd = settings.realStart + 1e-9;
  settings.imagStart = 0.1318259042053120;
  settings.imagEnd = settings.imagStart + 0.75e-9;
  ASSERT_FALSE(UsesDeepArithmetic(ViewOf(settings)));
  const ViewEdges deeper = BoxEdges(settings, 500, 300, 8, 6);
  EXPECT_FALSE(deeper.precise.empty());
  RenderSettings after = settings;
  SetEdges(after, deeper);
  EXPECT_TRUE(UsesDeepArithmetic(ViewOf(after)));

  // Out again: back above the threshold, the view keeps its doubles only.
  for (int k = 0; k < 12 && !after.precise.empty(); ++k) {
    SetEdges(after, ScaledEdges(after, 512, 384, 2.0));
  }
  EXPECT_TRUE(after.precise.empty());
  EXPECT_FALSE(UsesDeepArithmetic(ViewOf(after)));
}

}  // namespace
}  // namespace zelvar
