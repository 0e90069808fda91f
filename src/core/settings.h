// RenderSettings: everything a render run depends on. The main window owns
// the one instance; the coordinate setting dialog is the only place that
// changes it, and the run reads its fields where they stand (never a copy),
// at the moments the scan documents.
#pragma once

#include <cstdint>
#include <string>

namespace zelvar {

/// A colour packed as red + 256 * green + 65536 * blue, each 0 to 255.
using PackedColor = std::int32_t;

inline PackedColor PackColor(int red, int green, int blue) {
  return red + 256 * green + 65536 * blue;
}
inline int RedOf(PackedColor c) { return c & 0xFF; }
inline int GreenOf(PackedColor c) { return (c >> 8) & 0xFF; }
inline int BlueOf(PackedColor c) { return (c >> 16) & 0xFF; }

struct RenderSettings {
  /// Maximum repetition count: 511 (shown as "512") or 255 (shown as "256").
  /// A pixel is given up after MaxRepeat + 1 evaluations.
  int MaxRepeat = 511;
  /// The exponent n of z <- z^n + C: 2, 3, 4 or 6. Any other value paints
  /// nothing.
  int Jyou = 2;
  /// Real part of C at column 0, and the end of the real range (the last
  /// column lies one step short of it).
  double Res = -1.255;
  double Ree = -1.253;
  /// Imaginary part of C at row 0, and the end of the imaginary range.
  double Ims = 0.0237;
  double Ime = 0.0257;
  /// Colour data file name, used verbatim; a relative name is resolved
  /// against the current directory when a run opens it.
  std::string ColorDataFile = "COLOR.DAT";
  /// Picture size in pixels. The dialog sets them in the pairs 640x480,
  /// 800x600, 1024x768 and 1280x960; the command-line renderer allows any
  /// size from 1 to 32768.
  int ScreenWidth = 1024;
  int ScreenHeight = 768;
  /// Background colour components, each 0 to 255 (clamped by the dialog).
  double bcr = 0;
  double bcg = 0;
  double bcb = 0;
  /// 1: grey-ramp colour table and grey background (bcr, bcr, bcr);
  /// 0: colours from ColorDataFile.
  std::int16_t Mono = 0;
};

/// Stores the defaults in every field.
void SetDefaults(RenderSettings& s);

/// (bcr, bcr, bcr) when Mono is not 0, otherwise (bcr, bcg, bcb).
PackedColor EffectiveBackground(const RenderSettings& s);

}  // namespace zelvar
