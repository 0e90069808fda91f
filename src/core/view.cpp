/*
 * Converts between View and the RenderSettings record, and gives View its equality and its
 * readable text form. SettingsOf and ViewOf copy field by field, so a field added to View has to
 * be added to both of them, to operator== and, where it matters, to operator<<.
 */
#include "core/view.h"

#include <ostream>

#include "base/same_bits.h"

namespace zelvar {

bool operator==(const View& a, const View& b) {
  // The Julia constant counts only when a.julia is set (and, by the term before it, b.julia too),
  // so Mandelbrot views with different leftover K still compare equal; K and the plane compare bit
  // for bit, so -0.0 differs from 0.0.
  return SameView(a.plane, b.plane) && a.precise == b.precise && a.arithmetic == b.arithmetic &&
         a.exponent == b.exponent && a.maxRepeat == b.maxRepeat && a.width == b.width &&
         a.height == b.height && a.palette == b.palette && a.supersample == b.supersample &&
         a.julia == b.julia &&
         (!a.julia || (SameBits(a.juliaReal, b.juliaReal) && SameBits(a.juliaImag, b.juliaImag))) &&
         a.smooth == b.smooth;
}

RenderSettings SettingsOf(const View& view) {
  RenderSettings s;
  // SetPlane clears s.precise, so the precise edges have to be copied after it, as the next line
  // does; in the other order a precise view would lose its texts.
  SetPlane(s, view.plane);
  s.precise = view.precise;
  s.arithmetic = view.arithmetic;
  s.exponent = view.exponent;
  s.maxRepeat = view.maxRepeat;
  s.width = view.width;
  s.height = view.height;
  s.colorFile = view.palette.fileName;
  s.mono = view.palette.mono;
  s.backgroundRed = view.palette.backgroundRed;
  s.backgroundGreen = view.palette.backgroundGreen;
  s.backgroundBlue = view.palette.backgroundBlue;
  s.julia = view.julia;
  s.juliaReal = view.juliaReal;
  s.juliaImag = view.juliaImag;
  s.palette = view.palette.source;
  s.smooth = view.smooth;
  return s;
}

View ViewOf(const RenderSettings& settings, std::vector<ColorWord> words) {
  View view;
  view.plane = PlaneOf(settings);
  view.precise = settings.precise;
  view.arithmetic = settings.arithmetic;
  view.exponent = settings.exponent;
  view.maxRepeat = settings.maxRepeat;
  view.width = settings.width;
  view.height = settings.height;
  view.palette.mono = settings.mono;
  view.palette.words = std::move(words);
  view.palette.fileName = settings.colorFile;
  view.palette.backgroundRed = settings.backgroundRed;
  view.palette.backgroundGreen = settings.backgroundGreen;
  view.palette.backgroundBlue = settings.backgroundBlue;
  view.julia = settings.julia;
  view.juliaReal = settings.juliaReal;
  view.juliaImag = settings.juliaImag;
  view.palette.source = settings.palette;
  view.smooth = settings.smooth;
  return view;
}

std::ostream& operator<<(std::ostream& out, const View& view) {
  // With 17 significant digits each printed double reads back to the same value; the caller's
  // precision is restored before returning.
  const std::streamsize precision = out.precision(17);
  // With precise edges, the decimal texts are printed instead of their nearest doubles.
  if (view.precise.empty()) {
    out << "{real " << view.plane.realStart << ".." << view.plane.realEnd << ", imag "
        << view.plane.imagStart << ".." << view.plane.imagEnd;
  } else {
    out << "{real " << view.precise.realStart << ".." << view.precise.realEnd << ", imag "
        << view.precise.imagStart << ".." << view.precise.imagEnd;
  }
  if (view.arithmetic == Arithmetic::kDouble) out << ", double";
  if (view.arithmetic == Arithmetic::kDeep) out << ", deep";
  out << ", n " << view.exponent << ", max " << view.maxRepeat << ", " << view.width << "x"
      << view.height << ", " << view.palette;
  if (view.supersample != 1) out << ", supersample " << view.supersample;
  if (view.julia) out << ", julia " << view.juliaReal << "," << view.juliaImag;
  if (view.smooth) out << ", smooth";
  out << "}";
  out.precision(precision);
  return out;
}

}  // namespace zelvar
