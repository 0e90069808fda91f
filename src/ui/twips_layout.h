// Placing the dialogs' controls. The layouts are designed in twips on a
// display of 15 twips per pixel; these helpers turn them into pixels.
#pragma once

#include <QRect>

namespace zelvar::ui {

/// Twips per screen pixel on the display the layouts were designed for.
inline constexpr int kTwipsPerPixel = 15;

/// A rectangle given in twips (left, top, width, height), in pixels.
constexpr QRect TwipsRect(int left, int top, int width, int height) {
  return QRect(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel,
               height / kTwipsPerPixel);
}

}  // namespace zelvar::ui
