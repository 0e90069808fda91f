#include "core/zoom_sequence.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/deep/decimal_text.h"
#include "core/deep/mp_real.h"
#include "core/deep_view.h"
#include "core/view_step.h"

namespace zelvar {
namespace {

// Frame 0's plane scaled by `scale` about the point: the four coordinates
// of the frame whose scale that is.
PlaneView ScaledPlane(const ZoomSequence& sequence, double scale) {
  const PlaneView& first = sequence.start.plane;
  PlaneView p;
  p.realStart = sequence.pointReal + (first.realStart - sequence.pointReal) * scale;
  p.realEnd = sequence.pointReal + (first.realEnd - sequence.pointReal) * scale;
  p.imagStart = sequence.pointImag + (first.imagStart - sequence.pointImag) * scale;
  p.imagEnd = sequence.pointImag + (first.imagEnd - sequence.pointImag) * scale;
  return p;
}

// The point's texts: as given, or the doubles' exact values.
std::string PointText(const std::string& text, double value) {
  return text.empty() ? ExactDecimal(value) : text;
}

// True when frame 0 and the point are doubles and the double rule's view
// of this scale is one the double arithmetic renders.
bool DoubleRuleHolds(const ZoomSequence& sequence, const PlaneView& plane) {
  if (!sequence.start.precise.empty() || !sequence.pointRealText.empty() ||
      !sequence.pointImagText.empty()) {
    return false;
  }
  if (!UsableView(plane, sequence.start.width, sequence.start.height)) return false;
  View view = sequence.start;
  view.plane = plane;
  view.arithmetic = Arithmetic::kAuto;
  return !UsesDeepArithmetic(view);
}

// Frame `frame`'s view by the MPFR rule.
View DeepFrameView(const ZoomSequence& sequence, int frame) {
  const long bits = DeepFrameBits(sequence, frame);
  MpReal factor(bits, sequence.factor);
  MpReal scale(bits, 1.0);
  // factor^frame by binary powering.
  for (unsigned long k = static_cast<unsigned long>(frame); k != 0; k >>= 1) {
    if (k & 1) mpfr_mul(scale.get(), scale.get(), factor.get(), MPFR_RNDN);
    mpfr_sqr(factor.get(), factor.get(), MPFR_RNDN);
  }
  MpReal pointReal(bits), pointImag(bits);
  (void)SetDecimal(pointReal, PointText(sequence.pointRealText, sequence.pointReal));
  (void)SetDecimal(pointImag, PointText(sequence.pointImagText, sequence.pointImag));
  const std::array<std::string, 4> first = EdgeTexts(sequence.start);
  std::array<MpReal, 4> edges{MpReal(bits), MpReal(bits), MpReal(bits), MpReal(bits)};
  for (std::size_t i = 0; i < 4; ++i) {
    const MpReal& point = i < 2 ? pointReal : pointImag;
    (void)SetDecimal(edges[i], first[i]);
    mpfr_sub(edges[i].get(), edges[i].get(), point.get(), MPFR_RNDN);
    mpfr_mul(edges[i].get(), edges[i].get(), scale.get(), MPFR_RNDN);
    mpfr_add(edges[i].get(), edges[i].get(), point.get(), MPFR_RNDN);
  }
  // Digits for every bit down to 64 below the pixel step: the edges'
  // magnitude over the step, in decimal, plus a margin.
  MpReal step(bits);
  mpfr_sub(step.get(), edges[1].get(), edges[0].get(), MPFR_RNDN);
  mpfr_div_si(step.get(), step.get(), sequence.start.width, MPFR_RNDN);
  MpReal stepImag(bits);
  mpfr_sub(stepImag.get(), edges[3].get(), edges[2].get(), MPFR_RNDN);
  mpfr_div_si(stepImag.get(), stepImag.get(), sequence.start.height, MPFR_RNDN);
  long largest = 1;
  for (const MpReal& edge : edges) {
    if (!mpfr_zero_p(edge.get())) largest = std::max<long>(largest, mpfr_get_exp(edge.get()));
  }
  long smallest = 0;
  if (!mpfr_zero_p(step.get())) smallest = mpfr_get_exp(step.get());
  if (!mpfr_zero_p(stepImag.get()))
    smallest = std::min<long>(smallest, mpfr_get_exp(stepImag.get()));
  const long digits = (largest - smallest + 64) * 30103 / 100000 + 3;
  std::array<std::string, 4> texts;
  for (std::size_t i = 0; i < 4; ++i) texts[i] = DecimalOf(edges[i], digits);
  View view = sequence.start;
  SetEdgeTexts(&view, texts);
  if (view.precise.empty()) {
    // Texts short enough for doubles are still the rule's exact values.
    view.precise = {texts[0], texts[1], texts[2], texts[3]};
  }
  return view;
}

// A view of the MPFR rule a scan can use: edges within the double range
// (the window and the view text name them) and steps that are not zero.
bool DeepFrameUsable(const View& view) {
  const PlaneView& p = view.plane;
  return std::isfinite(p.realStart) && std::isfinite(p.realEnd) && std::isfinite(p.imagStart) &&
         std::isfinite(p.imagEnd) && DepthBits(DeepFrameOf(view)) > 0;
}

}  // namespace

long DeepFrameBits(const ZoomSequence& sequence, int frame) {
  DeepFrame start = DeepFrameOf(sequence.start);
  const long startBits = EdgeBits(start);
  const long pointBits = std::max(PointText(sequence.pointRealText, sequence.pointReal).size(),
                                  PointText(sequence.pointImagText, sequence.pointImag).size()) *
                             34 / 10 +
                         64;
  // Each frame adds at most 1 - e bits of depth for a factor in
  // [2^(e-1), 2^e) (frexp, exact on every machine); zooming out adds none.
  int e = 0;
  (void)std::frexp(sequence.factor, &e);
  const long perFrame = std::max(0, 1 - e);
  return std::max(startBits, static_cast<long>(pointBits)) + perFrame * frame + 128;
}

double FrameScale(double factor, int frame) {
  double scale = 1.0;
  for (int k = 0; k < frame; ++k) scale = scale * factor;
  return scale;
}

View FrameView(const ZoomSequence& sequence, int frame) {
  const PlaneView plane = ScaledPlane(sequence, FrameScale(sequence.factor, frame));
  if (!DoubleRuleHolds(sequence, plane)) return DeepFrameView(sequence, frame);
  View view = sequence.start;
  view.plane = plane;
  return view;
}

int FirstUnusableFrame(const ZoomSequence& sequence) {
  // The scales one multiplication after another, which are FrameScale's
  // products exactly, so each view is FrameView's without the quadratic cost.
  double scale = 1.0;
  for (int frame = 0; frame < sequence.frames; ++frame) {
    if (frame > 0) scale = scale * sequence.factor;
    const PlaneView plane = ScaledPlane(sequence, scale);
    if (DoubleRuleHolds(sequence, plane)) continue;
    if (!DeepFrameUsable(DeepFrameView(sequence, frame))) return frame;
  }
  return -1;
}

Status ParseFrameName(const std::string& text, FrameNamePattern* pattern) {
  FrameNamePattern result;
  int conversions = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string& out = conversions == 0 ? result.prefix : result.suffix;
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    while (j < text.size() &&
           (text[j] == '0' || text[j] == '-' || text[j] == '+' || text[j] == ' ')) {
      ++j;
    }
    const std::size_t widthStart = j;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    if (j - widthStart > 2 || j >= text.size() || (text[j] != 'd' && text[j] != 'i')) {
      return Status::Usage("has a % that is not a frame number");
    }
    result.conversion = text.substr(i, j + 1 - i);
    ++conversions;
    i = j;
  }
  if (conversions != 1) return Status::Usage("needs exactly one frame number such as %05d");
  *pattern = std::move(result);
  return Status::Ok();
}

std::string FrameName(const FrameNamePattern& pattern, int frame) {
  // The conversion is one checked "%[flags][width]d": at most 99 characters
  // wide, plus an int's sign and digits.
  char number[128];
  std::snprintf(number, sizeof number, pattern.conversion.c_str(), frame);
  return pattern.prefix + number + pattern.suffix;
}

}  // namespace zelvar
