// View: everything that decides a picture's pixels, as one value that every
// layer passes around: the rectangle of the plane, the formula's exponent,
// the repetition limit, the picture's size and its palette. Its text form
// (core/view_text.h) goes into every PNG the program writes, into view
// files and onto the clipboard, and reads back to the same value.
//
// RenderSettings stays the record the window's runs read field by field;
// SettingsOf and ViewOf go from one to the other.
#pragma once

#include <iosfwd>

#include "core/palette.h"
#include "core/settings.h"
#include "core/view_step.h"

namespace zelvar {

/// The most samples per pixel along each axis.
inline constexpr int kMaxSupersample = 8;

struct View {
  /// The plane rectangle: realStart at column 0, imagStart at row 0, the
  /// ends one column (row) past the last. Mirrored rectangles are allowed.
  PlaneView plane = PlaneOf(RenderSettings());
  /// The edges as decimal texts when a double cannot hold them; the plane
  /// then holds the nearest doubles. Empty: the plane's doubles are the
  /// edges.
  PreciseEdges precise;
  /// The arithmetic the picture is rendered in.
  Arithmetic arithmetic = Arithmetic::kAuto;
  /// The exponent n of z <- z^n + C: 2, 3, 4 or 6.
  int exponent = 2;
  /// The repetition limit: a pixel is given up after maxRepeat + 1
  /// evaluations.
  int maxRepeat = 511;
  /// The picture's size in pixels.
  int width = 1024;
  int height = 768;
  /// The colours and the background.
  Palette palette;

  /// The Julia set of K = (juliaReal, juliaImag) instead of the Mandelbrot
  /// set (RenderSettings::julia). K is compared bit for bit, and only when
  /// julia.
  bool julia = false;
  double juliaReal = 0;
  double juliaImag = 0;

  /// Samples per pixel along each axis, 1 to kMaxSupersample: each pixel is
  /// the mean of the N x N pixels of the same view drawn at N*width x
  /// N*height (core/png_poster.h). 1: the picture itself.
  int supersample = 1;

  // Colouring.
  /// true: smooth colouring, each escaping pixel between two palette fields
  /// by its EscapeValue; false: the documented bands.
  bool smooth = false;

  /// Equal field by field, the plane's coordinates bit for bit (a different
  /// zero is a different view).
  friend bool operator==(const View& a, const View& b);
};

/// The settings record of a run of `view`.
RenderSettings SettingsOf(const View& view);

/// The view of `settings`, with `words` as its colours (empty until read, or
/// for B/W).
View ViewOf(const RenderSettings& settings, std::vector<ColorWord> words = {});

/// "{real -1.255..-1.253, imag 0.0237..0.0257, n 2, max 511, 1024x768,
/// {"COLOR.DAT" 256 words, background 0,0,0}}" (doubles with 17 digits); a
/// Julia view ends with ", julia RE,IM}".
std::ostream& operator<<(std::ostream& out, const View& view);

}  // namespace zelvar
