// The deep arithmetic against the independent brute-force reference: at
// every test location (n = 2, 3, 4 and 6, heights 4e-14 to 1e-400), the
// program's deep counts equal the reference's on every pixel the reference
// resolves (the same count at depth + 64 and depth + 128 bits). Prints the
// agreement per location.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "brute_force.h"
#include "core/deep/deep_scene.h"
#include "deep_locations.h"
#include "support/location_frame.h"

namespace {

using zelvar_reference::DeepLocation;

// Reads the location file on the first call only and shares that one list with the test body, the
// parameter range and the name generator. The range is built when the suite is instantiated, so
// the file is read before any test runs, and a missing or malformed file throws there.
const std::vector<DeepLocation>& Locations() {
  static const std::vector<DeepLocation> locations = zelvar_reference::LoadDeepLocations(
      std::string(ZELVAR_SOURCE_DIR) + "/tests/reference/deep_locations.txt");
  return locations;
}

// The parameter is an index into Locations(), so each location in the file becomes its own test.
class DeepAgreement : public testing::TestWithParam<std::size_t> {};

TEST_P(DeepAgreement, DeepCountsAreTheResolvedBruteForceCounts) {
  const DeepLocation& location = Locations().at(GetParam());
  constexpr int kWidth = 24;
  constexpr int kHeight = 18;
  const zelvar_reference::ReferenceView view =
      zelvar_reference::ViewAround(location, kWidth, kHeight);
  // Pixels whose count changes between the two reference precisions come back as kUnresolved and
  // are left out of the comparison below.
  const std::vector<std::int32_t> resolved =
      zelvar_reference::ResolvedCounts(view, zelvar_reference::DepthBits(view));

  const zelvar::DeepFrame frame = zelvar::testing::LocationFrame(location, kWidth, kHeight);
  const zelvar::DeepScene scene(frame, zelvar::DeepOptions{});

  int compared = 0;
  int equal = 0;
  std::string first;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::int32_t want = resolved[static_cast<std::size_t>(y * kWidth + x)];
      if (want == zelvar_reference::kUnresolved) continue;
      ++compared;
      const int got = scene.Count(x, y);
      if (got == want) {
        ++equal;
      } else if (first.empty()) {
        first = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + "): deep " +
                std::to_string(got) + ", brute force " + std::to_string(want);
      }
    }
  }
  // When nothing was compared, this prints 100 % rather than dividing by zero.
  std::printf("%-26s n %d: %d of %d resolved pixels equal (%.2f %%), %lld recomputed\n",
              location.name.c_str(), location.exponent, equal, compared,
              compared ? 100.0 * equal / compared : 100.0, scene.recomputed());
  // More than 9/10 of the 24 x 18 = 432 pixels (388) must be resolved, so that a location where
  // the reference resolves almost nothing cannot pass by comparing next to nothing.
  EXPECT_GT(compared, kWidth * kHeight * 9 / 10) << location.name;
  EXPECT_EQ(equal, compared) << location.name << ", first difference at " << first;
}

INSTANTIATE_TEST_SUITE_P(Locations, DeepAgreement,
                         testing::Range<std::size_t>(0, Locations().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                           std::string name = Locations().at(info.param).name;
                           // Test names may hold only letters, digits and underscores, so every
                           // other character of the location's name becomes '_', e.g. "a-b.c"
                           // gives "a_b_c".
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
