/*
 * Counts a block of rows of a deep picture on several threads. The scene, which holds the
 * reference orbit and its table, is built at the first CountRows call and then reused for every
 * later block. Within one call, all workers share a single atomic cursor over the block's pixels.
 * The caller's thread is one of those workers. Each worker runs the scene's CountPixels with a
 * Claims source that takes consecutive runs of pixels from the cursor and maps each index to its
 * column and row.
 */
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

DeepCounts::DeepCounts(const View& view, bool bruteForce, int threads, Kernel kernel)
    : frame_(DeepFrameOf(view)),
      options_{bruteForce, 0, kBlaEpsilon},
      threads_(WorkerThreads(threads)),
      kernel_(kernel) {}

DeepCounts::~DeepCounts() = default;

void DeepCounts::CountRows(int firstRow, int rows, std::int32_t* counts) {
  // The first call builds the scene with no cancel flag, so it returns only after the reference is
  // made; scene_ is set here without a lock.
  if (!scene_) scene_ = std::make_unique<DeepScene>(frame_, options_);
  const long width = frame_.width;
  const long pixels = width * rows;
  std::atomic<long> next{0};
  // Each worker hands its lanes the pixels of claim after claim.
  class Claims final : public PixelSource {
   public:
    Claims(std::atomic<long>& next, long pixels, long width, int firstRow, std::int32_t* counts)
        : next_(next), pixels_(pixels), width_(width), firstRow_(firstRow), counts_(counts) {}
    int* Next(long* x, long* y) override {
      if (at_ == end_) {
        // A claim past the end only ends this source, so the cursor may overshoot pixels_.
        at_ = next_.fetch_add(kPixelsPerClaim, std::memory_order_relaxed);
        if (at_ >= pixels_) {
          at_ = end_;
          return nullptr;
        }
        // The last claim is clipped; e.g. pixels 40 gives claims 0..15, 16..31 and 32..39.
        end_ = std::min(pixels_, at_ + kPixelsPerClaim);
      }
      // Indices run row by row within the block; e.g. width 100, i 250 gives x 50, y firstRow + 2
      // and counts[250].
      const long i = at_++;
      *x = i % width_;
      *y = firstRow_ + i / width_;
      return counts_ + i;
    }

   private:
    std::atomic<long>& next_;
    const long pixels_, width_;
    const int firstRow_;
    std::int32_t* const counts_;
    long at_ = 0, end_ = 0;
  };
  static_assert(sizeof(std::int32_t) == sizeof(int));
  auto work = [&] {
    Claims claims(next, pixels, width, firstRow, counts);
    scene_->CountPixels(claims, kernel_);
  };
  // The caller's thread is one worker, so this is one fewer than the workers used; e.g. threads 8
  // and pixels 40 give 3 claims and 2 helpers, and zero rows give -1, which starts none.
  const int helpers =
      static_cast<int>(std::min<long>(threads_, (pixels + kPixelsPerClaim - 1) / kPixelsPerClaim)) -
      1;
  std::vector<std::thread> workers;
  for (int t = 0; t < helpers; ++t) workers.emplace_back(work);
  work();
  for (std::thread& t : workers) t.join();
}

}  // namespace zelvar
