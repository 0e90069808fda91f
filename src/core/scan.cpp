#include "core/scan.h"

#include "core/escape.h"

namespace zelvar {

int BeginScan(const RenderSettings& settings, ScanState& s) {
  // The divisor is the number of pixels, so the last column and row lie one
  // step short of Ree and Ime.
  s.dx = (settings.Ree - settings.Res) / settings.ScreenWidth;
  s.dy = (settings.Ime - settings.Ims) / settings.ScreenHeight;
  s.cr = settings.Res;
  const int exponent = settings.Jyou;
  return exponent == 2 || exponent == 3 || exponent == 4 || exponent == 6 ? exponent : 0;
}

void ScanPlane(const RenderSettings& settings, const ColorTable& table, Canvas& canvas,
               ScanState& s, const ColumnDoneFn& columnDone) {
  const int exponent = BeginScan(settings, s);
  if (exponent == 0) return;

  const int lastColumn = settings.ScreenWidth - 1;
  // The loop runs on the shared px: a run nested inside columnDone leaves it
  // past its own last column, and this scan then continues from there.
  for (s.px = 0; s.px <= lastColumn; ++s.px) {
    s.ci = settings.Ims;
    const int lastRow = settings.ScreenHeight - 1;
    for (s.py = 0; s.py <= lastRow; ++s.py) {
      const int count = EscapeCount(exponent, s.cr, s.ci, settings.MaxRepeat);
      // Counts outside the table cannot occur with MaxRepeat 255 or 511; a
      // larger MaxRepeat paints nothing for them instead of reading past it.
      if (count != kNoEscape && count < static_cast<int>(table.size())) {
        canvas.SetPixel(s.px, s.py, static_cast<PackedColor>(table[count]));
      }
      // Positions advance by repeated addition, never Ims + py * dy.
      s.ci = s.ci + s.dy;
    }
    s.cr = s.cr + s.dx;
    if (columnDone && !columnDone(s.px)) return;
  }
}

}  // namespace zelvar
