/*
 * Keeps the edges of a view as decimal texts when a double cannot hold them, and decides whether a
 * view is counted in the deep arithmetic. ReadEdgePair and SetEdgeTexts take texts in and set the
 * plane's doubles. SetEdgeTexts also stores the four texts in view->precise, but only when some
 * edge NeedsPreciseEdge. EdgeTexts and DeepFrameOf read the edges back, using the exact decimal
 * values of the doubles when no texts are kept.
 */
#include "core/deep_view.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/status.h"
#include "core/deep/decimal_text.h"
#include "core/deep/mp_real.h"
#include "core/strict_number.h"

namespace zelvar {
namespace {

// The double nearest a decimal text, or nothing beyond the double range.
std::optional<double> NearestDouble(std::string_view text) {
  double x = 0;
  // An infinite result is refused, so callers can tell a text beyond the double range from one
  // that fits.
  if (!NearestDoubleOf(text, &x) || !std::isfinite(x)) return std::nullopt;
  return x;
}

}  // namespace

bool NeedsPreciseEdge(std::string_view text) {
  if (SignificantDigits(text) > 17) return true;
  // A value below the normal doubles keeps its text, unless it is the
  // 17-digit form of a subnormal double, which is how a double view writes
  // one.
  const std::optional<double> x = NearestDouble(text);
  // Zero, or a magnitude of at least DBL_MIN, fits a double; a smaller one is kept as text unless
  // the text is exactly its subnormal's 17-digit form.
  if (!x || SignificantDigits(text) == 0 || std::fabs(*x) >= DBL_MIN) return false;
  // A nonzero text that rounds to zero, such as 1e-400, always needs its text.
  if (*x == 0) return true;
  MpReal exact(64);
  // At 53 bits the double is held exactly, so its 17-digit decimal can be compared with the
  // canonical text.
  mpfr_set_prec(exact.get(), 53);
  mpfr_set_d(exact.get(), *x, MPFR_RNDN);
  return CanonicalDecimal(text) != DecimalOf(exact, 17);
}

ValueError ReadEdgePair(std::string_view text, double* first, double* second,
                        std::string* firstText, std::string* secondText) {
  const std::vector<std::string_view> parts = SplitOn(text, ',');
  // Exactly two comma-separated parts are accepted, and the outputs are written only after both
  // parts pass.
  if (parts.size() != 2) return "expected two numbers A,B, got " + Quoted(text);
  double values[2];
  for (int i = 0; i < 2; ++i) {
    if (!IsDecimalText(parts[i])) return Quoted(parts[i]) + " is not a number";
    const std::optional<double> v = NearestDouble(parts[i]);
    if (!v) return Quoted(parts[i]) + " is out of the range of a double";
    values[i] = *v;
  }
  *first = values[0];
  *second = values[1];
  *firstText = CanonicalDecimal(parts[0]);
  *secondText = CanonicalDecimal(parts[1]);
  return std::nullopt;
}

std::string ExactDecimal(double x) {
  MpReal value(53, x);
  // 17 digits name the double; its exact value has at most 767.
  return DecimalOf(value, 800);
}

void SetEdgeTexts(View* view, const std::array<std::string, 4>& texts) {
  double* doubles[4] = {&view->plane.realStart, &view->plane.realEnd, &view->plane.imagStart,
                        &view->plane.imagEnd};
  bool precise = false;
  for (int i = 0; i < 4; ++i) {
    // An empty text leaves that edge's double as it was.
    if (texts[static_cast<std::size_t>(i)].empty()) continue;
    // Beyond the double range the double is infinite, which no scan can use.
    const std::optional<double> x = NearestDouble(texts[static_cast<std::size_t>(i)]);
    *doubles[i] = x ? *x : (texts[static_cast<std::size_t>(i)][0] == '-' ? -HUGE_VAL : HUGE_VAL);
    precise = precise || NeedsPreciseEdge(texts[static_cast<std::size_t>(i)]);
  }
  // Cleared first, so a view whose texts all fit a double keeps only its doubles.
  view->precise = {};
  if (!precise) return;
  std::string edges[4];
  for (int i = 0; i < 4; ++i) {
    // Once any edge is precise, all four are stored as texts; an empty one takes its double's
    // exact decimal.
    edges[i] = texts[static_cast<std::size_t>(i)].empty() ? ExactDecimal(*doubles[i])
                                                          : texts[static_cast<std::size_t>(i)];
  }
  view->precise = {edges[0], edges[1], edges[2], edges[3]};
}

std::array<std::string, 4> EdgeTexts(const View& view) {
  if (!view.precise.empty()) {
    return {view.precise.realStart, view.precise.realEnd, view.precise.imagStart,
            view.precise.imagEnd};
  }
  return {ExactDecimal(view.plane.realStart), ExactDecimal(view.plane.realEnd),
          ExactDecimal(view.plane.imagStart), ExactDecimal(view.plane.imagEnd)};
}

bool UsesDeepArithmetic(const View& view) {
  if (view.arithmetic != Arithmetic::kAuto) return view.arithmetic == Arithmetic::kDeep;
  const PlaneView& p = view.plane;
  // The steps come from the doubles; e.g. width 1000 over a span of 1e-12 at 0.5 gives 1e-15,
  // below 0.5 times 2^-42, about 1.1e-13, so the view is deep.
  const double stepX = std::fabs(p.realEnd - p.realStart) / view.width;
  const double stepY = std::fabs(p.imagEnd - p.imagStart) / view.height;
  const double step = std::min(stepX, stepY);
  const double largest = std::max(
      {std::fabs(p.realStart), std::fabs(p.realEnd), std::fabs(p.imagStart), std::fabs(p.imagEnd)});
  // An infinite step or edge keeps the double arithmetic.
  if (!std::isfinite(step) || !std::isfinite(largest)) return false;
  // Coinciding doubles are deep only when the texts still tell the edges apart.
  if (step == 0) return !view.precise.empty();
  return step < largest * kDeepThreshold;
}

DeepFrame DeepFrameOf(const View& view) {
  // The frame's edges are always texts: the precise ones, or the doubles written exactly.
  const std::array<std::string, 4> edges = EdgeTexts(view);
  DeepFrame frame;
  frame.realStart = edges[0];
  frame.realEnd = edges[1];
  frame.imagStart = edges[2];
  frame.imagEnd = edges[3];
  frame.width = view.width;
  frame.height = view.height;
  frame.exponent = view.exponent;
  frame.maxRepeat = view.maxRepeat;
  frame.julia = view.julia;
  frame.juliaReal = view.juliaReal;
  frame.juliaImag = view.juliaImag;
  return frame;
}

}  // namespace zelvar
