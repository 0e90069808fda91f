#include "core/deep_counts.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "core/column_pipeline.h"
#include "core/deep_view.h"

namespace zelvar {
namespace {

// Pixels a worker claims at a time: enough to make the claim cheap, few
// enough that the workers finish together.
constexpr long kPixelsPerClaim = 16;

}  // namespace

DeepCounts::DeepCounts(const View& view, bool bruteForce, int threads)
    : frame_(DeepFrameOf(view)),
      options_{bruteForce, 0, kBlaEpsilon},
      threads_(WorkerThreads(threads)) {}

DeepCounts::~DeepCounts() = default;

void DeepCounts::CountRows(int firstRow, int rows, std::int32_t* counts) {
  if (!scene_) scene_ = std::make_unique<DeepScene>(frame_, options_);
  const long width = frame_.width;
  const long pixels = width * rows;
  std::atomic<long> next{0};
  auto work = [&] {
    for (;;) {
      const long start = next.fetch_add(kPixelsPerClaim, std::memory_order_relaxed);
      if (start >= pixels) return;
      const long end = std::min(pixels, start + kPixelsPerClaim);
      for (long i = start; i < end; ++i) {
        counts[i] = scene_->Count(i % width, firstRow + i / width);
      }
    }
  };
  const int helpers =
      static_cast<int>(std::min<long>(threads_, (pixels + kPixelsPerClaim - 1) / kPixelsPerClaim)) -
      1;
  std::vector<std::thread> workers;
  for (int t = 0; t < helpers; ++t) workers.emplace_back(work);
  work();
  for (std::thread& t : workers) t.join();
}

}  // namespace zelvar
