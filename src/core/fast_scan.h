// The fast scan: the same contract and bit-identical pixels as ScanPlane,
// with columns computed ahead by vector kernels on worker threads while the
// calling thread delivers them in order and calls columnDone after each.
#pragma once

#include <optional>

#include "core/kernels/kernels.h"
#include "core/scan.h"

namespace zelvar {

struct FastScanOptions {
  /// Worker threads; 0 or less means one per processor.
  int threads = 0;
  /// The column kernel; an unrunnable one falls back to the best.
  Kernel kernel = Kernel::kBest;
  /// The caller's promise that columnDone changes nothing the scan reads or
  /// writes (settings, shared state, canvas, colour table): no nested run,
  /// only reporting. The workers then paint each column as they finish it,
  /// and the calling thread, which only reports the columns in order, is
  /// woken once every few dozen columns instead of once a column. Pixels and
  /// the calls of columnDone are the same either way.
  bool nothingChangesDuringScan = false;
  /// The colour of the pixels that do not escape. Every pixel of the
  /// scanned columns is then painted, so the canvas need not be filled first
  /// (an unsupported exponent, which paints nothing, leaves the canvas as it
  /// is).
  std::optional<PackedColor> background;
  /// Columns are computed on the calling thread, and no worker is started,
  /// for as long as the rest of the picture, at the mean cost of the columns
  /// computed there so far (the cold first one left out), would take the
  /// calling thread a few milliseconds or less: a picture of quick escapes
  /// then costs no thread start. Tests turn it off to drive
  /// the workers with small pictures.
  bool cheapColumnsHere = true;
};

/// As ScanPlane. Settings that the plain scan reads per column (imagStart,
/// height, maxRepeat) and the shared state (px, cr, dx, dy) are checked
/// as each column is delivered; a column computed with values that have
/// since changed is recomputed, and the workers go on from the new values.
/// Pixels, the shared state and the calls of columnDone are exactly those of
/// ScanPlane. No worker outlives the call, whichever way it returns.
void ScanPlaneFast(const RenderSettings& settings, const ColorTable& table, Canvas& canvas,
                   ScanState& state, const ColumnDoneFn& columnDone,
                   const FastScanOptions& options);

/// As above with the best kernel. threads: worker threads, 0 = one per
/// processor.
void ScanPlaneFast(const RenderSettings& settings, const ColorTable& table, Canvas& canvas,
                   ScanState& state, const ColumnDoneFn& columnDone, int threads = 0);

}  // namespace zelvar
