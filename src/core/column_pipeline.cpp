#include "core/column_pipeline.h"

#include <algorithm>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

#include "core/kernels/escape.h"
#include "core/kernels/escape_finish.h"
#include "core/smooth_colors.h"

namespace zelvar {

int WorkerThreads(int requested) {
  if (requested > 0) return requested;
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

namespace {

constexpr int kMinRingColumns = 128;

// Computes columns first .. first + count - 1 of the plan into buffers[0..]
// (and, for a plan that takesZ, each pixel's z into z[0..]; for one that
// hands its values to the caller, their smooth values into values[0..]).
void ComputeColumns(Kernel kernel, const ColumnPlan& plan, int first, int count,
                    StoredCount* const* buffers, double* const* z, double* const* values) {
  ColumnBatch batch;
  batch.exponent = plan.exponent;
  batch.maxRepeat = plan.maxRepeat;
  batch.julia = plan.julia;
  batch.juliaReal = plan.juliaReal;
  batch.juliaImag = plan.juliaImag;
  batch.ci = plan.ci.data();
  batch.rows = plan.rows();
  batch.cr = plan.cr.data() + (first - plan.firstColumn);
  batch.columns = count;
  batch.counts = buffers;
  const bool takesZ = plan.takesZ();
  if (takesZ) batch.escapeZ = z;
  CountColumns(kernel, batch);
  if (plan.valuesToCaller()) {
    const int rows = plan.rows();
    for (int k = 0; k < count; ++k) {
      const EscapedColumn column{
          plan.exponent,  plan.cr[static_cast<std::size_t>(first + k - plan.firstColumn)],
          plan.ci.data(), buffers[k],
          z[k],           z[k] + rows,
          rows,           {plan.julia, plan.juliaReal, plan.juliaImag}};
      FinishEscapeValues(kernel, column, values[k]);
    }
    return;
  }
  if (plan.workersPaint()) {
    for (int k = 0; k < count; ++k) {
      const ColumnPoints points{
          plan.exponent,           plan.cr[static_cast<std::size_t>(first + k - plan.firstColumn)],
          plan.ci.data(),          {plan.julia, plan.juliaReal, plan.juliaImag},
          takesZ ? z[k] : nullptr, kernel};
      PaintColumn(plan.paintInto, *plan.colors, plan.maxRepeat, first + k, buffers[k], plan.rows(),
                  plan.background, &points);
    }
  }
}

}  // namespace

void PaintColumn(const PixelRows& target, const ColorTable& colors, int maxRepeat, int px,
                 const StoredCount* counts, int rows, std::optional<PackedColor> background,
                 const ColumnPoints* points) {
  if (px < 0 || px >= target.width) return;
  const int visible = std::min(rows, target.height);
  if (visible <= 0) return;
  // Through a local pointer: byte stores through the target could alias its
  // own size fields, which the compiler would then reload for every pixel.
  std::uint8_t* pixel = target.pixels + 3 * static_cast<std::size_t>(px);
  const std::size_t stride = target.stride;
  if (colors.smooth && points != nullptr) {
    // The values of the whole column at once, each pixel's PixelColorOf
    // colour: as the workers finished them, or from the z the kernel handed
    // over, or else by repeating the counts' evaluations (EscapeValues).
    const double* columnValues = points->values;
    if (columnValues == nullptr) {
      static thread_local std::vector<double> values;
      values.resize(static_cast<std::size_t>(visible));
      if (points->escapeZ != nullptr) {
        // The buffer holds the z of all `rows` rows; only the visible ones
        // are finished.
        const EscapedColumn column{points->exponent, points->cr,      points->ci,
                                   counts,           points->escapeZ, points->escapeZ + rows,
                                   visible,          points->julia};
        FinishEscapeValues(points->kernel, column, values.data());
      } else {
        EscapeValues(points->exponent, points->cr, points->ci, counts, visible, values.data(),
                     points->julia);
      }
      columnValues = values.data();
    }
    // The colours of the column's values at once (SmoothColorsOf), an
    // escaping pixel's taken, every other one's the background when given.
    static thread_local std::vector<PackedColor> smooth;
    smooth.resize(static_cast<std::size_t>(visible));
    SmoothColorsOf(colors, maxRepeat, columnValues, visible, smooth.data());
    for (int py = 0; py < visible; ++py, pixel += stride) {
      if (counts[py] >= 0) {
        StoreBgr(pixel, smooth[static_cast<std::size_t>(py)]);
      } else if (background) {
        StoreBgr(pixel, *background);
      }
    }
    return;
  }
  for (int py = 0; py < visible; ++py, pixel += stride) {
    std::optional<PackedColor> color = ColorOfCount(colors, maxRepeat, counts[py]);
    if (!color) color = background;
    if (color) StoreBgr(pixel, *color);
  }
}

ColumnPipeline::ColumnPipeline(Kernel kernel, int threads)
    : kernel_(kernel),
      threads_(std::max(threads, 1)),
      // Room for every worker's batch twice over, so that workers never wait
      // for each other's slots while the caller keeps up.
      ringSize_(std::max(kMinRingColumns, 2 * kColumnsPerClaim * std::max(threads, 1))),
      ring_(static_cast<std::size_t>(ringSize_)),
      workerBuffers_(static_cast<std::size_t>(threads_)) {}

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
      workers_.emplace_back(&ColumnPipeline::WorkerLoop, this, i);
    } catch (const std::system_error&) {
      // Out of threads: the ones started do the work, and with none at all
      // Take computes each column on the calling thread.
      break;
    }
  }
}

