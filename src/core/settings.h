// RenderSettings: everything a render run depends on. The main window owns
// the one instance. The coordinate setting dialog writes it (some fields at
// once, the coordinates and the file name on "Set"), the command-line options
// fill it before a render, and the run reads its fields where they stand
// (never a copy), at the moments the scan documents, so a change made in the
// middle of a run takes effect where the scan next reads that field.
#pragma once

#include <iosfwd>
#include <string>

#include "base/color.h"

namespace zelvar {

/// The edges of a view as decimal texts (core/deep/decimal_text.h), for a
/// view whose edges a double cannot hold: longer than 17 significant digits,
/// or too small for a double. Empty (every text empty) when the four doubles
/// of the view are its edges.
struct PreciseEdges {
  std::string realStart;
  std::string realEnd;
  std::string imagStart;
  std::string imagEnd;

  bool empty() const { return realStart.empty(); }
  friend bool operator==(const PreciseEdges&, const PreciseEdges&) = default;
};

/// Which arithmetic renders a picture.
enum class Arithmetic {
  /// kDouble while every pixel step is at least 2^-42 of the largest
  /// magnitude among the four edges, kDeep below that (UsesDeepArithmetic).
  kAuto,
  /// The documented double arithmetic, on the doubles nearest the edges.
  kDouble,
  /// Perturbation against an MPFR reference orbit (core/deep).
  kDeep,
};

struct RenderSettings {
  /// Maximum repetition count: 511 (shown as "512") or 255 (shown as "256").
  /// A pixel is given up after maxRepeat + 1 evaluations.
  int maxRepeat = 511;
  /// The exponent n of z <- z^n + C: 2, 3, 4 or 6 (IsSupportedExponent).
  /// Any other value paints nothing.
  int exponent = 2;
  /// Real part of C at column 0, and the end of the real range (the last
  /// column lies one step short of it).
  double realStart = -1.255;
  double realEnd = -1.253;
  /// Imaginary part of C at row 0, and the end of the imaginary range.
  double imagStart = 0.0237;
  double imagEnd = 0.0257;
  /// The edges as decimal texts when the doubles above cannot hold them
  /// (the doubles are then the nearest ones); SetPlane empties them.
  PreciseEdges precise;
  /// The arithmetic of the picture.
  Arithmetic arithmetic = Arithmetic::kAuto;
  /// Colour data file name, used verbatim; a relative name is resolved
  /// against the current directory when a run opens it.
  std::string colorFile = "COLOR.DAT";
  /// Picture size in pixels. The dialog sets them in the pairs 640x480,
  /// 800x600, 1024x768 and 1280x960; the command-line renderer allows any
  /// size from 1 to 32768.
  int width = 1024;
  int height = 768;
  /// Background colour components, each 0 to 255 (clamped by the dialog and
  /// the command line; EffectiveBackground clamps again).
  double backgroundRed = 0;
  double backgroundGreen = 0;
  double backgroundBlue = 0;
  /// true: grey-ramp colour table and grey background (backgroundRed three
  /// times); false: colours from colorFile.
  bool mono = false;

  /// The Julia set of K = (juliaReal, juliaImag) instead of the Mandelbrot
  /// set: each pixel's orbit starts at the pixel's point and K takes C's
  /// place in the formula (JuliaEscapeCount). Read once when a scan starts,
  /// with the exponent.
  bool julia = false;
  double juliaReal = 0;
  double juliaImag = 0;

  // Palettes and colouring.
  /// The --palette value: a built-in gradient's name or a palette file
  /// (ReadPaletteSource); empty: the colour data file colorFile.
  std::string palette;
  /// true: smooth colouring (EscapeValue between palette fields); false: the
  /// bands of the colour table.
  bool smooth = false;

  friend bool operator==(const RenderSettings&, const RenderSettings&) = default;
};

/// Stores the defaults in every field.
void SetDefaults(RenderSettings& s);

/// (red, red, red) when mono, otherwise (red, green, blue), each clamped to
/// 0..255: the background colour of a picture.
PackedColor BackgroundColor(bool mono, double red, double green, double blue);

/// (backgroundRed, backgroundRed, backgroundRed) when mono, otherwise
/// (backgroundRed, backgroundGreen, backgroundBlue), each clamped to 0..255.
PackedColor EffectiveBackground(const RenderSettings& s);

/// Every field, for test failure messages and diagnostics:
/// "{real -1.255..-1.253, imag 0.0237..0.0257, n 2, max 511, 1024x768,
/// colours "COLOR.DAT", background 0,0,0}" (doubles with 17 digits); a
/// Julia record ends with ", julia RE,IM".
std::ostream& operator<<(std::ostream& out, const RenderSettings& s);

}  // namespace zelvar
