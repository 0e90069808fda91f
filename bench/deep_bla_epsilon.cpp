// The BLA's epsilon against agreement and speed: for each epsilon, the
// pixels of the deep test locations (48 x 36 views) whose perturbed count
// differs from the brute-force reference's resolved count, and the
// processor time of the perturbed counts of the three benchmark locations
// (SIZE x SIZE, default 128, the reference orbit and table included).
//
//   deep_bla_epsilon [SIZE]
//
// The agreement at the default epsilon, location by location, is what
// deep_agreement_tests asserts (every resolved pixel equal).
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/deep/deep_scene.h"
#include "deep_locations.h"
#include "support/location_frame.h"

namespace {

using zelvar::DeepFrame;
using zelvar::DeepOptions;
using zelvar::DeepScene;

// Reads the process CPU clock, which adds up the time of every thread in the process. A count that
// runs on several threads therefore reports their total, not the wall time.
double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

DeepFrame FrameOf(const zelvar_reference::DeepLocation& location, int width, int height) {
  return zelvar::testing::LocationFrame(location, width, height);
}

// Every pixel's count, row by row, with the best lanes.
std::vector<int> Counts(const DeepScene& scene) {
  const DeepFrame& frame = scene.frame();
  // Counts are stored row-major, so pixel (x, y) is at index y * width + x. For example, in a
  // 48-wide frame, index 50 is x 2, y 1.
  std::vector<int> counts(static_cast<std::size_t>(frame.width) * frame.height);
  class All final : public zelvar::PixelSource {
   public:
    All(std::vector<int>& counts, long width) : counts_(counts), width_(width) {}
    // Hands out each pixel once, in index order, with its coordinates and the slot for its count.
    // Once next_ reaches counts_.size(), it returns nullptr.
    int* Next(long* x, long* y) override {
      if (next_ >= static_cast<long>(counts_.size())) return nullptr;
      *x = next_ % width_;
      *y = next_ / width_;
      return &counts_[static_cast<std::size_t>(next_++)];
    }

   private:
    // Refers to the caller's vector, which stays alive until CountPixels returns.
    std::vector<int>& counts_;
    long width_;
    long next_ = 0;
  } all(counts, frame.width);
  scene.CountPixels(all, zelvar::Kernel::kBest);
  return counts;
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for an argument that is not a number, and that 0 is used as the size of the timed
  // frames.
  const int size = argc > 1 ? std::atoi(argv[1]) : 128;
  // Epsilons run from 2^-20 down to 2^-53 and end with 0. Each one gives one output row.
  const std::vector<double> epsilons = {std::ldexp(1.0, -20),
                                        std::ldexp(1.0, -24),
                                        std::ldexp(1.0, -30),
                                        std::ldexp(1.0, -36),
                                        std::ldexp(1.0, -40),
                                        std::ldexp(1.0, -53),
                                        0.0};
  const auto locations = zelvar_reference::LoadDeepLocations(std::string(ZELVAR_SOURCE_DIR) +
                                                             "/tests/reference/deep_locations.txt");
  // The brute-force counts depend on the location only, not on epsilon. They are computed once
  // here and reused for every row.
  std::vector<std::vector<std::int32_t>> resolved;
  for (const auto& location : locations) {
    const auto view = zelvar_reference::ViewAround(location, 48, 36);
    resolved.push_back(
        zelvar_reference::ResolvedCounts(view, zelvar_reference::DepthBits(view), 0));
  }
  const zelvar_reference::DeepLocation timed[] = {
      {"e14", 2, "-1.759817130804847813610825010561798238244",
       "-0.01259331079974986538374663184326485845034", "4e-14", 4036},
      {"e50", 2,
       "-0.04947002906310409375169222672735363011874571248822487931810494023264219477268690342"
       "799154997475941900000000000000000000",
       "-0.67478757584467536401139205313059765633477070682240348069799979479094199834548451115"
       "14208499540310299999999999999999880",
       "4e-50", 263010},
      {"e113", 2,
       "-1.47981577613247326072298452597877854692240725774045369689878510139864920741002293820"
       "25051732928201122736331305315920391464078341560960816866070512308244635717949190970540"
       "3381200",
       "-0.00063911193261361727152139632255671572957303918943984736047394936471220951961813321"
       "92857306703646615114719543638848616881931834120802322952260901546154358159980751071568"
       "1229605",
       "8e-114", 35494},
  };
  std::printf("%-10s %9s %9s", "epsilon", "differing", "resolved");
  for (const auto& t : timed) std::printf(" %8s_s", t.name.c_str());
  std::printf("\n");
  for (const double epsilon : epsilons) {
    DeepOptions options;
    options.blaEpsilon = epsilon;
    long differing = 0, compared = 0;
    // Every location is drawn at 48 x 36, the same size as its reference view. This lets pixel p
    // of the scene match pixel p of the reference.
    for (std::size_t i = 0; i < locations.size(); ++i) {
      const DeepScene scene(FrameOf(locations[i], 48, 36), options);
      const std::vector<int> counts = Counts(scene);
      for (std::size_t p = 0; p < counts.size(); ++p) {
        // Pixels the reference could not resolve are skipped. The "resolved" column counts only
        // the pixels compared.
        if (resolved[i][p] == zelvar_reference::kUnresolved) continue;
        ++compared;
        // The comparison adds 1 for each pixel whose count disagrees with the reference and 0
        // otherwise.
        differing += counts[p] != resolved[i][p];
      }
    }
    // 2^-24 prints as "2^-24". Epsilon 0 has no logarithm, so it is printed as -inf.
    std::printf("2^%-8g %9ld %9ld", epsilon > 0 ? std::log2(epsilon) : -INFINITY, differing,
                compared);
    for (const auto& t : timed) {
      // The time covers building the scene as well as counting its pixels. The counts themselves
      // are thrown away.
      const double start = CpuSeconds();
      const DeepScene scene(FrameOf(t, size, size), options);
      (void)Counts(scene);
      std::printf(" %10.2f", CpuSeconds() - start);
    }
    std::printf("\n");
    // Flushing after each epsilon makes its row appear before the slower rows that follow.
    std::fflush(stdout);
  }
}
