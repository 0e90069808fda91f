/*
 * Restores every default, packs a background colour from its clamped components, and writes all
 * settings to a stream for diagnostics.
 */
#include "core/settings.h"

#include <iomanip>
#include <ostream>

namespace zelvar {

void SetDefaults(RenderSettings& s) {
  s = RenderSettings();
}

PackedColor BackgroundColor(bool mono, double red, double green, double blue) {
  // The components are whole numbers 0..255 once the dialog has clamped
  // them; clamp again so that no stored value can spill into a neighbour.
  auto component = [](double v) {
    // Catches NaN as well as negatives, mapping both to 0; values inside the range are truncated,
    // so 254.7 gives 254.
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<int>(v);
  };
  const int r = component(red);
  // In mono the red component serves all three channels.
  if (mono) return PackColor(r, r, r);
  return PackColor(r, component(green), component(blue));
}

PackedColor EffectiveBackground(const RenderSettings& s) {
  return BackgroundColor(s.mono, s.backgroundRed, s.backgroundGreen, s.backgroundBlue);
}

std::ostream& operator<<(std::ostream& out, const RenderSettings& s) {
  // Seventeen significant digits print each double exactly enough to tell neighbours apart.
  const std::streamsize precision = out.precision(17);
  out << "{real " << s.realStart << ".." << s.realEnd << ", imag " << s.imagStart << ".."
      << s.imagEnd << ", n " << s.exponent << ", max " << s.maxRepeat << ", " << s.width << "x"
      << s.height << ", " << (s.mono ? "mono" : "colours " + std::string("\"") + s.colorFile + "\"")
      << ", background " << s.backgroundRed << "," << s.backgroundGreen << "," << s.backgroundBlue;
  if (s.julia) out << ", julia " << s.juliaReal << "," << s.juliaImag;
  out << "}";
  // Restores the caller's precision.
  out.precision(precision);
  return out;
}

}  // namespace zelvar
