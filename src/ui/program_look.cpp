#include "ui/program_look.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include "core/kernels/escape.h"

namespace zelvar::ui {

namespace {

// The family every window asks for, and the installed font that stands in
// for it: a proportional Gothic face with Japanese glyphs.
constexpr char kProgramFamily[] = "MS PGothic";
constexpr char kStandIn[] = "IPAPGothic";

}  // namespace

void InstallFontSubstitutions() {
  if (QFontDatabase::families().contains(kStandIn)) {
    QFont::insertSubstitution(kProgramFamily, kStandIn);
  }
}

QFont ProgramFont(qreal pointSize) {
  // Without the stand-in, asking for an unknown family would give whatever
  // fontconfig picks; the platform's own UI font is the better fallback.
  QFont font = QFont::substitutes(kProgramFamily).isEmpty() ? QGuiApplication::font()
                                                            : QFont(kProgramFamily);
  font.setPointSizeF(pointSize);
  return font;
}

QImage ProgramIconImage() {
  // The view: real axis horizontal from -2 (column 0) to just past 0.5, the
  // imaginary axis with the same step and row 16 exactly on the real axis.
  // Column 0 is C = -2, the tip of the spike, which never escapes, so the
  // spike reaches the left edge along the middle row; the main body sits on
  // the right.
  constexpr int kSide = 32;
  constexpr double kStep = 2.6 / kSide;
  constexpr int kAxisRow = kSide / 2;
  constexpr int kMaxRepeat = 511;
  QImage icon(kSide, kSide, QImage::Format_ARGB32);
  const QRgb blue = qRgba(0, 0, 255, 255);
  const QRgb clear = qRgba(0, 0, 0, 0);
  for (int y = 0; y < kSide; ++y) {
    const double ci = (kAxisRow - y) * kStep;
    for (int x = 0; x < kSide; ++x) {
      const double cr = -2.0 + x * kStep;
      const bool stays = EscapeCount(2, cr, ci, kMaxRepeat) == kNoEscape;
      icon.setPixel(x, y, stays ? clear : blue);
    }
  }
  return icon;
}

}  // namespace zelvar::ui
