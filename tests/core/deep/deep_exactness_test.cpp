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
#include "support/location_frame.h"

namespace zelvar {
namespace {

// Every location is rendered at 48 x 36, which is 1728 pixels; AllPixels also uses kWidth to turn
// an index back into x and y, so both must match the frame's size.
constexpr int kWidth = 48;
constexpr int kHeight = 36;

// Folds bytes into a running 64-bit hash, FNV-1a style: XOR in each byte, then multiply by the
// prime, wrapping modulo 2^64. Passing a previous result as the starting hash chains several
// buffers into one value. It hashes object bytes as laid out in memory, so the fingerprints depend
// on the host's representation of ints and doubles.
std::uint64_t Fnv(std::uint64_t hash, const void* data, std::size_t bytes) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < bytes; ++i) hash = (hash ^ p[i]) * 1099511628211ULL;
  return hash;
}

// Starting value of every fresh hash; each of the three fingerprints begins from it.
constexpr std::uint64_t kFnvStart = 14695981039346656037ULL;

DeepFrame FrameOf(const zelvar_reference::DeepLocation& location) {
  return testing::LocationFrame(location, kWidth, kHeight);
}

// Row-major order, index y * kWidth + x: the same order AllPixels hands out, so scalar and lane
// vectors compare index by index.
std::vector<int> Counts(const DeepScene& scene) {
  std::vector<int> counts;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) counts.push_back(scene.Count(x, y));
  }
  return counts;
}

// orbit hashes the reference orbit's points and then its coefficients. withSkips hashes the counts
// under default options. stepByStep hashes the counts with blaEpsilon set to 0.
struct Fingerprint {
  std::uint64_t orbit;
  std::uint64_t withSkips;
  std::uint64_t stepByStep;
};

// Taken from the scalar perturbation with the table searched level by
// level and the orbit's powers formed by repeated complex multiplication.
const std::map<std::string, Fingerprint> kExpected = {
    {"kf2-e14", {0xe086193296bc4c85ULL, 0xe785e0c2c0c271f4ULL, 0xe785e0c2c0c271f4ULL}},
    {"n2-misiurewicz-1e-14", {0xc721cb9df9187a38ULL, 0xa9e56e5925539403ULL, 0xa9e56e5925539403ULL}},
    {"n2-misiurewicz-1e-30", {0x81bea8162adecc29ULL, 0x47a1d0412932ae03ULL, 0x47a1d0412932ae03ULL}},
    {"n2-misiurewicz-1e-100",
     {0x3187a6694b46a9dcULL, 0x3c886075f49227bcULL, 0x3c886075f49227bcULL}},
    {"n2-misiurewicz-1e-300",
     {0x52b4002373ea0f65ULL, 0xd5f85dd2e587890cULL, 0xd5f85dd2e587890cULL}},
    {"n2-misiurewicz-1e-400",
     {0x69851498261f3ecdULL, 0x72d19627c975388fULL, 0x72d19627c975388fULL}},
    {"n3-misiurewicz-1e-14", {0xdbe6204750e11201ULL, 0x5bb0412a091f248cULL, 0x5bb0412a091f248cULL}},
    {"n3-misiurewicz-1e-30", {0xfda848799faea2b0ULL, 0x8375ecc050a4231bULL, 0x8375ecc050a4231bULL}},
    {"n3-misiurewicz-1e-100",
     {0x650a471a5e696a4bULL, 0x956716630b378ed0ULL, 0x956716630b378ed0ULL}},
    {"n3-misiurewicz-1e-300",
     {0x0e5ae4eda95150deULL, 0xcc57d1d281f2ae96ULL, 0xcc57d1d281f2ae96ULL}},
    {"n3-misiurewicz-1e-400",
     {0xa0ff0c53965d6c34ULL, 0xac834aa4d2262823ULL, 0xac834aa4d2262823ULL}},
    {"n4-misiurewicz-1e-14", {0xd8610c33eec22d5fULL, 0x5cc5c943e3e2058fULL, 0x5cc5c943e3e2058fULL}},
    {"n4-misiurewicz-1e-30", {0x47d88e0ac3ec1ff8ULL, 0xdfae4837c3ad2076ULL, 0xdfae4837c3ad2076ULL}},
    {"n4-misiurewicz-1e-100",
     {0x72d0ea314f9a3e1eULL, 0x5b1e5b5f03b79859ULL, 0x5b1e5b5f03b79859ULL}},
    {"n4-misiurewicz-1e-300",
     {0xeaeea7c31279ecabULL, 0x1a45e69a7bb86cc0ULL, 0x1a45e69a7bb86cc0ULL}},
    {"n4-misiurewicz-1e-400",
     {0x97bb093a823d78d9ULL, 0x83300c21469253edULL, 0x83300c21469253edULL}},
    {"n6-misiurewicz-1e-14", {0xdf54426044fcd33eULL, 0x2563054a6cdafbcaULL, 0x2563054a6cdafbcaULL}},
    {"n6-misiurewicz-1e-30", {0x4bf6239f9b82f0fdULL, 0xa274226aa975c95cULL, 0xa274226aa975c95cULL}},
    {"n6-misiurewicz-1e-100",
     {0x049852fa3bb87271ULL, 0x73ca77936c33d729ULL, 0x73ca77936c33d729ULL}},
    {"n6-misiurewicz-1e-300",
     {0x24e495a0e9394debULL, 0x75c418a050018a42ULL, 0x3f472ac124e0e571ULL}},
    {"n6-misiurewicz-1e-400",
     {0x3ac4b01a858427a5ULL, 0x2fc628f76329c9eeULL, 0x2fc628f76329c9eeULL}},
};

