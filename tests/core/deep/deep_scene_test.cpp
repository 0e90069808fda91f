// The deep arithmetic's own checks: doubling the reference precision
// changes no pixel, the skips of the BLA table change no count against
// perturbation step by step, and every pixel is the same whichever thread
// or order counts it.
#include "core/deep/deep_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/deep/brute_force.h"
#include "core/kernels/escape.h"
#include "support/deep_frames.h"

namespace zelvar {
namespace {

struct Location {
  const char* name;
  const char* real;
  const char* imag;
  const char* height;
  int exponent;
  int limit;
};

// KF2+'s first benchmark location, and points near the boundary for the
// other exponents at depths past double.
const Location kLocations[] = {
    {"kf-1e14", "-1.759817130804847813610825010561798238244",
     "-0.01259331079974986538374663184326485845034", "4e-14", 2, 4036},
    {"n2-1e-30 near the tip", "-1.9999999999999999999999999999999999999", "1e-31", "1e-30", 2,
     2000},
};

DeepFrame FrameOf(const Location& l, int width, int height) {
  const auto edges = testing::EdgesAround(l.real, l.imag, l.height, width, height);
  DeepFrame frame;
  frame.realStart = edges[0];
  frame.realEnd = edges[1];
  frame.imagStart = edges[2];
  frame.imagEnd = edges[3];
  frame.width = width;
  frame.height = height;
  frame.exponent = l.exponent;
  frame.maxRepeat = l.limit;
  return frame;
}

std::vector<int> Counts(const DeepScene& scene) {
  std::vector<int> counts;
  for (int y = 0; y < scene.frame().height; ++y) {
    for (int x = 0; x < scene.frame().width; ++x) counts.push_back(scene.Count(x, y));
  }
  return counts;
}

TEST(DeepScene, DoublingTheReferencePrecisionChangesNoPixel) {
  for (const Location& l : kLocations) {
    const DeepFrame frame = FrameOf(l, 24, 18);
    DeepOptions twice;
    twice.referenceBits = 2 * ReferenceBits(frame);
    EXPECT_EQ(Counts(DeepScene(frame, DeepOptions{})), Counts(DeepScene(frame, twice))) << l.name;
  }
}

TEST(DeepScene, SkipsAgreeWithStepByStepPerturbation) {
  for (const Location& l : kLocations) {
    const DeepFrame frame = FrameOf(l, 24, 18);
    DeepOptions stepByStep;
    stepByStep.blaEpsilon = 0;
    EXPECT_EQ(Counts(DeepScene(frame, DeepOptions{})), Counts(DeepScene(frame, stepByStep)))
        << l.name;
  }
}

TEST(DeepScene, APixelIsTheSameInAnyOrder) {
  const DeepFrame frame = FrameOf(kLocations[0], 16, 12);
  const DeepScene scene(frame, DeepOptions{});
  const std::vector<int> forward = Counts(scene);
  std::vector<int> backward(forward.size());
  for (int i = static_cast<int>(forward.size()) - 1; i >= 0; --i) {
    backward[static_cast<std::size_t>(i)] = scene.Count(i % frame.width, i / frame.width);
  }
  EXPECT_EQ(forward, backward);
}

TEST(DeepScene, BruteForceCountsKnownPoints) {
  // Pixel (0, 0) of a 1 x 1 frame is its corner: C = realStart + i imagStart.
  const struct {
    const char* real;
    int exponent;
    int count;
  } cases[] = {
      {"-2", 2, kNoEscape},               // -2, 2, 2, ...
      {"0", 4, kNoEscape},  {"1", 2, 2},  // 1, 2 (|z|^2 = 4 is not above 4), 5
      {"-1", 3, 2},                       // -1, -2, -9
      {"2", 6, 1},                        // 2, 66
  };
  for (const auto& c : cases) {
    DeepFrame frame;
    frame.realStart = c.real;
    frame.realEnd = "3";
    frame.imagStart = "0";
    frame.imagEnd = "1";
    frame.exponent = c.exponent;
    frame.maxRepeat = 100;
    EXPECT_EQ(BruteForceCount(frame, 0, 0, 128), c.count) << c.real << " n " << c.exponent;
  }
}

}  // namespace
}  // namespace zelvar
