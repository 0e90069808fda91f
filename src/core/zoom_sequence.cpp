#include "core/zoom_sequence.h"

#include <cstdio>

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

}  // namespace

double FrameScale(double factor, int frame) {
  double scale = 1.0;
  for (int k = 0; k < frame; ++k) scale = scale * factor;
  return scale;
}

View FrameView(const ZoomSequence& sequence, int frame) {
  View view = sequence.start;
  view.plane = ScaledPlane(sequence, FrameScale(sequence.factor, frame));
  return view;
}

int FirstUnusableFrame(const ZoomSequence& sequence) {
  // The scales one multiplication after another, which are FrameScale's
  // products exactly, so each view is FrameView's without the quadratic cost.
  double scale = 1.0;
  for (int frame = 0; frame < sequence.frames; ++frame) {
    if (frame > 0) scale = scale * sequence.factor;
    const PlaneView plane = ScaledPlane(sequence, scale);
    if (!UsableView(plane, sequence.start.width, sequence.start.height)) return frame;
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
