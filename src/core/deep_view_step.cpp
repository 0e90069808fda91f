/*
 * Computes the edges of a new view after a box selection or a zoom about a pixel. The work is done
 * in MPFR when the current or the next view is deep, and with the double views otherwise. FrameOf
 * picks a working precision from the edges, the depth and the picture size. PointOf maps pixel
 * positions to points at that precision. EdgesFrom then writes each edge with only the digits that
 * reach kBitsBelowStep below the new pixel step. It drops the texts again when the result fits the
 * double arithmetic. The remaining functions compare, store, check and read edges and points as
 * texts.
 */
#include "core/deep_view_step.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/deep/decimal_text.h"
#include "core/deep/deep_frame.h"
#include "core/deep/mp_real.h"
#include "core/deep_view.h"
#include "core/view.h"

namespace zelvar {
namespace {

// Bits kept below the new pixel step in every edge's text.
constexpr long kBitsBelowStep = 64;

// The frame of the picture of `settings`, and the precision its new views
// are computed at: enough for the edges as given, for the depth, and for a
// box down to a few pixels of the largest axis, with bits to spare.
struct Frame {
  DeepFrame frame;
  long bits = 0;
};

Frame FrameOf(const RenderSettings& settings) {
  Frame f;
  f.frame = DeepFrameOf(ViewOf(settings));
  // Bits for the largest axis, counting at least 2 pixels; e.g. 1920 by 1080 gives ceil(log2 1920)
  // = 11.
  const long axisBits =
      static_cast<long>(std::ceil(std::log2(std::max({settings.width, settings.height, 2}))));
  // For example, 11 axis bits add to the edge and depth bits, plus 128 bits to spare.
  f.bits = EdgeBits(f.frame) + DepthBits(f.frame) + axisBits + 2 * kBitsBelowStep;
  return f;
}

// Significant digits that write `value` to within 2^(stepExponent -
// kBitsBelowStep), stepExponent being the binary exponent of a pixel step.
long DigitsFor(const MpReal& value, long stepExponent) {
  // Zero is written with one digit.
  if (mpfr_zero_p(value.get())) return 1;
  // Bits from the value's top down to kBitsBelowStep under the step, plus 2, then one decimal
  // digit per 0.30103 bits and one more; e.g. exponent 1 and step exponent -100 give 1 + 164 + 2 =
  // 167 bits and ceil(50.27) + 1 = 52 digits.
  const long bits = mpfr_get_exp(value.get()) - (stepExponent - kBitsBelowStep) + 2;
  return std::max(1L, static_cast<long>(std::ceil(static_cast<double>(bits) * 0.30103)) + 1);
}

long StepExponent(const MpReal& start, const MpReal& end, int pixels, long bits) {
  MpReal step(bits);
  mpfr_sub(step.get(), end.get(), start.get(), MPFR_RNDN);
  mpfr_div_si(step.get(), step.get(), pixels, MPFR_RNDN);
  // Equal edges give a zero step, whose exponent is taken as 0.
  if (mpfr_zero_p(step.get())) return 0;
  return mpfr_get_exp(step.get());
}

// The edges rs..re, is..ie written as texts for a picture of `settings`'
// size and arithmetic. A view back above the threshold renders from its
// doubles alone, and keeps only them.
ViewEdges EdgesFrom(const MpReal& rs, const MpReal& re, const MpReal& is, const MpReal& ie,
                    const RenderSettings& settings, long bits) {
  const int width = settings.width;
  const int height = settings.height;
  // The smaller step sets the digits of all four edges.
  const long stepExponent =
      std::min(StepExponent(rs, re, width, bits), StepExponent(is, ie, height, bits));
  std::array<std::string, 4> texts;
  const MpReal* values[4] = {&rs, &re, &is, &ie};
  for (std::size_t i = 0; i < 4; ++i) {
    texts[i] = DecimalOf(*values[i], DigitsFor(*values[i], stepExponent));
  }
  View view;
  view.width = width;
  view.height = height;
  view.arithmetic = settings.arithmetic;
  SetEdgeTexts(&view, texts);
  // A result the double arithmetic can count, on a usable plane, drops its texts; otherwise the
  // plane and the texts are both kept.
  if (!UsesDeepArithmetic(view) && UsableView(view.plane, width, height)) return {view.plane, {}};
  return {view.plane, view.precise};
}

}  // namespace

ViewEdges EdgesOf(const RenderSettings& settings) {
  return {PlaneOf(settings), settings.precise};
}

void SetEdges(RenderSettings& settings, const ViewEdges& edges) {
  SetPlane(settings, edges.plane);
  settings.precise = edges.precise;
}

bool SameEdges(const ViewEdges& a, const ViewEdges& b) {
  return SameView(a.plane, b.plane) && a.precise == b.precise;
}

bool StepsDeep(const RenderSettings& settings, const PlaneView& next) {
  // Any precise edge, a deep current view, or a deep or unusable next view sends the step through
  // MPFR; a non-deep kDouble view stays in doubles.
  if (!settings.precise.empty()) return true;
  View view = ViewOf(settings);
  if (UsesDeepArithmetic(view)) return true;
  if (settings.arithmetic == Arithmetic::kDouble) return false;
  // An unusable double result is recomputed in MPFR rather than returned.
  if (!UsableView(next, settings.width, settings.height)) return true;
  view.plane = next;
  return UsesDeepArithmetic(view);
}

ViewEdges BoxEdges(const RenderSettings& settings, int left, int top, int boxWidth, int boxHeight) {
  const PlaneView box = BoxView(settings, left, top, boxWidth, boxHeight);
  // Both views fit doubles, so the double box stands.
  if (!StepsDeep(settings, box)) return {box, {}};
  const Frame f = FrameOf(settings);
  MpReal rs(f.bits), re(f.bits), is(f.bits), ie(f.bits);
  PointOf(f.frame, left, top, f.bits, rs, is);
  // The far corner is the pixel edge just after the box, summed in long; e.g. left 10 and width 20
  // reach position 30.
  PointOf(f.frame, static_cast<long>(left) + boxWidth, static_cast<long>(top) + boxHeight, f.bits,
          re, ie);
  return EdgesFrom(rs, re, is, ie, settings, f.bits);
}

ViewEdges ScaledEdges(const RenderSettings& settings, int x, int y, double factor) {
  const PlaneView scaled = ScaledView(settings, x, y, factor);
  if (!StepsDeep(settings, scaled)) return {scaled, {}};
  const Frame f = FrameOf(settings);
  const long bits = f.bits;
  MpReal pointReal(bits), pointImag(bits);
  // The point under pixel (x, y) stays at the same pixel after scaling.
  PointOf(f.frame, x, y, bits, pointReal, pointImag);
  // Each axis: span = (end - start) * factor; start = point - span * k /
  // pixels; end = start + span.
  auto axis = [&](const std::string& startText, const std::string& endText, const MpReal& point,
                  int k, int pixels, MpReal& start, MpReal& end) {
    MpReal span(bits), offset(bits);
    (void)SetDecimal(start, startText);
    (void)SetDecimal(end, endText);
    mpfr_sub(span.get(), end.get(), start.get(), MPFR_RNDN);
    mpfr_mul_d(span.get(), span.get(), factor, MPFR_RNDN);
    // e.g. width 800, x 200, span 1 and factor 0.5 give a span of 0.5 and an offset of 0.5 * 200 /
    // 800 = 0.125, so start is the point minus 0.125 and the point keeps its fraction 200/800.
    mpfr_mul_si(offset.get(), span.get(), k, MPFR_RNDN);
    mpfr_div_si(offset.get(), offset.get(), pixels, MPFR_RNDN);
    mpfr_sub(start.get(), point.get(), offset.get(), MPFR_RNDN);
    mpfr_add(end.get(), start.get(), span.get(), MPFR_RNDN);
  };
  MpReal rs(bits), re(bits), is(bits), ie(bits);
  axis(f.frame.realStart, f.frame.realEnd, pointReal, x, settings.width, rs, re);
  axis(f.frame.imagStart, f.frame.imagEnd, pointImag, y, settings.height, is, ie);
  return EdgesFrom(rs, re, is, ie, settings, bits);
}

bool UsableEdges(const ViewEdges& edges, int width, int height) {
  // Without texts the double view's own check decides.
  if (edges.precise.empty()) return UsableView(edges.plane, width, height);
  if (width <= 0 || height <= 0) return false;
  const PlaneView& p = edges.plane;
  if (!std::isfinite(p.realStart) || !std::isfinite(p.realEnd) || !std::isfinite(p.imagStart) ||
      !std::isfinite(p.imagEnd)) {
    return false;
  }
  DeepFrame frame;
  frame.realStart = edges.precise.realStart;
  frame.realEnd = edges.precise.realEnd;
  frame.imagStart = edges.precise.imagStart;
  frame.imagEnd = edges.precise.imagEnd;
  frame.width = width;
  frame.height = height;
  // Every text must be decimal, and the frame must give a positive DepthBits.
  for (const std::string* text :
       {&frame.realStart, &frame.realEnd, &frame.imagStart, &frame.imagEnd}) {
    if (!IsDecimalText(*text)) return false;
  }
  return DepthBits(frame) > 0;
}

bool IsEdgeText(std::string_view text) {
  return IsDecimalText(text);
}

std::string StoredEdgeText(std::string_view text) {
  return CanonicalDecimal(text);
}

std::array<std::string, 2> AspectRealTexts(const std::array<std::string, 4>& edges) {
  // The digits are at least 17, or three more than the longest text's significant digits; the
  // precision is 256 bits plus 4 per character of every text.
  std::size_t digits = 17;
  long bits = 256;
  for (const std::string& text : edges) {
    // Any non-decimal edge gives an empty pair.
    if (!IsDecimalText(text)) return {};
    digits = std::max(digits, SignificantDigits(text) + 3);
    bits += static_cast<long>(4 * text.size());
  }
  MpReal rs(bits), re(bits), is(bits), ie(bits), centre(bits), half(bits), edge(bits);
  (void)SetDecimal(rs, edges[0]);
  (void)SetDecimal(re, edges[1]);
  (void)SetDecimal(is, edges[2]);
  (void)SetDecimal(ie, edges[3]);
  mpfr_add(centre.get(), rs.get(), re.get(), MPFR_RNDN);
  mpfr_div_si(centre.get(), centre.get(), 2, MPFR_RNDN);
  // The real half-width is two thirds of the imaginary span, about the old real centre; e.g.
  // imaginary -1..1 gives real centre - 4/3 .. centre + 4/3, a 4:3 box.
  mpfr_sub(half.get(), ie.get(), is.get(), MPFR_RNDN);
  mpfr_mul_si(half.get(), half.get(), 2, MPFR_RNDN);
  mpfr_div_si(half.get(), half.get(), 3, MPFR_RNDN);
  std::array<std::string, 2> texts;
  mpfr_sub(edge.get(), centre.get(), half.get(), MPFR_RNDN);
  texts[0] = DecimalOf(edge, static_cast<long>(digits));
  mpfr_add(edge.get(), centre.get(), half.get(), MPFR_RNDN);
  texts[1] = DecimalOf(edge, static_cast<long>(digits));
  return texts;
}

DeepPointTexts DeepPointOf(const RenderSettings& settings, int x, int y) {
  const Frame f = FrameOf(settings);
  MpReal real(f.bits), imag(f.bits), start(f.bits), end(f.bits), span(f.bits);
  PointOf(f.frame, x, y, f.bits, real, imag);
  (void)SetDecimal(start, f.frame.realStart);
  (void)SetDecimal(end, f.frame.realEnd);
  mpfr_sub(span.get(), end.get(), start.get(), MPFR_RNDN);
  MpReal is(f.bits), ie(f.bits);
  (void)SetDecimal(is, f.frame.imagStart);
  (void)SetDecimal(ie, f.frame.imagEnd);
  // The finer axis's step sets the digits of the point.
  const long stepExponent = std::min(StepExponent(start, end, settings.width, f.bits),
                                     StepExponent(is, ie, settings.height, f.bits));
  // Digits down to a few bits below the pixel step: enough to tell the
  // pixel from its neighbours.
  auto digits = [&](const MpReal& value) {
    if (mpfr_zero_p(value.get())) return 1L;
    // Reaches 3 bits below the step with no extra digit; e.g. exponent 0 and step exponent -50
    // give 53 bits and ceil(15.95) = 16 digits.
    const long bits = mpfr_get_exp(value.get()) - stepExponent + 3;
    return std::max(1L, static_cast<long>(std::ceil(static_cast<double>(bits) * 0.30103)));
  };
  // The real span is written with 6 significant digits, as a measure of the view's width.
  return {DecimalOf(real, digits(real)), DecimalOf(imag, digits(imag)), DecimalOf(span, 6)};
}

}  // namespace zelvar
