// Zoom sequences: the views of the frames of a zoom towards a point, and
// the file names of the frames.
//
// Frame 0 is the starting view; frame k's view is frame 0's scaled by
// factor^k about the point, so each frame is `factor` times as wide and as
// high as the one before and the point keeps its place in the picture. The
// arithmetic is fixed so that any machine computes every frame's view to the
// same bits, whichever frames it renders and in whatever order:
//   scale_0 = 1, scale_k = scale_(k-1) * factor   (k rounded products, never pow)
//   coordinate_k = point + (coordinate_0 - point) * scale_k
// for realStart and realEnd with the point's real part, imagStart and imagEnd
// with its imaginary part, each operation rounded in that order. Everything
// other than the four coordinates is frame 0's.
//
// That double rule holds while its view is one the double arithmetic
// renders (not UsesDeepArithmetic) and neither frame 0's edges nor the
// point need more than a double. Past it, frame k's edges are
//   edge_k = point + (edge_0 - point) * factor^k
// in MPFR, factor^k by binary powering, every operation rounded to nearest
// at DeepFrameBits bits, and written as decimal texts of DeepFrameDigits
// significant digits (at least 64 bits below the frame's pixel step): again
// the same on every machine, for any frame range.
#pragma once

#include <string>

#include "base/status.h"
#include "core/view.h"

namespace zelvar {

/// A sequence of frames zooming from a view towards a point.
struct ZoomSequence {
  /// Frame 0: its plane, size, exponent, limit and palette (all frames
  /// share everything but the plane).
  View start;
  /// The point zoomed towards (stays at the same place in every frame).
  double pointReal = 0;
  double pointImag = 0;
  /// The point as decimal texts when a double cannot hold it (more than 17
  /// significant digits); empty: the doubles.
  std::string pointRealText;
  std::string pointImagText;
  /// Number of frames, at least 1; frames are numbered 0 .. frames - 1.
  int frames = 1;
  /// Width and height of each frame over those of the frame before; below 1
  /// zooms in. Positive and finite.
  double factor = 0.5;
};

/// factor^frame by `frame` rounded multiplications of 1 (see above).
double FrameScale(double factor, int frame);

/// The view of frame `frame` (0 .. frames - 1) of the sequence.
View FrameView(const ZoomSequence& sequence, int frame);

/// The precision of frame `frame`'s edges under the MPFR rule: those of
/// frame 0 and the point, plus the bits the zoom has added, plus 128.
long DeepFrameBits(const ZoomSequence& sequence, int frame);

/// The first frame (0 .. frames - 1) whose view a scan cannot use
/// (UsableView: an edge or a step that is not finite, or a step that is
/// zero, as when a zoom goes past what a double can hold either way), or
/// -1 when every frame's view is usable. Costs one view per frame.
int FirstUnusableFrame(const ZoomSequence& sequence);

/// A file name with one printf-style frame number: the text before it, the
/// conversion itself (such as "%05d") and the text after it, with any "%%"
/// already turned into "%".
struct FrameNamePattern {
  std::string prefix;
  std::string conversion;
  std::string suffix;
};

/// Reads a frame name such as "frame%05d.png": exactly one conversion "%d"
/// or "%i", with optional flags "0", "-", "+" or " " and a width of at most
/// two digits; "%%" stands for "%". Errors: "needs exactly one frame number
/// such as %05d" (none, or more than one), "has a % that is not a frame
/// number" (any other conversion).
Status ParseFrameName(const std::string& text, FrameNamePattern* pattern);

/// The name of frame `frame`.
std::string FrameName(const FrameNamePattern& pattern, int frame);

}  // namespace zelvar
