// ColumnPipeline: worker threads that compute the columns of a scan ahead
// of the thread that paints them, into a bounded ring of count buffers.
//
// The painting thread describes the columns to compute with a ColumnPlan
// (everything a column's counts depend on, fixed when the plan is made) and
// takes the columns in order. When the values a column depends on change
// mid-scan, it makes a new plan and restarts the pipeline with it; columns
// computed for the old plan are thrown away. Workers touch nothing but their
// plan (immutable, shared) and the ring, which is guarded by one mutex.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/large_buffer.h"
#include "canvas/canvas.h"
#include "core/color_table.h"
#include "core/kernels/escape.h"
#include "core/kernels/kernels.h"

namespace zelvar {

/// Columns one worker claims at a time: its lanes then run on from one
/// column into the next instead of idling at the bottom of each column.
inline constexpr int kColumnsPerClaim = 8;

/// The columns firstColumn .. firstColumn + cr.size() - 1 of a scan, all with
/// the same rows.
/// The worker threads for a request of `requested`: itself, or one per
/// processor for 0 or less.
int WorkerThreads(int requested);

/// Rows of pixels laid out as a canvas's (B, G, R per pixel, `stride`
/// bytes from one row to the next): a canvas, or a band of a poster.
struct PixelRows {
  std::uint8_t* pixels = nullptr;
  std::size_t stride = 0;
  int width = 0;
  int height = 0;
};

/// The canvas's rows as it is now.
inline PixelRows RowsOf(Canvas& canvas) {
  return {canvas.PixelBytes(0, 0), canvas.stride(), canvas.width(), canvas.height()};
}

struct ColumnPlan {
  int exponent = 2;
  int maxRepeat = 511;
  /// The Julia set of K = (juliaReal, juliaImag), as ColumnBatch.
  bool julia = false;
  double juliaReal = 0;
  double juliaImag = 0;
  int firstColumn = 0;
  /// Real part of each column, formed by repeated addition of dx.
  std::vector<double> cr;
  /// Imaginary part of rows 0 .. rows, formed by repeated addition of dy
  /// from imagStart; the last one is the value after the column's last row.
  std::vector<double> ci;
  /// When its pixels are set, the worker that computes a column also paints
  /// it into these rows with `colors` (PaintColumn) before handing it over.
  /// Only for a scan in which nothing changes the settings, the rows or the
  /// colour table while it runs: a column is then painted exactly as the
  /// calling thread would paint it, by whichever thread has its counts in
  /// cache. With smooth colours the kernel hands over each pixel's z too
  /// (ColumnBatch::escapeZ), and the worker finishes the values from it.
  PixelRows paintInto;
  const ColorTable* colors = nullptr;
  /// With paintInto: the colour of the pixels that do not escape, or none to
  /// leave them as they are.
  std::optional<PackedColor> background;
  /// Without paintInto, for a caller that paints smooth colours itself: the
  /// worker that computes a column also finishes its smooth values (from the
  /// z its kernel hands over, FinishEscapeValues), which TakenValues gives
  /// with the counts, so the caller repeats no evaluation.
  bool handsOverValues = false;
  int rows() const { return static_cast<int>(ci.size()) - 1; }
  int columns() const { return static_cast<int>(cr.size()); }
  int lastColumn() const { return firstColumn + columns() - 1; }
  /// Whether the workers paint the columns.
  bool workersPaint() const { return paintInto.pixels != nullptr && colors != nullptr; }
  /// Whether the workers hand smooth values to the caller.
  bool valuesToCaller() const { return handsOverValues && !workersPaint(); }
  /// Whether the workers finish smooth values (to paint them or to hand
  /// them over), and so take each pixel's z.
  bool takesZ() const { return (workersPaint() && colors->smooth) || valuesToCaller(); }
};

/// The points of a column, which smooth colouring needs besides the counts.
struct ColumnPoints {
  int exponent = 2;
  /// Real part of the column.
  double cr = 0;
  /// Imaginary part of each row.
  const double* ci = nullptr;
  /// The Julia set's K, when the picture is one.
  JuliaConstant julia;
  /// When the kernel handed over each pixel's z (ColumnBatch::escapeZ): the
  /// column's, from which the values are finished (FinishEscapeValues with
  /// `kernel`) instead of repeating the counts' evaluations.
  const double* escapeZ = nullptr;
  Kernel kernel = Kernel::kBest;
  /// When they are finished already (ColumnPipeline::TakenValues): the
  /// column's smooth values, one a row, which are then painted as they are.
  const double* values = nullptr;
};

/// Paints column px from its counts (rows 0 .. rows - 1): each pixel whose
/// ColorOfCount has a colour takes it, every other one `background` when
/// given; rows and columns outside the target change nothing, as with
/// Canvas::SetPixel. With colors.smooth and `points`, escaping pixels take
/// their PixelColorOf colour instead.
void PaintColumn(const PixelRows& target, const ColorTable& colors, int maxRepeat, int px,
                 const StoredCount* counts, int rows,
                 std::optional<PackedColor> background = std::nullopt,
                 const ColumnPoints* points = nullptr);

/// PaintColumn into the canvas as it is now.
inline void PaintColumn(Canvas& canvas, const ColorTable& colors, int maxRepeat, int px,
                        const StoredCount* counts, int rows,
                        std::optional<PackedColor> background = std::nullopt,
                        const ColumnPoints* points = nullptr) {
  PaintColumn(RowsOf(canvas), colors, maxRepeat, px, counts, rows, background, points);
}

class ColumnPipeline {
 public:
  /// No thread starts and no memory is taken before the first plan with
  /// columns in it. threads is at least 1.
  ColumnPipeline(Kernel kernel, int threads);
  /// Stops the workers and joins them; a worker in the middle of a batch
  /// finishes it first.
  ~ColumnPipeline();
  ColumnPipeline(const ColumnPipeline&) = delete;
  ColumnPipeline& operator=(const ColumnPipeline&) = delete;

