// The fast scan: the same contract and bit-identical pixels as ScanPlane,
// with columns computed ahead by vector kernels on worker threads while the
// calling thread delivers them in order and calls columnDone after each.
#pragma once

#include "core/scan.h"

namespace zelvar {

/// As ScanPlane. threads: worker threads, 0 = one per processor. Settings
/// that the plain scan reads per column (Ims, ScreenHeight, MaxRepeat) are
/// checked as each column is delivered; a column computed with values that
/// have since changed is recomputed. No worker outlives the call.
void ScanPlaneFast(const RenderSettings& settings, const ColorTable& table, Canvas& canvas,
                   ScanState& state, const ColumnDoneFn& columnDone, int threads = 0);

}  // namespace zelvar
