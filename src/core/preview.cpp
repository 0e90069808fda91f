/*
 * Finds, in MPFR, where the pixels of a new view lie in the picture of an old view, and resamples
 * the old picture into the new canvas by nearest pixel. PixelMapBetween reads both views' edge
 * texts, precise edges included, and runs AxisMap once on the real edges with the widths (columns)
 * and once on the imaginary edges with the heights (rows); if either call fails, no map is
 * returned. ScalePicture turns the map into one old index per new column and one per new row, then
 * copies pixels, using the background where either index is outside the old picture.
 */
#include "core/preview.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/deep/deep_frame.h"
#include "core/deep/mp_real.h"
#include "core/deep_view.h"
#include "core/view.h"

namespace zelvar {
namespace {

// scale = step(to) / step(from) and offset = (start(to) - start(from)) /
// step(from) of one axis.
bool AxisMap(const std::string& fromStart, const std::string& fromEnd, int fromPixels,
             const std::string& toStart, const std::string& toEnd, int toPixels, long bits,
             double* scale, double* offset) {
  MpReal fs(bits), fe(bits), ts(bits), te(bits);
  if (!SetDecimal(fs, fromStart) || !SetDecimal(fe, fromEnd) || !SetDecimal(ts, toStart) ||
      !SetDecimal(te, toEnd)) {
    return false;
  }
  MpReal fromStep(bits), toStep(bits), value(bits);
  mpfr_sub(fromStep.get(), fe.get(), fs.get(), MPFR_RNDN);
  mpfr_div_si(fromStep.get(), fromStep.get(), fromPixels, MPFR_RNDN);
  mpfr_sub(toStep.get(), te.get(), ts.get(), MPFR_RNDN);
  mpfr_div_si(toStep.get(), toStep.get(), toPixels, MPFR_RNDN);
  // A zero step on either side is rejected; a zero from-step would otherwise be a divisor below.
  if (mpfr_zero_p(fromStep.get()) || mpfr_zero_p(toStep.get())) return false;
  mpfr_div(value.get(), toStep.get(), fromStep.get(), MPFR_RNDN);
  *scale = value.ToDouble();
  mpfr_sub(value.get(), ts.get(), fs.get(), MPFR_RNDN);
  mpfr_div(value.get(), value.get(), fromStep.get(), MPFR_RNDN);
  *offset = value.ToDouble();
  // A scale or offset beyond a double's range fails here, so the caller gets no map.
  return std::isfinite(*scale) && std::isfinite(*offset);
}

}  // namespace

std::optional<PixelMap> PixelMapBetween(const RenderSettings& from, const RenderSettings& to) {
  // Sizes are divisors in AxisMap, so a non-positive one ends here before any MPFR work.
  if (from.width <= 0 || from.height <= 0 || to.width <= 0 || to.height <= 0) return std::nullopt;
  const std::array<std::string, 4> a = EdgeTexts(ViewOf(from));
  const std::array<std::string, 4> b = EdgeTexts(ViewOf(to));
  DeepFrame frameA, frameB;
  frameA.realStart = a[0], frameA.realEnd = a[1], frameA.imagStart = a[2], frameA.imagEnd = a[3];
  frameB.realStart = b[0], frameB.realEnd = b[1], frameB.imagStart = b[2], frameB.imagEnd = b[3];
  // The precision is 64 bits above the larger precision the two views' edges need, so subtracting
  // nearly equal edges keeps enough bits.
  const long bits = std::max(EdgeBits(frameA), EdgeBits(frameB)) + 64;
  PixelMap map;
  if (!AxisMap(a[0], a[1], from.width, b[0], b[1], to.width, bits, &map.scaleX, &map.offsetX) ||
      !AxisMap(a[2], a[3], from.height, b[2], b[3], to.height, bits, &map.scaleY, &map.offsetY)) {
    return std::nullopt;
  }
  return map;
}

void ScalePicture(const Canvas& from, const PixelMap& map, PackedColor background, Canvas& to) {
  // The old column (row) of every new one, -1 outside the old picture.
  auto sources = [](int count, int limit, double scale, double offset) {
    // A negative count gives an empty vector rather than a huge size from the cast.
    std::vector<int> index(static_cast<std::size_t>(std::max(count, 0)));
    for (int k = 0; k < count; ++k) {
      // Example: scale 0.5, offset 10 and k = 3 give floor(0.5 * 3.5 + 10) = floor(11.75) = 11.
      const double at = std::floor(scale * (k + 0.5) + offset);
      // The range test is made on the double before the cast, so a far-off position becomes -1
      // instead of overflowing the int conversion.
      index[static_cast<std::size_t>(k)] = at >= 0 && at < limit ? static_cast<int>(at) : -1;
    }
    return index;
  };
  const std::vector<int> columns = sources(to.width(), from.width(), map.scaleX, map.offsetX);
  const std::vector<int> rows = sources(to.height(), from.height(), map.scaleY, map.offsetY);
  for (int y = 0; y < to.height(); ++y) {
    const int row = rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < to.width(); ++x) {
      const int column = columns[static_cast<std::size_t>(x)];
      to.SetPixel(x, y, row >= 0 && column >= 0 ? from.Pixel(column, row) : background);
    }
  }
}

}  // namespace zelvar
