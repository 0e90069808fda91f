#include "core/scan.h"

#include <optional>

#include "core/kernels/escape.h"
#include "core/view_step.h"

namespace zelvar {

int BeginScan(const RenderSettings& settings, ScanState& s) {
  s.dx = ColumnStep(settings);
  s.dy = RowStep(settings);
  s.cr = settings.realStart;
  const int exponent = settings.exponent;
  return IsSupportedExponent(exponent) ? exponent : 0;
}

void ScanPlane(const RenderSettings& settings, const ColorTable& table, Canvas& canvas,
               ScanState& s, const ColumnDoneFn& columnDone) {
  const int exponent = BeginScan(settings, s);
  if (exponent == 0) return;

  const bool julia = settings.julia;
  const double juliaReal = settings.juliaReal;
  const double juliaImag = settings.juliaImag;
  const int lastColumn = settings.width - 1;
  // The loop runs on the shared px: a run nested inside columnDone leaves it
  // past its own last column, and this scan then continues from there.
  for (s.px = 0; s.px <= lastColumn; ++s.px) {
    s.ci = settings.imagStart;
    const int lastRow = settings.height - 1;
    for (s.py = 0; s.py <= lastRow; ++s.py) {
      const int maxRepeat = settings.maxRepeat;
      const int count = PixelCount(exponent, julia, juliaReal, juliaImag, s.cr, s.ci, maxRepeat);
      if (const std::optional<PackedColor> color = PixelColorOf(
              table, exponent, maxRepeat, count, s.cr, s.ci, {julia, juliaReal, juliaImag})) {
        canvas.SetPixel(s.px, s.py, *color);
      }
      // Positions advance by repeated addition, never imagStart + py * dy.
      s.ci = NextPosition(s.ci, s.dy);
    }
    s.cr = NextPosition(s.cr, s.dx);
    if (columnDone && !columnDone(s.px)) return;
  }
}

}  // namespace zelvar