void ColumnPipeline::ReserveRows(int rows, bool z, bool values,
                                 std::unique_lock<std::mutex>& lock) {
  if (rows <= rowsCapacity_ && memory_ && (hasZ_ || !z) && (hasValues_ || !values)) return;
  // A worker still computing an old plan's batch writes into its buffers:
  // wait until it has finished before the memory goes.
  idleCv_.wait(lock, [this] { return computing_ == 0; });
  const std::size_t columns = static_cast<std::size_t>(bufferColumns());
  const std::size_t perColumn = static_cast<std::size_t>(std::max(rows, 1));
  // The z and value buffers first, so that their doubles are aligned, then
  // the counts.
  const std::size_t zBytes =
      z ? static_cast<std::size_t>(zColumns()) * 2 * perColumn * sizeof(double) : 0;
  const std::size_t valueBytes =
      values ? static_cast<std::size_t>(valueColumns()) * perColumn * sizeof(double) : 0;
  LargeBuffer memory =
      LargeBuffer::Allocate(zBytes + valueBytes + columns * perColumn * sizeof(StoredCount));
  if (!memory) throw std::bad_alloc();
  double* nextZ = z ? reinterpret_cast<double*>(memory.data()) : nullptr;
  const auto takeZ = [&] {
    double* buffer = nextZ;
    if (nextZ != nullptr) nextZ += 2 * perColumn;
    return buffer;
  };
  double* nextValues = values ? reinterpret_cast<double*>(memory.data() + zBytes) : nullptr;
  const auto takeValues = [&] {
    double* buffer = nextValues;
    if (nextValues != nullptr) nextValues += perColumn;
    return buffer;
  };
  StoredCount* next = reinterpret_cast<StoredCount*>(memory.data() + zBytes + valueBytes);
  const auto take = [&] {
    StoredCount* buffer = next;
    next += perColumn;
    return buffer;
  };
  for (Slot& slot : ring_) {
    slot = {-1, 0, take()};
    slot.values = takeValues();
  }
  for (Buffers& buffers : workerBuffers_) {
    for (StoredCount*& buffer : buffers.batch) buffer = take();
    for (double*& buffer : buffers.z) buffer = takeZ();
    for (double*& buffer : buffers.values) buffer = takeValues();
  }
  taken_ = take();
  takenZ_ = takeZ();
  takenValues_ = takeValues();
  takenHasValues_ = false;
  memory_ = std::move(memory);
  rowsCapacity_ = static_cast<int>(perColumn);
  hasZ_ = z;
  hasValues_ = values;
}

void ColumnPipeline::Start(std::shared_ptr<const ColumnPlan> plan, int from) {
  if (plan && from < 0) from = plan->firstColumn;
  const bool hasColumns =
      plan && plan->columns() > 0 && from >= plan->firstColumn && from <= plan->lastColumn();
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // A new generation: whatever is in the ring or still being computed
    // belongs to the old plan and is discarded when it arrives.
    ++generation_;
    plan_ = nullptr;
    if (hasColumns) ReserveRows(plan->rows(), plan->takesZ(), plan->valuesToCaller(), lock);
    nextClaim_ = nextTake_ = hasColumns ? from : 0;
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
  return nextClaim_ + kColumnsPerClaim <= limit || plan_->lastColumn() < limit;
}

void ColumnPipeline::WorkerLoop(int worker) {
  Buffers& buffers = workerBuffers_[static_cast<std::size_t>(worker)];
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
        std::min({kColumnsPerClaim, plan->lastColumn() - first + 1, nextTake_ + ringSize_ - first});
    nextClaim_ += count;
    ++computing_;

    lock.unlock();
    ComputeColumns(kernel_, *plan, first, count, buffers.batch, buffers.z, buffers.values);
    lock.lock();

    if (--computing_ == 0) idleCv_.notify_all();
    if (generation != generation_) continue;  // the plan changed meanwhile
    for (int k = 0; k < count; ++k) {
      Slot& slot = ring_[static_cast<std::size_t>((first + k) % ringSize_)];
      slot.column = first + k;
      slot.generation = generation;
      std::swap(slot.counts, buffers.batch[k]);
      std::swap(slot.values, buffers.values[k]);
    }
    if (callerWaits_ >= first && callerWaits_ < first + count) readyCv_.notify_one();
  }
}

const StoredCount* ColumnPipeline::Take(int column, int wakeAt) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (workers_.empty()) {
    // No worker thread could be started: compute the column here.
    const std::shared_ptr<const ColumnPlan> plan = plan_;
    nextTake_ = column + 1;
    lock.unlock();
    ComputeColumns(kernel_, *plan, column, 1, &taken_, &takenZ_, &takenValues_);
    takenHasValues_ = plan->valuesToCaller();
    return taken_;
  }
  const auto ready = [this](int c) {
    const Slot& s = ring_[static_cast<std::size_t>(c % ringSize_)];
    return s.column == c && s.generation == generation_;
  };
  if (!ready(column)) {
    // Columns are claimed in order, so once wakeAt's batch is in, the
    // column's own is in or being finished by another worker.
    if (wakeAt > column && wakeAt - column < ringSize_ && wakeAt <= plan_->lastColumn()) {
      callerWaits_ = wakeAt;
      readyCv_.wait(lock, [&] { return ready(wakeAt) || ready(column); });
    }
    callerWaits_ = column;
    readyCv_.wait(lock, [&] { return ready(column); });
    callerWaits_ = -1;
  }
  Slot& slot = ring_[static_cast<std::size_t>(column % ringSize_)];
  // The caller's previous column goes back into the ring for a worker.
  std::swap(slot.counts, taken_);
  std::swap(slot.values, takenValues_);
  takenHasValues_ = plan_->valuesToCaller();
  slot.column = -1;
  nextTake_ = column + 1;
  const bool wake = idleWorkers_ > 0 && CanClaim();
  lock.unlock();
  if (wake) workCv_.notify_all();
  return taken_;
}

}  // namespace zelvar
