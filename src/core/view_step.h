// Where the scan's columns and rows lie in the plane, in the scan's own
// arithmetic: a step of (end - start) / pixels, and the position of column
// (row) k formed from the start by adding the step k times, each addition
// rounded. The scans take their steps and every next position from here,
// and so do the views derived from a picture (a zoom box, a wheel step, the
// point under the pointer) and anything that starts part-way into a picture,
// so none of them can drift from what the scan paints.
#pragma once

#include "core/settings.h"

namespace zelvar {

/// The column step (realEnd - realStart) / width of a scan of `settings`.
double ColumnStep(const RenderSettings& settings);

/// The row step (imagEnd - imagStart) / height of a scan of `settings`.
double RowStep(const RenderSettings& settings);

/// The position of the next column (row) after the one at `position`: one
/// rounded addition. Every scan advances its positions with this.
inline double NextPosition(double position, double step) {
  return position + step;
}

/// The position of column (row) `index` of an axis that starts at `start`
/// with `step`: `start` with NextPosition applied `index` times, exactly the
/// value the scan reaches there; past the last column (row) the additions
/// simply go on. A negative index goes the other way, subtracting the step
/// once per pixel (each subtraction rounded).
double PositionAt(double start, double step, long long index);

/// The four coordinates of a view: what a zoom changes in the settings.
struct PlaneView {
  double realStart = 0;  ///< real part of column 0
  double realEnd = 0;    ///< real part one column past the last (with the scan's rounding, near it)
  double imagStart = 0;  ///< imaginary part of row 0
  double imagEnd = 0;    ///< imaginary part one row past the last
};

/// True when the four coordinates are the same bit for bit (a different
/// zero is a different view).
bool SameView(const PlaneView& a, const PlaneView& b);

/// The view of `settings` (its four coordinates).
PlaneView PlaneOf(const RenderSettings& settings);

/// Stores the four coordinates of `view` into `settings` as its edges (any
/// precise edges are dropped); nothing else changes.
void SetPlane(RenderSettings& settings, const PlaneView& view);

/// The view of a box of `boxWidth` x `boxHeight` pixels whose top-left pixel
/// is (left, top) in the picture of `settings`: realStart is the scan's real
/// part of column `left`, realEnd that of column `left + boxWidth`, imagStart
/// the imaginary part of row `top` and imagEnd that of row `top +
/// boxHeight`, each by PositionAt with the scan's steps. Mirrored views work
/// the same way.
PlaneView BoxView(const RenderSettings& settings, int left, int top, int boxWidth, int boxHeight);

/// The view `factor` times as wide and as high as that of `settings`, placed
/// so that the point of pixel (x, y) stays at pixel (x, y) to within a pixel
/// (factor 0.5 zooms in, 2 out).
PlaneView ScaledView(const RenderSettings& settings, int x, int y, double factor);

/// True when a scan of `view` at width x height pixels has finite positions
/// and steps and a step other than zero on both axes: a view a zoom may
/// go to.
bool UsableView(const PlaneView& view, int width, int height);

}  // namespace zelvar
