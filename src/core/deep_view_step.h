// Views derived from a picture at any depth: the zoom box, the wheel step
// and the point under the pointer. A view in the double arithmetic whose
// next view stays in it steps exactly as the scan does (core/view_step.h).
// Otherwise the new edges come from the deep pixel rule (DeepFrame's
// PointOf: C = start + x * (end - start) / width) in MPFR, with bits to
// spare, and are written as decimal texts with at least 64 bits below the
// new view's pixel step, into the precise edges (and their nearest doubles
// into the plane); a view that comes out above the threshold again renders
// from its doubles and keeps only them.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/settings.h"
#include "core/view_step.h"

namespace zelvar {

/// A view's edges: the doubles and, for a view finer than a double, the
/// decimal texts (empty otherwise).
struct ViewEdges {
  PlaneView plane;
  PreciseEdges precise;
};

/// The edges of `settings`.
ViewEdges EdgesOf(const RenderSettings& settings);

/// Stores `edges` into `settings`; nothing else changes.
void SetEdges(RenderSettings& settings, const ViewEdges& edges);

/// The doubles the same bit for bit and the texts the same.
bool SameEdges(const ViewEdges& a, const ViewEdges& b);

/// True when a step from `settings` to a view whose double edges would be
/// `next` is taken in MPFR: the view has precise edges or is rendered in the
/// deep arithmetic (UsesDeepArithmetic), or, unless its arithmetic is
/// kDouble, `next` would be, or would not be a usable double view.
bool StepsDeep(const RenderSettings& settings, const PlaneView& next);

/// The zoom box of `boxWidth` x `boxHeight` pixels from pixel (left, top):
/// BoxView when !StepsDeep, otherwise the deep points of pixels (left, top)
/// and (left + boxWidth, top + boxHeight).
ViewEdges BoxEdges(const RenderSettings& settings, int left, int top, int boxWidth, int boxHeight);

/// `factor` times as wide and high around the point of pixel (x, y):
/// ScaledView when !StepsDeep, otherwise around the deep point of (x, y),
/// which stays at pixel (x, y).
ViewEdges ScaledEdges(const RenderSettings& settings, int x, int y, double factor);

/// True when a run of `edges` at width x height pixels has a picture: a
/// usable double view (UsableView), or precise edges that are decimal texts
/// of at most kMaxDecimalLength characters, with doubles within the double
/// range and a pixel step other than zero on both axes.
bool UsableEdges(const ViewEdges& edges, int width, int height);

/// True when `text` can be an edge as typed: a decimal text
/// (IsDecimalText).
bool IsEdgeText(std::string_view text);

/// An edge text as the program stores it (CanonicalDecimal).
std::string StoredEdgeText(std::string_view text);

/// The real edges the coordinate dialog's aspect button gives edges written
/// as decimal texts (realStart, realEnd, imagStart, imagEnd): the centre
/// (realStart + realEnd) / 2 minus and plus (imagEnd - imagStart) * 2 / 3,
/// in MPFR, with the digits of the longest text and a few more. Empty
/// texts when an edge is not a decimal text.
std::array<std::string, 2> AspectRealTexts(const std::array<std::string, 4>& edges);

/// The point of pixel (x, y) of a deep view (precise edges, or
/// UsesDeepArithmetic) by the deep pixel rule, each part with as many
/// digits as tell the pixel from its neighbours, and the view's width
/// (realEnd - realStart) with 6 digits.
struct DeepPointTexts {
  std::string real;
  std::string imag;
  std::string width;
};
DeepPointTexts DeepPointOf(const RenderSettings& settings, int x, int y);

}  // namespace zelvar
