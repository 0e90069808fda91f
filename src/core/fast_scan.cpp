// TEMPORARY placeholder, replaced by the real implementation.
#include "core/fast_scan.h"

namespace zelvar {
void ScanPlaneFast(const RenderSettings& settings, const ColorTable& table, Canvas& canvas,
                   ScanState& state, const ColumnDoneFn& columnDone, int) {
  ScanPlane(settings, table, canvas, state, columnDone);
}
}  // namespace zelvar
