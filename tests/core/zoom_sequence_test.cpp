// Zoom sequence views and frame names.
#include "core/zoom_sequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/deep_view.h"
#include "core/view_step.h"

namespace zelvar {
namespace {

ZoomSequence Sequence(double factor) {
  ZoomSequence sequence;
  sequence.start.plane.realStart = -2;
  sequence.start.plane.realEnd = 2;
  sequence.start.plane.imagStart = 1.5;  // mirrored: row 0 at the top
  sequence.start.plane.imagEnd = -1.5;
  sequence.start.exponent = 3;
  sequence.start.maxRepeat = 1000;
  sequence.start.width = 320;
  sequence.start.height = 240;
  sequence.pointReal = 0.25;
  sequence.pointImag = -0.5;
  sequence.frames = 10;
  sequence.factor = factor;
  return sequence;
}

TEST(ZoomSequence, FrameZeroIsTheStartingView) {
  const ZoomSequence sequence = Sequence(0.8);
  EXPECT_EQ(FrameView(sequence, 0), sequence.start);
}

// With a factor of one half every value is exact: frame 3 is an eighth of
// the size, and the point lies at the same fraction of the width and height.
TEST(ZoomSequence, FramesShrinkAboutThePoint) {
  const ZoomSequence sequence = Sequence(0.5);
  View expected = sequence.start;
  expected.plane.realStart = 0.25 - 2.25 / 8;
  expected.plane.realEnd = 0.25 + 1.75 / 8;
  expected.plane.imagStart = -0.5 + 2.0 / 8;
  expected.plane.imagEnd = -0.5 - 1.0 / 8;
  EXPECT_EQ(FrameView(sequence, 3), expected);
  // A factor above one zooms out.
  EXPECT_EQ(FrameView(Sequence(2), 1).plane.realEnd, 0.25 + 1.75 * 2);
}

// The scale is a chain of rounded products, the same on every machine and
// for every frame whether or not the frames before it were computed.
TEST(ZoomSequence, ScaleIsRepeatedMultiplication) {
  double scale = 1;
  for (int k = 1; k <= 1000; ++k) {
    scale = scale * 0.99;
    if (k % 250 == 0) {
      EXPECT_EQ(FrameScale(0.99, k), scale) << k;
    }
  }
  const ZoomSequence sequence = Sequence(0.99);
  EXPECT_EQ(FrameView(sequence, 1000).plane.realEnd, 0.25 + 1.75 * scale);
  EXPECT_EQ(FrameView(sequence, 1000).plane.imagStart, -0.5 + 2.0 * scale);
}

// The first frame whose view a scan cannot use: an edge that overflows to
// infinity zooming out, a view whose edges round together zooming in. It
// is the first frame for which FrameView's view fails UsableView.
TEST(ZoomSequence, FirstUnusableFrameIsWhereTheArithmeticEnds) {
  const struct {
    double factor;
    int frames;
    int expected;  // -1: every frame usable; -2: at least 1, as FrameView says
  } cases[] = {
      {0.5, 10, -1},
      {2, 10, -1},
      {1e300, 3, 2},
      {1e300, 2, -1},
      {1e200, 3, 2},
      {2, 2000, -2},
      {1 + 1e-15, 100, -1},
      // Zooming in past double goes on in MPFR.
      {1e-300, 5, -1},
      {0.5, 200, -1},
      {0.9, 1000, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.factor << " x " << c.frames);
    ZoomSequence sequence = Sequence(c.factor);
    sequence.frames = c.frames;
    int brute = -1;
    for (int k = 0; k < c.frames && brute < 0; ++k) {
      const View v = FrameView(sequence, k);
      const bool usable = v.precise.empty()
                              ? UsableView(v.plane, v.width, v.height)
                              : std::isfinite(v.plane.realStart) &&
                                    std::isfinite(v.plane.realEnd) && DepthBits(DeepFrameOf(v)) > 0;
      if (!usable) brute = k;
    }
    const int found = FirstUnusableFrame(sequence);
    EXPECT_EQ(found, brute);
    if (c.expected == -2) {
      EXPECT_GE(found, 1);
    } else {
      EXPECT_EQ(found, c.expected);
    }
  }
}

TEST(FrameName, NumbersEachFrame) {
  struct Case {
    const char* text;
    int frame;
    const char* name;
  };
  const Case cases[] = {
      {"frame%05d.png", 42, "frame00042.png"},
      {"%d.png", 7, "7.png"},
      {"out/zoom-%i", 123456, "out/zoom-123456"},
      {"100%%/f%3d.png", 5, "100%/f  5.png"},
      {"%-4d|.png", 12, "12  |.png"},
  };
  for (const Case& c : cases) {
    FrameNamePattern pattern;
    ASSERT_TRUE(ParseFrameName(c.text, &pattern).ok()) << c.text;
    EXPECT_EQ(FrameName(pattern, c.frame), c.name) << c.text;
  }
}

TEST(FrameName, RefusesNamesWithoutExactlyOneFrameNumber) {
  struct Case {
    const char* text;
    const char* message;
  };
  const char* kNone = "needs exactly one frame number such as %05d";
  const char* kOther = "has a % that is not a frame number";
  const Case cases[] = {
      {"frame.png", kNone},  {"100%%.png", kNone},  {"%d-%05d.png", kNone}, {"%s.png", kOther},
      {"%5.2d.png", kOther}, {"%123d.png", kOther}, {"frame%", kOther},     {"%ld.png", kOther},
      {"%n.png", kOther},    {"%x.png", kOther},    {"%d%", kOther},
  };
  for (const Case& c : cases) {
    FrameNamePattern pattern;
    const Status s = ParseFrameName(c.text, &pattern);
    EXPECT_FALSE(s.ok()) << c.text;
    EXPECT_EQ(s.message(), c.message) << c.text;
  }
}

}  // namespace
}  // namespace zelvar
