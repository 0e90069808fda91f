// The counts of a few small views per exponent and limit against digests
// made once by a separate, minimal program (tests/reference/), written from
// the escape-time formulas alone and sharing no code with the core. A
// formula or a step changed in the core and in its own tests alike still
// changes these counts. The plain scan and every kernel, through the fast
// scan and on their own, must give them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "core/color_table.h"
#include "core/fast_scan.h"
#include "core/kernels/escape.h"
#include "core/kernels/kernels.h"
#include "core/scan.h"
#include "core/settings.h"
#include "support/kernel_batch.h"
#include "support/picture.h"

namespace zelvar {
namespace {

const std::string kDigestFile = std::string(ZELVAR_SOURCE_DIR) + "/tests/reference/digests.txt";

// One line of the digest file.
struct ReferenceView {
  std::string name;
  RenderSettings settings;
  std::string counts;  // "escaped countSum countMax digest"
};

std::vector<ReferenceView> ReadDigests() {
  std::vector<ReferenceView> views;
  std::ifstream in(kDigestFile);
  EXPECT_TRUE(in) << kDigestFile << ": cannot open";
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    ReferenceView v;
    std::string coordinates[4];
    std::string escaped, countSum, countMax, digest;
    fields >> v.name >> v.settings.exponent >> v.settings.maxRepeat >> v.settings.width >>
        v.settings.height >> coordinates[0] >> coordinates[1] >> coordinates[2] >> coordinates[3] >>
        escaped >> countSum >> countMax >> digest;
    if (!fields) {
      ADD_FAILURE() << kDigestFile << ": cannot read the line \"" << line << "\"";
      continue;
    }
    // Hexadecimal floating point, which strtod reads exactly.
    v.settings.realStart = std::strtod(coordinates[0].c_str(), nullptr);
    v.settings.realEnd = std::strtod(coordinates[1].c_str(), nullptr);
    v.settings.imagStart = std::strtod(coordinates[2].c_str(), nullptr);
    v.settings.imagEnd = std::strtod(coordinates[3].c_str(), nullptr);
    v.counts = escaped + " " + countSum + " " + countMax + " " + digest;
    views.push_back(v);
  }
  return views;
}

// The same summary as the reference program's: pixels that escape, the sum
// and the highest of their counts, and FNV-1a 64 over every count as a
// 32-bit little-endian integer (-1 for no escape), column after column.
std::string Summary(const std::vector<int>& counts) {
  std::uint64_t hash = 14695981039346656037ull;
  long long escaped = 0;
  long long countSum = 0;
  int countMax = -1;
  for (int count : counts) {
    std::uint32_t bits = static_cast<std::uint32_t>(count);
    for (int k = 0; k < 4; ++k, bits >>= 8) hash = (hash ^ (bits & 0xFF)) * 1099511628211ull;
    if (count == kNoEscape) continue;
    ++escaped;
    countSum += count;
    countMax = std::max(countMax, count);
  }
  char text[96];
  std::snprintf(text, sizeof text, "%lld %lld %d %016llx", escaped, countSum, countMax,
                static_cast<unsigned long long>(hash));
  return text;
}

// The counts a picture shows, painted with the distinct table: each slot's
// colour tells its count, the background tells no escape.
std::vector<int> CountsShown(const Canvas& canvas) {
  std::vector<int> counts;
  for (int x = 0; x < canvas.width(); ++x) {
    for (int y = 0; y < canvas.height(); ++y) {
      const PackedColor c = canvas.Pixel(x, y);
      int count = kNoEscape;
      if (c != testing::kDistinctBackground) {
        count = c & 0xFFF;
        if (testing::SlotColor(count) != c) count = -1000;  // no colour of the table
      }
      counts.push_back(count);
    }
  }
  return counts;
}

// The points of the view as the scan forms them: the steps added one at a
// time.
void ViewPoints(const RenderSettings& s, std::vector<double>* cr, std::vector<double>* ci) {
  const double dx = (s.realEnd - s.realStart) / s.width;
  const double dy = (s.imagEnd - s.imagStart) / s.height;
  double value = s.realStart;
  for (int x = 0; x < s.width; ++x, value = value + dx) cr->push_back(value);
  value = s.imagStart;
  for (int y = 0; y < s.height; ++y, value = value + dy) ci->push_back(value);
}

TEST(ReferenceCounts, DigestFileCoversEveryExponentAndLimit) {
  std::set<std::pair<int, int>> covered;
  for (const ReferenceView& v : ReadDigests()) {
    covered.insert({v.settings.exponent, v.settings.maxRepeat});
  }
  for (int exponent : {2, 3, 4, 6}) {
    for (int maxRepeat : {255, 511}) {
      EXPECT_TRUE(covered.count({exponent, maxRepeat})) << exponent << " " << maxRepeat;
    }
    bool high = false;
    for (const auto& [n, limit] : covered) high |= n == exponent && limit > 511;
    EXPECT_TRUE(high) << "no limit above 511 for n=" << exponent;
  }
}

TEST(ReferenceCounts, EscapeCountAndEveryKernelGiveTheReferenceCounts) {
  for (const ReferenceView& v : ReadDigests()) {
    const RenderSettings& s = v.settings;
    SCOPED_TRACE(::testing::Message() << v.name << " n=" << s.exponent << " max=" << s.maxRepeat);
    std::vector<double> cr;
    std::vector<double> ci;
    ViewPoints(s, &cr, &ci);
    EXPECT_EQ(Summary(testing::ReferenceCounts(s.exponent, cr, ci, s.maxRepeat)), v.counts)
        << "EscapeCount";
    for (Kernel kernel : RunnableKernels()) {
      EXPECT_EQ(Summary(testing::KernelCounts(kernel, s.exponent, cr, ci, s.maxRepeat)), v.counts)
          << KernelName(kernel);
    }
  }
}

// The whole road of a picture: the plain scan and the fast scan with every
// kernel paint the reference counts (with the documented limits, whose
// counts all have a slot in the colour table).
TEST(ReferenceCounts, PlainAndFastScansPaintTheReferenceCounts) {
  const ColorTable table = testing::DistinctTable();
  int views = 0;
  for (const ReferenceView& v : ReadDigests()) {
    const RenderSettings& s = v.settings;
    if (s.maxRepeat >= static_cast<int>(table.size())) continue;
    ++views;
    SCOPED_TRACE(::testing::Message() << v.name << " n=" << s.exponent << " max=" << s.maxRepeat);
    Canvas plain = testing::DistinctCanvas(s.width, s.height);
    ScanState plainState;
    ScanPlane(s, table, plain, plainState, nullptr);
    EXPECT_EQ(Summary(CountsShown(plain)), v.counts) << "plain scan";
    for (Kernel kernel : RunnableKernels()) {
      Canvas fast = testing::DistinctCanvas(s.width, s.height);
      ScanState state;
      FastScanOptions options;
      options.threads = 2;
      options.kernel = kernel;
      options.cheapColumnsHere = false;  // the workers too, on a small picture
      ScanPlaneFast(s, table, fast, state, nullptr, options);
      EXPECT_EQ(Summary(CountsShown(fast)), v.counts) << "fast scan, " << KernelName(kernel);
    }
  }
  EXPECT_GT(views, 0);
}

}  // namespace
}  // namespace zelvar