// Read at run time from the source tree; the build must define ZELVAR_SOURCE_DIR.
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
    // Epsilon 0 is the setting this test treats as perturbation without the table's skips.
    noSkips.blaEpsilon = 0;
    const DeepScene stepByStep(frame, noSkips);
    const ReferenceOrbit& orbit = withSkips.orbit();
    // The byte count assumes 8-byte elements. Only the orbit of the scene with skips is hashed;
    // the coefficients are chained onto the points' hash.
    std::uint64_t orbitHash = Fnv(kFnvStart, orbit.points.data(), orbit.points.size() * 8);
    orbitHash = Fnv(orbitHash, orbit.coefficients.data(), orbit.coefficients.size() * 8);
    const std::vector<int> skipped = Counts(withSkips);
    const std::vector<int> stepped = Counts(stepByStep);
    // Counts are hashed at 4 bytes per int. Equal withSkips and stepByStep values in kExpected say
    // the skips changed no count; for n6-misiurewicz-1e-300 the two differ.
    const Fingerprint got{orbitHash, Fnv(kFnvStart, skipped.data(), skipped.size() * 4),
                          Fnv(kFnvStart, stepped.data(), stepped.size() * 4)};
    const auto expected = kExpected.find(location.name);
    // A location without a fingerprint fails, but the loop goes on, so the remaining locations are
    // still checked.
    if (expected == kExpected.end()) {
      ADD_FAILURE() << location.name << " has no fingerprint";
      continue;
    }
    EXPECT_EQ(got.orbit, expected->second.orbit) << location.name;
    EXPECT_EQ(got.withSkips, expected->second.withSkips) << location.name;
    EXPECT_EQ(got.stepByStep, expected->second.stepByStep) << location.name;
    ++checked;
  }
  // Catches an entry of kExpected whose location never appeared in the file, because checked then
  // falls short of the map's size.
  EXPECT_EQ(checked, static_cast<int>(kExpected.size()));
}

// Hands out every pixel of the frame in row order.
class AllPixels final : public PixelSource {
 public:
  // Keeps a reference, so the vector must outlive the source and must not be resized while pixels
  // are handed out.
  explicit AllPixels(std::vector<int>& counts) : counts_(counts) {}
  int* Next(long* x, long* y) override {
    // nullptr tells the caller every pixel has been handed out.
    if (next_ >= static_cast<long>(counts_.size())) return nullptr;
    *x = next_ % kWidth;
    *y = next_ / kWidth;
    // Post-increment: returns the current slot, then advances to the next index.
    return &counts_[static_cast<std::size_t>(next_++)];
  }

 private:
  std::vector<int>& counts_;
  long next_ = 0;
};

TEST(DeepExactness, EveryKernelsLanesGiveTheScalarCountOfEveryPixel) {
  for (const auto& location : Locations()) {
    const DeepFrame frame = FrameOf(location);
    // Each scene is tried with the default epsilon and with 0, so lanes are compared both with and
    // without the skips.
    for (const double epsilon : {kBlaEpsilon, 0.0}) {
      DeepOptions options;
      options.blaEpsilon = epsilon;
      const DeepScene scene(frame, options);
      const std::vector<int> scalar = Counts(scene);
      for (const Kernel kernel : RunnableKernels()) {
        // A pixel the kernel never writes keeps -7, which shows in the failure message.
        std::vector<int> lanes(scalar.size(), -7);
        AllPixels source(lanes);
        scene.CountPixels(source, kernel);
        for (std::size_t i = 0; i < scalar.size(); ++i) {
          // ASSERT stops at the first differing pixel of a kernel; the message recovers the pixel
          // as x = i % kWidth and y = i / kWidth.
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
