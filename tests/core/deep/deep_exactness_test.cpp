// Every pixel of the deep test locations (n = 2, 3, 4, 6, from 1e-14 to
// 1e-400) counted with and without the BLA's skips: against fingerprints of
// the counts and of the reference orbit's doubles taken from the scalar
// perturbation step by step through the table's levels (any change to the
// orbit's MPFR formulas, the table's layout or the step loop that moves one
// count or one stored double by one bit shows here), and the lanes of every
// kernel this machine runs against the scalar count, pixel by pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/deep/deep_scene.h"
#include "core/deep/perturbation_lanes.h"
#include "core/kernels/kernels.h"
#include "deep_locations.h"

namespace zelvar {
namespace {

constexpr int kWidth = 48;
constexpr int kHeight = 36;

std::uint64_t Fnv(std::uint64_t hash, const void* data, std::size_t bytes) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < bytes; ++i) hash = (hash ^ p[i]) * 1099511628211ULL;
  return hash;
}

constexpr std::uint64_t kFnvStart = 14695981039346656037ULL;

DeepFrame FrameOf(const zelvar_reference::DeepLocation& location) {
  const zelvar_reference::ReferenceView view =
      zelvar_reference::ViewAround(location, kWidth, kHeight);
  DeepFrame frame;
  frame.realStart = view.realStart;
  frame.realEnd = view.realEnd;
  frame.imagStart = view.imagStart;
  frame.imagEnd = view.imagEnd;
  frame.width = kWidth;
  frame.height = kHeight;
  frame.exponent = location.exponent;
  frame.maxRepeat = location.limit;
  return frame;
}

std::vector<int> Counts(const DeepScene& scene) {
  std::vector<int> counts;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) counts.push_back(scene.Count(x, y));
  }
  return counts;
}

struct Fingerprint {
  std::uint64_t orbit;
  std::uint64_t withSkips;
  std::uint64_t stepByStep;
};

// Taken from the scalar perturbation with the table searched level by
// level and the orbit's powers formed by repeated complex multiplication.
const std::map<std::string, Fingerprint> kExpected = {
    {"kf2-e14", {0xe086193296bc4c85ULL, 0xe785e0c2c0c271f4ULL, 0xe785e0c2c0c271f4ULL}},
    {"n2-misiurewicz-1e-14", {0x88fa62bc724996b6ULL, 0xa9e56e5925539403ULL, 0xa9e56e5925539403ULL}},
    {"n2-misiurewicz-1e-30", {0xf576445e93fbfef4ULL, 0x47a1d0412932ae03ULL, 0x47a1d0412932ae03ULL}},
    {"n2-misiurewicz-1e-100",
     {0xce71d94a77d0400eULL, 0x3c886075f49227bcULL, 0x3c886075f49227bcULL}},
    {"n2-misiurewicz-1e-300",
     {0x75cf9f13e4424961ULL, 0xd5f85dd2e587890cULL, 0xd5f85dd2e587890cULL}},
    {"n2-misiurewicz-1e-400",
     {0x7f74ce33bbdecdfeULL, 0x1be8d0bf9f8b8a1fULL, 0x1be8d0bf9f8b8a1fULL}},
    {"n3-misiurewicz-1e-14", {0x6f4d501178fa640aULL, 0x5bb0412a091f248cULL, 0x5bb0412a091f248cULL}},
    {"n3-misiurewicz-1e-30", {0x619f42a925e13867ULL, 0x8375ecc050a4231bULL, 0x8375ecc050a4231bULL}},
    {"n3-misiurewicz-1e-100",
     {0x01ee426615b48bb5ULL, 0x956716630b378ed0ULL, 0x956716630b378ed0ULL}},
    {"n3-misiurewicz-1e-300",
     {0xb78e7539a2dc2598ULL, 0xead609c6d478ed8eULL, 0xead609c6d478ed8eULL}},
    {"n3-misiurewicz-1e-400",
     {0x89fc5f6e44102827ULL, 0x263ab66b5f305b2eULL, 0x263ab66b5f305b2eULL}},
    {"n4-misiurewicz-1e-14", {0x6e3668ab2f97778dULL, 0x860bc4aa4662fb84ULL, 0x860bc4aa4662fb84ULL}},
    {"n4-misiurewicz-1e-30", {0x06fb01726f3753e1ULL, 0x7290296af5c4810bULL, 0x7290296af5c4810bULL}},
    {"n4-misiurewicz-1e-100",
     {0x332fd372067b191aULL, 0x0b7f3729cc0e36f0ULL, 0x0b7f3729cc0e36f0ULL}},
    {"n4-misiurewicz-1e-300",
     {0x4e8fff74663d376aULL, 0x52c9d698a4aef28dULL, 0x52c9d698a4aef28dULL}},
    {"n4-misiurewicz-1e-400",
     {0x2880a55a9f13a8adULL, 0xf269465dcbf45769ULL, 0xf269465dcbf45769ULL}},
    {"n6-misiurewicz-1e-14", {0xa52ec318e86fefd0ULL, 0x582c8afd898760cdULL, 0x582c8afd898760cdULL}},
    {"n6-misiurewicz-1e-30", {0x90c422fbedb85638ULL, 0x5980bed17f063fd6ULL, 0x5980bed17f063fd6ULL}},
    {"n6-misiurewicz-1e-100",
     {0xcd44209da29604a7ULL, 0x3afd22809f16958bULL, 0x3afd22809f16958bULL}},
    {"n6-misiurewicz-1e-300",
     {0x53936511f3d181d5ULL, 0x5f80a6416abae123ULL, 0x15ef99fa2b235df4ULL}},
    {"n6-misiurewicz-1e-400",
     {0x3ad441ff43333927ULL, 0x8a2dcd03df9a30a8ULL, 0x8a2dcd03df9a30a8ULL}},
};

