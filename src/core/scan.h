// ScanPlane: walks the picture column by column, top to bottom within a
// column, and paints each escaping pixel with its ColorTable colour.
#pragma once

#include <functional>

#include "canvas/canvas.h"
#include "core/color_table.h"
#include "core/settings.h"

namespace zelvar {

/// The working values of the scan. They exist once in the program and are
/// shared by every run, also by a run nested inside another: when a nested
/// scan returns, the interrupted one continues from the shared px (one past
/// the nested scan's last column) and cr.
struct ScanState {
  double dx = 0;  ///< column step (realEnd - realStart) / width
  double dy = 0;  ///< row step (imagEnd - imagStart) / height
  double cr = 0;  ///< real part of C of the current column
  double ci = 0;  ///< imaginary part of C of the current row
  int px = 0;     ///< current column
  int py = 0;     ///< current row
};

/// Called after every finished column with its index, on the calling
/// thread. Returns false when the program is ending: the scan then returns
/// at once without painting another column.
using ColumnDoneFn = std::function<bool(int px)>;

/// The start shared by every scan: sets the steps dx and dy and the first
/// column's real part in the shared state, and returns the exponent (settings.exponent),
/// or 0 when it is not 2, 3, 4 or 6 and the scan must paint nothing.
int BeginScan(const RenderSettings& settings, ScanState& state);

/// The plain reference scan. Reads realStart, realEnd, imagEnd, exponent, width and
/// the Julia fields once at its start (a Julia scan counts each pixel with
/// JuliaEscapeCount from the pixel's point); imagStart and height at the start of every column;
/// maxRepeat for every pixel. Returns at once, touching nothing, for an exponent other than 2, 3, 4
/// or 6.
void ScanPlane(const RenderSettings& settings, const ColorTable& table, Canvas& canvas,
               ScanState& state, const ColumnDoneFn& columnDone);

}  // namespace zelvar
