#include "core/column_pipeline.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace zelvar {
namespace {

// Columns one worker claims at a time: its lanes then run on from one
// column into the next instead of idling at the bottom of each column.
constexpr int kBatchColumns = 4;
constexpr int kMinRingColumns = 128;

// Computes columns first .. first + count - 1 of the plan into buffers[0..].
void ComputeColumns(Kernel kernel, const ColumnPlan& plan, int first, int count,
                    std::vector<StoredCount>* buffers) {
  StoredCount* counts[kBatchColumns];
  for (int k = 0; k < count; ++k) {
    buffers[k].resize(static_cast<std::size_t>(plan.rows()));
    counts[k] = buffers[k].data();
  }
  ColumnBatch batch;
  batch.exponent = plan.exponent;
  batch.maxRepeat = plan.maxRepeat;
  batch.ci = plan.ci.data();
  batch.rows = plan.rows();
  batch.cr = plan.cr.data() + (first - plan.firstColumn);
  batch.columns = count;
  batch.counts = counts;
  CountColumns(kernel, batch);
}

}  // namespace

ColumnPipeline::ColumnPipeline(Kernel kernel, int threads)
    : kernel_(kernel),
      threads_(std::max(threads, 1)),
      // Room for every worker's batch twice over, so that workers never wait
      // for each other's slots while the caller keeps up.
      ringSize_(std::max(kMinRingColumns, 2 * kBatchColumns * std::max(threads, 1))),
      ring_(static_cast<std::size_t>(ringSize_)) {}

ColumnPipeline::~ColumnPipeline() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  workCv_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void ColumnPipeline::StartWorkers() {
  workersStarted_ = true;
  for (int i = 0; i < threads_; ++i) {
    try {
      workers_.emplace_back(&ColumnPipeline::WorkerLoop, this);
    } catch (const std::system_error&) {
      // Out of threads: the ones started do the work, and with none at all
      // Take computes each column on the calling thread.
      break;
    }
  }
}

void ColumnPipeline::Start(std::shared_ptr<const ColumnPlan> plan) {
  const bool hasColumns = plan && plan->columns() > 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A new generation: whatever is in the ring or still being computed
    // belongs to the old plan and is discarded when it arrives.
    ++generation_;
    nextClaim_ = nextTake_ = hasColumns ? plan->firstColumn : 0;
    plan_ = hasColumns ? std::move(plan) : nullptr;
  }
  if (!hasColumns) return;
  if (!workersStarted_) StartWorkers();
  workCv_.notify_all();
}

bool ColumnPipeline::CanClaim() const {
  if (stop_ || !plan_ || nextClaim_ > plan_->lastColumn()) return false;
  // Claim a whole batch when it fits into the ring, or the rest of the plan
  // when that does: waking a worker for a single free slot would split its
  // batches.
  const int limit = nextTake_ + ringSize_;
  return nextClaim_ + kBatchColumns <= limit || plan_->lastColumn() < limit;
}

void ColumnPipeline::WorkerLoop() {
  std::vector<StoredCount> buffers[kBatchColumns];
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (!stop_ && !CanClaim()) {
      ++idleWorkers_;
      workCv_.wait(lock, [this] { return stop_ || CanClaim(); });
      --idleWorkers_;
    }
    if (stop_) return;
    const std::shared_ptr<const ColumnPlan> plan = plan_;
    const std::uint64_t generation = generation_;
    const int first = nextClaim_;
    const int count =
        std::min({kBatchColumns, plan->lastColumn() - first + 1, nextTake_ + ringSize_ - first});
    nextClaim_ += count;

    lock.unlock();
    ComputeColumns(kernel_, *plan, first, count, buffers);
    lock.lock();

    if (generation != generation_) continue;  // the plan changed meanwhile
    for (int k = 0; k < count; ++k) {
      Slot& slot = ring_[static_cast<std::size_t>((first + k) % ringSize_)];
      slot.column = first + k;
      slot.generation = generation;
      slot.counts.swap(buffers[k]);
    }
    if (callerWaits_ >= first && callerWaits_ < first + count) readyCv_.notify_one();
  }
}

void ColumnPipeline::Take(int column, std::vector<StoredCount>& out) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (workers_.empty()) {
    // No worker thread could be started: compute the column here.
    const std::shared_ptr<const ColumnPlan> plan = plan_;
    nextTake_ = column + 1;
    lock.unlock();
    ComputeColumns(kernel_, *plan, column, 1, &out);
    return;
  }
  Slot& slot = ring_[static_cast<std::size_t>(column % ringSize_)];
  const auto ready = [&] { return slot.column == column && slot.generation == generation_; };
  if (!ready()) {
    callerWaits_ = column;
    readyCv_.wait(lock, ready);
    callerWaits_ = -1;
  }
  out.swap(slot.counts);
  slot.column = -1;
  nextTake_ = column + 1;
  const bool wake = idleWorkers_ > 0 && CanClaim();
  lock.unlock();
  if (wake) workCv_.notify_all();
}

}  // namespace zelvar
