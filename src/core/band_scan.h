// BandScanner: the picture of a view rendered a band of rows at a time, so a
// picture far larger than memory can be written out as it is computed.
//
// The pixels are exactly those of the whole-picture scan (ScanPlane). That
// scan forms column x's real part by adding the column step to realStart x
// times, and row y's imaginary part by adding the row step to imagStart y
// times (the same values in every column). A band that starts at row y0
// therefore starts from the imaginary part the scan reaches at row y0 by
// those same additions, never from imagStart + y0 * step, and every column
// keeps the real part the scan gives it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/color_table.h"
#include "core/kernels/kernels.h"
#include "core/settings.h"
#include "core/view.h"

namespace zelvar {

class ColumnPipeline;
class DeepCounts;

/// Default budget of a scanner's escape counts (BandScanOptions::
/// countBudget): a band's memory is then its pixels and at most this much.
inline constexpr std::size_t kCountBudgetBytes = 4u << 20;

/// How a band scanner computes its counts.
struct BandScanOptions {
  /// false: EscapeCount pixel by pixel on the calling thread (the reference);
  /// true: the column kernels on worker threads.
  bool fast = true;
  /// Worker threads of the fast path; 0 or less means one per processor.
  int threads = 0;
  /// Column kernel of the fast path; an unrunnable one falls back to the best.
  Kernel kernel = Kernel::kBest;
  /// Bytes of escape counts (and row positions) a scanner holds at once; a
  /// band with more rows is counted in pieces of rows that fit. The counts
  /// take a few bytes per row for each column the workers may hold, so
  /// without this a tall, narrow band would need several times its pixels.
  std::size_t countBudget = kCountBudgetBytes;
  /// When not null, a deep picture adds here the pixels its perturbation
  /// could not vouch for and that were counted by brute force instead
  /// (shared by every scanner of a run, so it is atomic).
  std::atomic<long long>* recomputed = nullptr;
};

/// The largest band a scanner is asked for when the caller lets it choose:
/// rows of `width` pixels that fit into `budgetBytes` of B, G, R rows, at
/// least 1 and at most `height`.
int BandRows(int width, int height, std::size_t budgetBytes);

/// Default pixel budget of one band (BandRows): a gigapixel poster stays far
/// below a quarter of a gibibyte in all.
inline constexpr std::size_t kBandBudgetBytes = 48u << 20;

class BandScanner {
 public:
  /// Scans `view` (its palette's words read already, unless B/W). width and
  /// height may exceed a canvas's limit; both must be at least 1.
  explicit BandScanner(const View& view, const BandScanOptions& options = {});
  /// Scans `view` with the colours of `table` instead of its palette's (the
  /// whole scan's table, whatever its slots hold).
  BandScanner(const View& view, const ColorTable& table, const BandScanOptions& options = {});
  ~BandScanner();
  BandScanner(const BandScanner&) = delete;
  BandScanner& operator=(const BandScanner&) = delete;

  int width() const { return settings_.width; }
  int height() const { return settings_.height; }
  /// Bytes from one row of a band to the next: CanvasStride(width()).
  std::size_t stride() const { return stride_; }

  /// Paints rows firstRow .. firstRow + rows - 1 (within the picture) into
  /// `pixels`, rows * stride() bytes laid out as a canvas's rows: the
  /// background (EffectiveBackground), every escaping pixel in its
  /// ColorOfCount colour, zero padding. Bands may come in any order; in
  /// order from the top each costs only its own rows. An exponent other
  /// than 2, 3, 4 or 6 paints the background only, as the whole scan
  /// leaves the background alone then. The memory beyond `pixels` stays
  /// within the options' countBudget (and a row's worth), however many
  /// rows the band has.
  void ScanRows(int firstRow, int rows, std::uint8_t* pixels);

 private:
  // Rows counted at a time: as many as the count budget holds.
  int PieceRows();
  // ScanRows for rows whose counts fit the budget; the background is
  // painted already.
  void ScanPiece(int firstRow, int rows, std::uint8_t* pixels);
  // ScanPiece of a deep view.
  void ScanDeepPiece(int firstRow, int rows, std::uint8_t* pixels);

  // Imaginary part of `row` by the scan's repeated addition, continuing
  // from the last row reached when the row lies at or after it.
  double RowPosition(int row);

  const RenderSettings settings_;
  const ColorTable table_;
  const BandScanOptions options_;
  const std::size_t stride_;
  int exponent_ = 0;  // 0: unsupported, nothing painted
  double rowStep_ = 0;
  std::vector<double> columnReal_;  // real part of every column
  int reachedRow_ = 0;              // row whose imaginary part is reachedImag_
  double reachedImag_ = 0;
  // A deep view's counts (UsesDeepArithmetic); null for a double view.
  std::unique_ptr<DeepCounts> deep_;
  long long deepRecomputed_ = 0;              // of deep_, added to options_.recomputed
  std::unique_ptr<ColumnPipeline> pipeline_;  // fast path only, made at first use
  Kernel kernel_ = Kernel::kPlain;
  std::vector<StoredCount> counts_;
  // The reference path's z of one column (real parts, then imaginary) for
  // smooth colours.
  std::vector<double> z_;
};

}  // namespace zelvar
