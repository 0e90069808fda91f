// Surveys the deep test locations with the brute-force reference, and
// measures the reference's speed.
//
//   brute_force_survey locations FILE [WIDTH HEIGHT [THREADS [NAME]]]
//     For each location of FILE (or the one called NAME), the resolved
//     counts of its WIDTH x HEIGHT view (default 48 x 36): the bits used,
//     the spread of the counts, how many pixels never escape and how many
//     are unresolved, and the time taken.
//   brute_force_survey speed [THREADS]
//     Pixel-iterations per second of processor time (all threads added)
//     at 200 and at 1500 bits for each exponent (an escaping pixel of count k costs k + 1
//     iterations, one that never escapes limit + 1).
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "brute_force.h"
#include "deep_locations.h"

namespace {

using zelvar_reference::kNoEscape;
using zelvar_reference::kUnresolved;

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

int64_t Iterations(const std::vector<int32_t>& counts, int limit) {
  int64_t total = 0;
  for (int32_t count : counts) total += count == kNoEscape ? limit + 1 : count + 1;
  return total;
}

void Survey(const zelvar_reference::DeepLocation& location, int width, int height,
            unsigned threads) {
  const zelvar_reference::ReferenceView view =
      zelvar_reference::ViewAround(location, width, height);
  const long depth = zelvar_reference::DepthBits(view);
  const auto start = std::chrono::steady_clock::now();
  const std::vector<int32_t> counts = zelvar_reference::ResolvedCounts(view, depth, threads);
  const double seconds = Seconds(start);

  std::vector<int32_t> escaped;
  int noEscape = 0;
  int unresolved = 0;
  for (int32_t count : counts) {
    if (count == kNoEscape) {
      ++noEscape;
    } else if (count == kUnresolved) {
      ++unresolved;
    } else {
      escaped.push_back(count);
    }
  }
  std::sort(escaped.begin(), escaped.end());
  std::map<int32_t, int> histogram;
  for (int32_t count : escaped) ++histogram[count];
  int mostCommon = 0;
  for (const auto& [count, pixels] : histogram) mostCommon = std::max(mostCommon, pixels);
  std::printf(
      "%-14s n=%d h=%-6s bits=%ld+64/+128 limit=%d  min %d  median %d  max %d  distinct %zu  "
      "most-common %d  no-escape %d  unresolved %d  %.1f s\n",
      location.name.c_str(), location.exponent, location.height.c_str(), depth, location.limit,
      escaped.empty() ? -1 : escaped.front(), escaped.empty() ? -1 : escaped[escaped.size() / 2],
      escaped.empty() ? -1 : escaped.back(), histogram.size(), mostCommon, noEscape, unresolved,
      seconds);
  std::fflush(stdout);
}

void Speed(unsigned threads) {
  for (long bits : {200L, 1500L}) {
    for (int exponent : {2, 3, 4, 6}) {
      // A shallow view across the set: many long orbits, some short.
      zelvar_reference::ReferenceView view;
      view.realStart = "-1.5";
      view.realEnd = "0.5";
      view.imagStart = "-0.75";
      view.imagEnd = "0.75";
      view.width = 33;
      view.height = 25;
      view.exponent = exponent;
      view.limit = 500;
      const auto start = std::chrono::steady_clock::now();
      const double cpuStart = CpuSeconds();
      const std::vector<int32_t> counts = zelvar_reference::BruteForceCounts(view, bits, threads);
      const double cpu = CpuSeconds() - cpuStart;
      const double seconds = Seconds(start);
      const int64_t iterations = Iterations(counts, view.limit);
      std::printf(
          "bits %5ld  n=%d  threads %u  %9lld pixel-iterations  wall %6.2f s  cpu %6.2f s  "
          "%.3g per cpu-second\n",
          bits, exponent, threads, static_cast<long long>(iterations), seconds, cpu,
          static_cast<double>(iterations) / cpu);
      std::fflush(stdout);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "locations" && argc >= 3) {
      const int width = argc > 4 ? std::atoi(argv[3]) : 48;
      const int height = argc > 4 ? std::atoi(argv[4]) : 36;
      const unsigned threads = argc > 5 ? static_cast<unsigned>(std::atoi(argv[5])) : 0;
      const std::string only = argc > 6 ? argv[6] : "";
      for (const auto& location : zelvar_reference::LoadDeepLocations(argv[2])) {
        if (only.empty() || location.name == only) Survey(location, width, height, threads);
      }
      return 0;
    }
    if (mode == "speed") {
      Speed(argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1);
      return 0;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "brute_force_survey: %s\n", error.what());
    return 1;
  }
  std::fprintf(stderr,
               "usage: brute_force_survey locations FILE [WIDTH HEIGHT [THREADS [NAME]]]\n"
               "       brute_force_survey speed [THREADS]\n");
  return 2;
}