std::vector<zelvar_reference::DeepLocation> Locations() {
  return zelvar_reference::LoadDeepLocations(std::string(ZELVAR_SOURCE_DIR) +
                                             "/tests/reference/deep_locations.txt");
}

TEST(DeepExactness, CountsAndOrbitsMatchTheirFingerprints) {
  int checked = 0;
  for (const auto& location : Locations()) {
    const DeepFrame frame = FrameOf(location);
    const DeepScene withSkips(frame, DeepOptions{});
    DeepOptions noSkips;
    noSkips.blaEpsilon = 0;
    const DeepScene stepByStep(frame, noSkips);
    const ReferenceOrbit& orbit = withSkips.orbit();
    std::uint64_t orbitHash = Fnv(kFnvStart, orbit.points.data(), orbit.points.size() * 8);
    orbitHash = Fnv(orbitHash, orbit.coefficients.data(), orbit.coefficients.size() * 8);
    const std::vector<int> skipped = Counts(withSkips);
    const std::vector<int> stepped = Counts(stepByStep);
    const Fingerprint got{orbitHash, Fnv(kFnvStart, skipped.data(), skipped.size() * 4),
                          Fnv(kFnvStart, stepped.data(), stepped.size() * 4)};
    const auto expected = kExpected.find(location.name);
    if (expected == kExpected.end()) {
      ADD_FAILURE() << location.name << " has no fingerprint";
      continue;
    }
    EXPECT_EQ(got.orbit, expected->second.orbit) << location.name;
    EXPECT_EQ(got.withSkips, expected->second.withSkips) << location.name;
    EXPECT_EQ(got.stepByStep, expected->second.stepByStep) << location.name;
    ++checked;
  }
  EXPECT_EQ(checked, static_cast<int>(kExpected.size()));
}

// Hands out every pixel of the frame in row order.
class AllPixels final : public PixelSource {
 public:
  explicit AllPixels(std::vector<int>& counts) : counts_(counts) {}
  int* Next(long* x, long* y) override {
    if (next_ >= static_cast<long>(counts_.size())) return nullptr;
    *x = next_ % kWidth;
    *y = next_ / kWidth;
    return &counts_[static_cast<std::size_t>(next_++)];
  }

 private:
  std::vector<int>& counts_;
  long next_ = 0;
};

TEST(DeepExactness, EveryKernelsLanesGiveTheScalarCountOfEveryPixel) {
  for (const auto& location : Locations()) {
    const DeepFrame frame = FrameOf(location);
    for (const double epsilon : {kBlaEpsilon, 0.0}) {
      DeepOptions options;
      options.blaEpsilon = epsilon;
      const DeepScene scene(frame, options);
      const std::vector<int> scalar = Counts(scene);
      for (const Kernel kernel : RunnableKernels()) {
        std::vector<int> lanes(scalar.size(), -7);
        AllPixels source(lanes);
        scene.CountPixels(source, kernel);
        for (std::size_t i = 0; i < scalar.size(); ++i) {
          ASSERT_EQ(lanes[i], scalar[i])
              << location.name << " kernel " << KernelName(kernel) << " epsilon " << epsilon
              << " pixel (" << i % kWidth << ", " << i / kWidth << ")";
        }
      }
    }
  }
}

}  // namespace
}  // namespace zelvar
