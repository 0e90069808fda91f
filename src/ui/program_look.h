// The program's icon and fonts, shared by every window.
#pragma once

#include <QFont>
#include <QImage>

namespace zelvar::ui {

/// Maps the family the windows ask for, "MS PGothic", to a Japanese-capable
/// proportional Gothic font installed here (IPAPGothic), or leaves Qt's
/// default UI font where none is. Call once after QApplication exists.
void InstallFontSubstitutions();

/// "MS PGothic" at the given point size (after the substitution above).
QFont ProgramFont(qreal pointSize);

/// The 32 x 32 icon: solid blue with the points that never escape under
/// z^2 + C cut out transparent, computed with the core's EscapeCount.
QImage ProgramIconImage();

}  // namespace zelvar::ui
