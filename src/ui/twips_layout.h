// Placing the dialogs' controls and windows. The layouts are designed in
// twips on a display of 15 twips per pixel; these helpers turn them into
// pixels and centre a window on its screen.
#pragma once

#include <QRect>

class QWidget;

namespace zelvar::ui {

/// Twips per screen pixel on the display the layouts were designed for.
inline constexpr int kTwipsPerPixel = 15;

/// A rectangle given in twips (left, top, width, height), in pixels.
constexpr QRect TwipsRect(int left, int top, int width, int height) {
  return QRect(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel,
               height / kTwipsPerPixel);
}

/// Moves the top-level `window` so that its outer frame is centred on the
/// screen it is on: left = screen width / 2 - frame width / 2, top likewise.
/// A window larger than the screen overhangs it equally on both sides.
void CentreOnScreen(QWidget* window);

}  // namespace zelvar::ui
