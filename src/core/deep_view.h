// Views finer than a double: their edges as decimal texts, the choice
// between the double and the deep arithmetic, and the deep frame a view
// renders as.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/deep/deep_frame.h"
#include "core/option_values.h"
#include "core/view.h"

namespace zelvar {

/// A pixel step at least this fraction of the largest edge magnitude keeps
/// the double arithmetic under Arithmetic::kAuto: 2^-42.
inline constexpr double kDeepThreshold = 1.0 / 4398046511104.0;

/// "A,B": two decimal numbers of any length (IsDecimalText). Each double is
/// the one nearest its text (0 below the double range); the texts are kept
/// as given (CanonicalDecimal). A magnitude beyond the double range is
/// refused.
ValueError ReadEdgePair(std::string_view text, double* first, double* second,
                        std::string* firstText, std::string* secondText);

/// True when an edge given as `text` needs more than a double: more than 17
/// significant digits, or a nonzero value too small for a normal double.
bool NeedsPreciseEdge(std::string_view text);

/// Sets view->precise from the edges' texts in the order realStart, realEnd,
/// imagStart, imagEnd (an empty text: the plane's double, written exactly):
/// the texts when any of them NeedsPreciseEdge, nothing otherwise. The
/// plane holds the doubles nearest the texts either way (infinite beyond
/// the double range).
void SetEdgeTexts(View* view, const std::array<std::string, 4>& texts);

/// The edges of `view` as decimal texts: its precise edges, or the exact
/// decimal values of its doubles.
std::array<std::string, 4> EdgeTexts(const View& view);

/// The exact decimal value of a finite double (every double has one, of at
/// most 767 significant digits).
std::string ExactDecimal(double x);

/// True when `view` is rendered in the deep arithmetic: Arithmetic::kDeep,
/// or kAuto with a pixel step (|end - start| / pixels along either axis,
/// in doubles, of the doubles nearest the edges) below kDeepThreshold times
/// the largest magnitude among those four doubles, or zero for a view with
/// precise edges.
bool UsesDeepArithmetic(const View& view);

/// The deep frame of `view` at its own size (width x height).
DeepFrame DeepFrameOf(const View& view);

}  // namespace zelvar