  /// Drops every column computed or being computed and has the workers
  /// compute the plan's columns in order from `from` (the plan's first column
  /// when -1). The next Take is of that column.
  void Start(std::shared_ptr<const ColumnPlan> plan, int from = -1);

  /// Waits for the next column of the current plan (column `column`, which
  /// must be the one after the last taken) and returns its plan.rows()
  /// counts, which stay valid until the next Take or Start. When the column
  /// is not in yet, the caller sleeps until the batch holding column
  /// `wakeAt` (at least `column`, less than a ring ahead, in the plan) is in,
  /// then until `column` is: a caller that reports its columns in bursts is
  /// woken once a burst instead of once a batch.
  const StoredCount* Take(int column, int wakeAt = -1);

  /// For a plan that handsOverValues: the smooth values of the column the
  /// last Take returned (EscapeValue of each row, the count's value for a
  /// negative count), valid as long as its counts. Null for other plans.
  const double* TakenValues() const { return takenHasValues_ ? takenValues_ : nullptr; }

  /// Column buffers of a plan's rows() counts each that the pipeline holds
  /// while it runs: the ring's, every worker's batch and the caller's.
  int bufferColumns() const { return ringSize_ + threads_ * kColumnsPerClaim + 1; }

  /// Columns of 2 * rows() doubles (each pixel's z) that the pipeline holds
  /// while it runs a plan that takesZ: every worker's batch and the
  /// caller's.
  int zColumns() const { return threads_ * kColumnsPerClaim + 1; }

  /// Columns of rows() doubles (smooth values) that the pipeline holds while
  /// it runs a plan that handsOverValues: as many as of counts.
  int valueColumns() const { return bufferColumns(); }

 private:
  struct Slot {
    int column = -1;
    std::uint64_t generation = 0;
    StoredCount* counts = nullptr;
    double* values = nullptr;  // for plans that hand over values
  };
  // Buffers: one column's counts each, all in one block.
  struct Buffers {
    StoredCount* batch[kColumnsPerClaim] = {};
    double* z[kColumnsPerClaim] = {};       // each pixel's z, for plans that take it
    double* values[kColumnsPerClaim] = {};  // for plans that hand over values
  };

  void StartWorkers();
  void WorkerLoop(int worker);
  bool CanClaim() const;
  // Makes every buffer hold at least `rows` counts, with `z` every z buffer
  // 2 * rows doubles, and with `values` every value buffer `rows` doubles.
  // Waits, with the lock held through `lock`, until no worker is computing
  // into the old ones.
  void ReserveRows(int rows, bool z, bool values, std::unique_lock<std::mutex>& lock);

  const Kernel kernel_;
  const int threads_;
  // Columns computed ahead at most: bounds the memory to ringSize_ columns.
  const int ringSize_;

  std::mutex mutex_;
  std::condition_variable workCv_;   // a worker may claim columns, or stop
  std::condition_variable readyCv_;  // the column the caller waits for is in
  std::condition_variable idleCv_;   // no worker computes any more
  std::shared_ptr<const ColumnPlan> plan_;
  std::uint64_t generation_ = 0;
  int nextClaim_ = 0;     // first column no worker has claimed
  int nextTake_ = 0;      // first column the caller has not taken
  int callerWaits_ = -1;  // the column the caller sleeps on, or -1
  int idleWorkers_ = 0;   // workers asleep on workCv_
  int computing_ = 0;     // workers computing a batch outside the lock
  bool stop_ = false;
  // The buffers: the ring's slots, each worker's batch, and the column the
  // caller holds; they trade buffers by pointer, never copying counts.
  LargeBuffer memory_;
  int rowsCapacity_ = 0;
  bool hasZ_ = false;       // the z buffers exist
  bool hasValues_ = false;  // the value buffers exist
  std::vector<Slot> ring_;
  std::vector<Buffers> workerBuffers_;
  StoredCount* taken_ = nullptr;
  double* takenZ_ = nullptr;       // z of the column the caller computes itself
  double* takenValues_ = nullptr;  // values of the caller's column
  bool takenHasValues_ = false;    // the last Take was of a plan that handsOverValues
  std::vector<std::thread> workers_;
  bool workersStarted_ = false;
};

}  // namespace zelvar
