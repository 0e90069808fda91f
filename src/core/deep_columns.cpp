#include "core/deep_columns.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core/column_pipeline.h"
#include "core/deep/deep_scene.h"
#include "core/deep/perturbation_lanes.h"
#include "core/deep_view.h"

namespace zelvar {
namespace {

std::atomic<int> countsRunning{0};

}  // namespace

// Everything the workers touch. The workers hold it too, so a worker still
// inside a pixel when the caller lets go finishes with memory that is
// still there.
struct DeepColumns::Shared {
  DeepFrame frame;
  DeepOptions options;
  int threads = 1;
  // Columns counted ahead of the one the caller takes at most.
  int slots = 1;
  std::atomic<bool> cancel{false};
  std::unique_ptr<DeepScene> scene;
  std::atomic<bool> prepared{false};

  std::mutex mutex;
  std::condition_variable columnReady;  // a column's counts are in
  std::condition_variable roomFreed;    // the caller has taken a column
  // The next column a worker claims, and the first column the caller has
  // not taken yet: a worker counts column c only once c < taken + slots.
  int nextColumn = 0;
  int taken = 0;
  // slotColumn[s]: the column whose counts slot s holds, -1 none yet.
  std::vector<int> slotColumn;
  std::vector<std::int32_t> counts;  // slots * height

  std::int32_t* SlotCounts(int column) {
    return counts.data() +
           static_cast<std::size_t>(column % slots) * static_cast<std::size_t>(frame.height);
  }

  // One worker: whole columns, claimed in order, until none is left or the
  // count is cancelled.
  void CountColumns() {
    const int width = frame.width;
    const int height = frame.height;
    for (;;) {
      int column = 0;
      {
        std::unique_lock lock(mutex);
        roomFreed.wait(lock, [&] {
          return cancel.load() || nextColumn >= width || nextColumn < taken + slots;
        });
        if (cancel.load() || nextColumn >= width) return;
        column = nextColumn++;
      }
      // The column's rows through the lanes of the best kernel (the counts
      // are the same with every kernel); a cancel stops the handing out.
      class Rows final : public PixelSource {
       public:
        Rows(int column, int height, std::int32_t* out, const std::atomic<bool>& cancel)
            : column_(column), height_(height), out_(out), cancel_(cancel) {}
        int* Next(long* x, long* y) override {
          if (row_ >= height_ || cancel_.load(std::memory_order_relaxed)) return nullptr;
          *x = column_;
          *y = row_;
          return out_ + row_++;
        }

       private:
        const int column_, height_;
        std::int32_t* const out_;
        const std::atomic<bool>& cancel_;
        int row_ = 0;
      } rows(column, height, SlotCounts(column), cancel);
      static_assert(sizeof(std::int32_t) == sizeof(int));
      scene->CountPixels(rows, Kernel::kBest);
      if (cancel.load()) return;
      {
        std::lock_guard lock(mutex);
        slotColumn[static_cast<std::size_t>(column % slots)] = column;
      }
      columnReady.notify_all();
    }
  }

  // The first worker: the reference and its table, then the columns with
  // the others.
  void Run(const std::shared_ptr<Shared>& self) {
    scene = std::make_unique<DeepScene>(frame, options, &cancel);
    if (scene->cancelled() || cancel.load()) return;
    prepared.store(true);
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t) {
      helpers.emplace_back([self] { self->CountColumns(); });
    }
    CountColumns();
    for (std::thread& helper : helpers) helper.join();
  }
};

DeepColumns::DeepColumns(const View& view, bool bruteForce, int threads)
    : shared_(std::make_shared<Shared>()) {
  Shared& s = *shared_;
  s.frame = DeepFrameOf(view);
  s.options = {bruteForce, 0, kBlaEpsilon};
  s.threads = std::max(1, std::min(WorkerThreads(threads), s.frame.width));
  // A few columns per worker: enough that none waits for the caller, few
  // enough that the counts of a tall picture stay small.
  s.slots = std::min(s.frame.width, 4 * s.threads);
  s.slotColumn.assign(static_cast<std::size_t>(s.slots), -1);
  s.counts.resize(static_cast<std::size_t>(s.slots) * static_cast<std::size_t>(s.frame.height));
  // Detached: the caller never waits for a worker, and the workers keep
  // the shared state alive until the last one returns.
  countsRunning.fetch_add(1);
  std::thread([shared = shared_] {
    shared->Run(shared);
    countsRunning.fetch_sub(1);
  }).detach();
}

DeepColumns::~DeepColumns() {
  shared_->cancel.store(true);
  { std::lock_guard lock(shared_->mutex); }
  shared_->roomFreed.notify_all();
}

int DeepColumns::CountsRunning() {
  return countsRunning.load();
}

bool DeepColumns::prepared() const {
  return shared_->prepared.load();
}

const std::int32_t* DeepColumns::Column(int x, std::chrono::milliseconds wait) {
  Shared& s = *shared_;
  std::unique_lock lock(s.mutex);
  if (s.taken != x) {
    s.taken = x;
    lock.unlock();
    s.roomFreed.notify_all();
    lock.lock();
  }
  const std::size_t slot = static_cast<std::size_t>(x % s.slots);
  if (!s.columnReady.wait_for(lock, wait, [&] { return s.slotColumn[slot] == x; })) {
    return nullptr;
  }
  return s.SlotCounts(x);
}

}  // namespace zelvar
