#include "core/band_scan.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <thread>

#include "canvas/canvas.h"
#include "core/column_pipeline.h"
#include "core/deep_counts.h"
#include "core/deep_view.h"
#include "core/kernels/escape.h"
#include "core/kernels/escape_finish.h"
#include "core/scan.h"
#include "core/view_step.h"

namespace zelvar {
namespace {

void PaintPixel(std::uint8_t* row, int x, PackedColor color) {
  StoreBgr(row + 3 * static_cast<std::size_t>(x), color);
}

void FillBackground(std::uint8_t* pixels, std::size_t stride, int width, int rows,
                    PackedColor color) {
  if (rows <= 0) return;
  std::memset(pixels, 0, stride);
  for (int x = 0; x < width; ++x) PaintPixel(pixels, x, color);
  for (int y = 1; y < rows; ++y) {
    std::memcpy(pixels + static_cast<std::size_t>(y) * stride, pixels, stride);
  }
}

// Columns the calling thread waits for at a time while the workers paint.
constexpr int kColumnsPerWake = 32;

ColorTable PaletteTable(const View& view) {
  ColorTable table{};
  BuildColorTable(view.palette, view.maxRepeat, table);
  table.smooth = view.smooth;
  return table;
}

}  // namespace

int BandRows(int width, int height, std::size_t budgetBytes) {
  const std::size_t rows = budgetBytes / CanvasStride(std::max(width, 1));
  return static_cast<int>(
      std::clamp<std::size_t>(rows, 1, static_cast<std::size_t>(std::max(height, 1))));
}

BandScanner::BandScanner(const View& view, const BandScanOptions& options)
    : BandScanner(view, PaletteTable(view), options) {}

BandScanner::BandScanner(const View& view, const ColorTable& table, const BandScanOptions& options)
    : settings_(SettingsOf(view)),
      table_(table),
      options_(options),
      stride_(CanvasStride(view.width)) {
  // The whole scan's own start gives the steps, the first column's real
  // part and the exponent.
  ScanState start;
  exponent_ = BeginScan(settings_, start);
  rowStep_ = start.dy;
  columnReal_.resize(static_cast<std::size_t>(std::max(settings_.width, 0)));
  double cr = start.cr;
  for (double& value : columnReal_) {
    value = cr;
    cr = NextPosition(cr, start.dx);
  }
  reachedRow_ = 0;
  reachedImag_ = settings_.imagStart;
  if (exponent_ != 0 && UsesDeepArithmetic(view)) {
    deep_ = std::make_unique<DeepCounts>(view, !options_.fast, options_.threads, options_.kernel);
  }
}

BandScanner::~BandScanner() = default;

double BandScanner::RowPosition(int row) {
  if (row < reachedRow_) {
    reachedRow_ = 0;
    reachedImag_ = settings_.imagStart;
  }
  reachedImag_ = PositionAt(reachedImag_, rowStep_, row - reachedRow_);
  reachedRow_ = row;
  return reachedImag_;
}

void BandScanner::ScanRows(int firstRow, int rows, std::uint8_t* pixels) {
  FillBackground(pixels, stride_, settings_.width, rows, EffectiveBackground(settings_));
  if (exponent_ == 0 || rows <= 0) return;
  // Each piece starts where the one before it ended (RowPosition), so the
  // pieces' rows are the band's rows exactly.
  const int piece = PieceRows();
  for (int done = 0; done < rows; done += piece) {
    if (deep_) {
      ScanDeepPiece(firstRow + done, std::min(piece, rows - done),
                    pixels + static_cast<std::size_t>(done) * stride_);
      continue;
    }
    ScanPiece(firstRow + done, std::min(piece, rows - done),
              pixels + static_cast<std::size_t>(done) * stride_);
  }
}

int BandScanner::PieceRows() {
  // Per row: a count for every column buffer that the counting holds at
  // once (the reference path one column, the fast path its pipeline's), and
  // the row's imaginary part.
  // With smooth colours the fast path's workers also hold each pixel's z.
  std::size_t columns = 1;
  if (deep_) {
    // A count for every pixel of the piece.
    const std::size_t perRow = static_cast<std::size_t>(settings_.width) * sizeof(StoredCount);
    return static_cast<int>(std::clamp<std::size_t>(options_.countBudget / perRow, 1,
                                                    static_cast<std::size_t>(settings_.height)));
  }
  // The reference path's one column of z.
  std::size_t zColumns = table_.smooth ? 1 : 0;
  if (options_.fast) {
    if (!pipeline_) {
      kernel_ = ResolveKernel(options_.kernel);
      pipeline_ = std::make_unique<ColumnPipeline>(kernel_, WorkerThreads(options_.threads));
    }
    columns = static_cast<std::size_t>(pipeline_->bufferColumns());
    if (table_.smooth) zColumns = static_cast<std::size_t>(pipeline_->zColumns());
  }
  const std::size_t perRow =
      columns * sizeof(StoredCount) + zColumns * 2 * sizeof(double) + sizeof(double);
  return static_cast<int>(std::clamp<std::size_t>(options_.countBudget / perRow, 1,
                                                  static_cast<std::size_t>(settings_.height)));
}

void BandScanner::ScanPiece(int firstRow, int rows, std::uint8_t* pixels) {
  const int width = settings_.width;

  // The band's imaginary parts, and the one after its last row (which the
  // next band starts from).
  std::vector<double> ci(static_cast<std::size_t>(rows) + 1);
  ci[0] = RowPosition(firstRow);
  for (std::size_t y = 1; y < ci.size(); ++y) ci[y] = NextPosition(ci[y - 1], rowStep_);
  reachedRow_ = firstRow + rows;
  reachedImag_ = ci.back();

  const int maxRepeat = settings_.maxRepeat;
  // The rows' imaginary parts, for smooth colouring (the fast path hands
  // `ci` to its plan).
  const double* rowImag = ci.data();
  std::vector<double> values;
  // With `z` (each row's z as PixelCountAndZ gives it, real parts then
  // imaginary), the values are finished from it; else the counts'
  // evaluations are repeated (EscapeValues).
  auto paintColumn = [&](int x, const StoredCount* counts, const double* z = nullptr) {
    if (table_.smooth) {
      // The values of the whole column at once, each pixel's PixelColorOf
      // colour.
      values.resize(static_cast<std::size_t>(rows));
      const double cr = columnReal_[static_cast<std::size_t>(x)];
      const JuliaConstant julia{settings_.julia, settings_.juliaReal, settings_.juliaImag};
      if (z != nullptr) {
        FinishEscapeValues(Kernel::kPlain,
                           {exponent_, cr, rowImag, counts, z, z + rows, rows, julia},
                           values.data());
      } else {
        EscapeValues(exponent_, cr, rowImag, counts, rows, values.data(), julia);
      }
      for (int y = 0; y < rows; ++y) {
        if (counts[y] >= 0) {
          PaintPixel(pixels + static_cast<std::size_t>(y) * stride_, x,
                     SmoothColorOf(table_, maxRepeat, values[static_cast<std::size_t>(y)]));
        }
      }
      return;
    }
    for (int y = 0; y < rows; ++y) {
      if (const std::optional<PackedColor> color = ColorOfCount(table_, maxRepeat, counts[y])) {
        PaintPixel(pixels + static_cast<std::size_t>(y) * stride_, x, *color);
      }
    }
  };

  if (!options_.fast) {
    // The reference counts, pixel by pixel; with smooth colours each
    // pixel's z comes with its count, so that no evaluation is repeated.
    counts_.resize(static_cast<std::size_t>(rows));
    if (table_.smooth) z_.resize(2 * static_cast<std::size_t>(rows));
    for (int x = 0; x < width; ++x) {
      const double cr = columnReal_[static_cast<std::size_t>(x)];
      for (int y = 0; y < rows; ++y) {
        const double pi = ci[static_cast<std::size_t>(y)];
        StoredCount& count = counts_[static_cast<std::size_t>(y)];
        if (table_.smooth) {
          count = PixelCountAndZ(
              exponent_, settings_.julia, settings_.juliaReal, settings_.juliaImag, cr, pi,
              maxRepeat, z_[static_cast<std::size_t>(y)], z_[static_cast<std::size_t>(rows + y)]);
        } else {
          count = PixelCount(exponent_, settings_.julia, settings_.juliaReal, settings_.juliaImag,
                             cr, pi, maxRepeat);
        }
      }
      paintColumn(x, counts_.data(), table_.smooth ? z_.data() : nullptr);
    }
    return;
  }

  auto plan = std::make_shared<ColumnPlan>();
  plan->exponent = exponent_;
  plan->maxRepeat = maxRepeat;
  plan->julia = settings_.julia;
  plan->juliaReal = settings_.juliaReal;
  plan->juliaImag = settings_.juliaImag;
  plan->firstColumn = 0;
  plan->cr = columnReal_;
  plan->ci = std::move(ci);
  rowImag = plan->ci.data();
  if (table_.smooth) {
    // The workers paint the smooth colours, finishing each pixel's value
    // from the z the kernel hands over; this thread only waits for the
    // columns, a burst at a time.
    plan->paintInto = {pixels, stride_, width, rows};
    plan->colors = &table_;
    pipeline_->Start(plan);
    for (int x = 0; x < width; ++x) {
      pipeline_->Take(x, std::min(x + kColumnsPerWake - 1, width - 1));
    }
    return;
  }
  pipeline_->Start(plan);
  for (int x = 0; x < width; ++x) paintColumn(x, pipeline_->Take(x));
}

void BandScanner::ScanDeepPiece(int firstRow, int rows, std::uint8_t* pixels) {
  const std::size_t width = static_cast<std::size_t>(settings_.width);
  counts_.resize(width * static_cast<std::size_t>(rows));
  deep_->CountRows(firstRow, rows, counts_.data());
  if (options_.recomputed != nullptr && deep_->recomputed() != deepRecomputed_) {
    options_.recomputed->fetch_add(deep_->recomputed() - deepRecomputed_);
    deepRecomputed_ = deep_->recomputed();
  }
  // Deep pictures take the colours of the bands (ColorOfCount), smooth or
  // not: the smooth value needs the escaping z in double arithmetic.
  for (int y = 0; y < rows; ++y) {
    std::uint8_t* row = pixels + static_cast<std::size_t>(y) * stride_;
    const StoredCount* rowCounts = counts_.data() + static_cast<std::size_t>(y) * width;
    for (std::size_t x = 0; x < width; ++x) {
      if (const std::optional<PackedColor> color =
              ColorOfCount(table_, settings_.maxRepeat, rowCounts[x])) {
        PaintPixel(row, static_cast<int>(x), *color);
      }
    }
  }
}

}  // namespace zelvar
