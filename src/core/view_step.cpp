#include "core/view_step.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "base/same_bits.h"

namespace zelvar {
namespace {

// The step of an axis of `pixels` pixels from start to end.
double AxisStep(double start, double end, int pixels) {
  // The divisor is the number of pixels, so the last column and row lie one
  // step short of the end.
  return (end - start) / pixels;
}

}  // namespace

double ColumnStep(const RenderSettings& settings) {
  return AxisStep(settings.realStart, settings.realEnd, settings.width);
}

double RowStep(const RenderSettings& settings) {
  return AxisStep(settings.imagStart, settings.imagEnd, settings.height);
}

double PositionAt(double start, double step, long long index) {
  double position = start;
  for (long long k = 0; k < index; ++k) position = NextPosition(position, step);
  for (long long k = 0; k > index; --k) position = position - step;
  return position;
}

bool SameView(const PlaneView& a, const PlaneView& b) {
  return SameBits(a.realStart, b.realStart) && SameBits(a.realEnd, b.realEnd) &&
         SameBits(a.imagStart, b.imagStart) && SameBits(a.imagEnd, b.imagEnd);
}

PlaneView PlaneOf(const RenderSettings& settings) {
  return {settings.realStart, settings.realEnd, settings.imagStart, settings.imagEnd};
}

void SetPlane(RenderSettings& settings, const PlaneView& view) {
  settings.realStart = view.realStart;
  settings.realEnd = view.realEnd;
  settings.imagStart = view.imagStart;
  settings.imagEnd = view.imagEnd;
  settings.precise = {};
}

PlaneView BoxView(const RenderSettings& settings, int left, int top, int boxWidth, int boxHeight) {
  const double dx = ColumnStep(settings);
  const double dy = RowStep(settings);
  PlaneView box;
  box.realStart = PositionAt(settings.realStart, dx, left);
  box.realEnd = PositionAt(settings.realStart, dx, static_cast<long long>(left) + boxWidth);
  box.imagStart = PositionAt(settings.imagStart, dy, top);
  box.imagEnd = PositionAt(settings.imagStart, dy, static_cast<long long>(top) + boxHeight);
  return box;
}

PlaneView ScaledView(const RenderSettings& settings, int x, int y, double factor) {
  // The point under (x, y) is where the scan puts that pixel; the new range
  // is laid around it in the same proportions, x / width of it to the left.
  const double pointReal = PositionAt(settings.realStart, ColumnStep(settings), x);
  const double pointImag = PositionAt(settings.imagStart, RowStep(settings), y);
  const double realSpan = (settings.realEnd - settings.realStart) * factor;
  const double imagSpan = (settings.imagEnd - settings.imagStart) * factor;
  PlaneView view;
  view.realStart = pointReal - realSpan * x / settings.width;
  view.realEnd = view.realStart + realSpan;
  view.imagStart = pointImag - imagSpan * y / settings.height;
  view.imagEnd = view.imagStart + imagSpan;
  return view;
}

bool UsableView(const PlaneView& view, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  const double dx = AxisStep(view.realStart, view.realEnd, width);
  const double dy = AxisStep(view.imagStart, view.imagEnd, height);
  return std::isfinite(view.realStart) && std::isfinite(view.realEnd) &&
         std::isfinite(view.imagStart) && std::isfinite(view.imagEnd) && std::isfinite(dx) &&
         std::isfinite(dy) && dx != 0 && dy != 0;
}

}  // namespace zelvar
