#include "core/fast_scan.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "base/same_bits.h"
#include "core/column_pipeline.h"
#include "core/view_step.h"

namespace zelvar {
namespace {

// Columns planned at once. A plan's real parts are formed on the calling
// thread in one go; bounding them keeps a plan cheap to remake when a
// setting changes mid-scan, at the price of one column computed on the
// calling thread each time a plan runs out.
constexpr int kPlanColumns = 4096;

// The least time the rest of a picture must be expected to take on the
// calling thread for worker threads to be started: below it, their start,
// their memory and the hand-over of columns cost more than they save (a
// 1024 x 768 picture of quick escapes takes about 2 ms on one thread).
constexpr std::chrono::microseconds kWorkersWorthIt{2500};

// Columns reported per wake-up when the workers paint: a caller that only
// reports sleeps until this many more are in (every wake-up costs a system
// call on each side, and the reports need no finer grain).
constexpr int kColumnsPerReport = 32;

// Everything the counts of the current column depend on, read where the
// plain scan reads it: the shared state and the settings it reads per column.
struct ColumnKey {
  double cr;
  double dx;  // for the real parts of the columns after it
  double dy;
  double ims;
  int rows;
  int maxRepeat;
};

ColumnKey CurrentKey(const RenderSettings& settings, const ScanState& s) {
  return {s.cr, s.dx, s.dy, settings.imagStart, std::max(settings.height, 0), settings.maxRepeat};
}

// Whether the pipeline's next column, planned with `plannedWith`, is column
// px as the current values give it. The values are compared bit for bit: a
// different zero or NaN is a different value. A nested run can move px
// anywhere, even onto an earlier column with equal values (dx = 0), so px
// must also be the column the pipeline delivers next.
bool PlanHolds(const ColumnPlan& plan, const ColumnKey& plannedWith, int next, int px,
               const ColumnKey& key) {
  if (px != next || px > plan.lastColumn()) return false;
  return SameBits(plan.cr[static_cast<std::size_t>(px - plan.firstColumn)], key.cr) &&
         SameBits(plannedWith.dx, key.dx) && SameBits(plannedWith.dy, key.dy) &&
         SameBits(plannedWith.ims, key.ims) && plannedWith.rows == key.rows &&
         plannedWith.maxRepeat == key.maxRepeat;
}

// The plan of the columns after px (at most kPlanColumns, none past
// lastColumn), made from the current values exactly as the plain scan would
// form them: cr by adding dx to the current cr column after column, ci by
// adding dy to imagStart row after row.
std::shared_ptr<ColumnPlan> MakePlan(int exponent, const ColumnKey& key, int px, int lastColumn) {
  auto plan = std::make_shared<ColumnPlan>();
  plan->exponent = exponent;
  plan->maxRepeat = key.maxRepeat;
  plan->firstColumn = px + 1;
  const int columns = std::clamp(lastColumn - px, 0, kPlanColumns);
  plan->cr.resize(static_cast<std::size_t>(columns));
  double cr = key.cr;
  for (double& value : plan->cr) {
    cr = NextPosition(cr, key.dx);
    value = cr;
  }
  plan->ci.resize(static_cast<std::size_t>(key.rows) + 1);
  double ci = key.ims;
  for (double& value : plan->ci) {
    value = ci;
    ci = NextPosition(ci, key.dy);
  }
  return plan;
}

}  // namespace

void ScanPlaneFast(const RenderSettings& settings, const ColorTable& table, Canvas& canvas,
                   ScanState& s, const ColumnDoneFn& columnDone, const FastScanOptions& options) {
  // The start of the scan is the plain scan's, value for value.
  const int exponent = BeginScan(settings, s);
  if (exponent == 0) return;

  const bool julia = settings.julia;
  const double juliaReal = settings.juliaReal;
  const double juliaImag = settings.juliaImag;
  const int lastColumn = settings.width - 1;
  const Kernel kernel = ResolveKernel(options.kernel);
  const int threads = WorkerThreads(options.threads);
  // Declared before the loop so that every return joins the workers.
  ColumnPipeline pipeline(kernel, threads);
  const bool workersPaint = options.nothingChangesDuringScan;
  const std::optional<PackedColor> background = options.background;
  std::shared_ptr<const ColumnPlan> plan;
  ColumnKey plannedWith{};
  int next = 0;  // the column the pipeline delivers next
  // The current column's counts: from the pipeline, or from `own` when this
  // thread computes the column itself.
  const StoredCount* counts = nullptr;
  std::vector<StoredCount> own;
  // With smooth colours, each pixel's z of a column computed here, from
  // which its values are finished (the real parts, then the imaginary).
  std::vector<double> ownZ;
  const double* columnZ = nullptr;
  // With smooth colours painted here, the values the workers finished for
  // the current column.
  const double* columnValues = nullptr;

  // Columns are computed here, and no worker started, while the picture's
  // remaining columns at the mean cost of those computed here so far would
  // take less than kWorkersWorthIt.
  bool computeHere = options.cheapColumnsHere;
  bool workersRunning = false;  // the pipeline computes the current plan
  using Clock = std::chrono::steady_clock;
  Clock::duration timeHere{};
  int columnsHere = 0;

  // The loop runs on the shared px, as the plain scan's does: a run nested
  // inside columnDone moves it (and cr, dx, dy), and this scan continues from
  // there.
  for (s.px = 0; s.px <= lastColumn; ++s.px) {
    const ColumnKey key = CurrentKey(settings, s);
    bool painted = false;
    columnZ = nullptr;
    columnValues = nullptr;
    const bool holds = plan && PlanHolds(*plan, plannedWith, next, s.px, key);
    next = s.px + 1;
    if (holds && workersRunning) {
      const int wakeAt = std::min(s.px + kColumnsPerReport - 1, plan->lastColumn());
      counts = pipeline.Take(s.px, workersPaint ? wakeAt : s.px);
      columnValues = pipeline.TakenValues();
      painted = workersPaint;
    } else {
      if (!holds) {
        // The workers' columns (if any) were computed with other values.
        // They start over from the next column with the current values
        // while this thread computes the current column.
        auto fresh = MakePlan(exponent, key, s.px, lastColumn);
        // The Julia fields, read once at the scan's start with the exponent.
        fresh->julia = julia;
        fresh->juliaReal = juliaReal;
        fresh->juliaImag = juliaImag;
        if (workersPaint) {
          fresh->paintInto = RowsOf(canvas);
          fresh->colors = &table;
          fresh->background = background;
        } else {
          // This thread paints; the workers finish the smooth values, which
          // would otherwise be repeated here pixel by pixel.
          fresh->handsOverValues = table.smooth;
        }
        plan = fresh;
        plannedWith = key;
        workersRunning = !computeHere;
        if (workersRunning) pipeline.Start(fresh);
      }
      // The current column from the current values (when the plan holds,
      // they are the plan's values for it, bit for bit).
      own.resize(static_cast<std::size_t>(key.rows));
      StoredCount* column = own.data();
      ColumnBatch batch;
      batch.exponent = exponent;
      batch.maxRepeat = key.maxRepeat;
      batch.julia = julia;
      batch.juliaReal = juliaReal;
      batch.juliaImag = juliaImag;
      batch.ci = plan->ci.data();  // the current column's rows too
      batch.rows = key.rows;
      batch.cr = &key.cr;
      batch.columns = 1;
      batch.counts = &column;
      double* z = nullptr;
      if (table.smooth) {
        ownZ.resize(2 * static_cast<std::size_t>(key.rows));
        z = ownZ.data();
        batch.escapeZ = &z;
      }
      const Clock::time_point began = computeHere ? Clock::now() : Clock::time_point{};
      CountColumns(kernel, batch);
      counts = column;
      columnZ = z;
      // The cost of a column is the mean of those computed here so far (one
      // alone may have been interrupted), leaving out the scan's first
      // column, which pays for cold caches and fresh memory.
      if (computeHere && s.px > 0) {
        timeHere += Clock::now() - began;
        ++columnsHere;
      }
      if (computeHere && columnsHere > 0 &&
          timeHere / columnsHere * (lastColumn - s.px) > kWorkersWorthIt) {
        computeHere = false;
        if (s.px < plan->lastColumn()) {
          pipeline.Start(plan, s.px + 1);
          workersRunning = true;
        }
      }
    }

    // Rows below the canvas (height raised mid-run) are computed like
    // the others; painting leaves them out.
    if (!painted) {
      const ColumnPoints points{exponent, key.cr, plan->ci.data(), {julia, juliaReal, juliaImag},
                                columnZ,  kernel, columnValues};
      PaintColumn(canvas, table, key.maxRepeat, s.px, counts, key.rows, background, &points);
    }
    // The shared state ends the column as the plain scan leaves it.
    s.py = key.rows;
    s.ci = plan->ci[static_cast<std::size_t>(key.rows)];
    s.cr = NextPosition(s.cr, s.dx);
    if (columnDone && !columnDone(s.px)) return;
  }
}

void ScanPlaneFast(const RenderSettings& settings, const ColorTable& table, Canvas& canvas,
                   ScanState& state, const ColumnDoneFn& columnDone, int threads) {
  FastScanOptions options;
  options.threads = threads;
  ScanPlaneFast(settings, table, canvas, state, columnDone, options);
}

}  // namespace zelvar
