// Where the program's windows appear on the screen: centred by their outer
// size, frame and caption bar included, kept with their caption bar on the
// screen's free area when they are too large for it, and back in their place
// when a run has to bring a maximised main window to its picture's size.
#pragma once

#include <QPoint>

class QRect;
class QSize;
class QWidget;

namespace zelvar::ui {

/// Where the outer frame at `outer` goes so that it lies within `available`
/// (the screen's area without panels and docks): `outer`'s own top-left
/// corner when it already lies within, otherwise moved the least distance
/// that brings it within, along each axis on its own. Along an axis where
/// the frame is larger than the area, its top (or left) edge goes on the
/// area's top (or left) edge: the caption bar stays on the screen, and the
/// rest extends past the bottom (or right) edge.
QPoint FittedOuterTopLeft(const QRect& outer, const QRect& available);

/// Where a window's outer frame of size `outer` goes when it opens on a
/// screen of rectangle `screen` with free area `available`: centred on the
/// screen (left = screen width / 2 - outer width / 2, top likewise), then
/// fitted into the free area by FittedOuterTopLeft. A window that fits
/// where it is centred stays centred.
QPoint OpeningOuterTopLeft(const QSize& outer, const QRect& screen, const QRect& available);

/// Moves the top-level `window` so that its outer frame is where
/// OpeningOuterTopLeft puts it on the screen it is on.
///
/// Call it when the window is about to be shown for the first time (from
/// its showEvent). The frame is asked of the window manager beforehand where
/// the platform allows, so the window appears in its place at once; where
/// it cannot be known in advance, the window is placed on what is known and
/// placed once more as soon as the window manager has reported the frame.
void CentreOnScreen(QWidget* window);

/// Brings a maximised or full-screen `window` back to its normal state, at
/// the position it had before it was maximised, so that it can then be given
/// an exact size. Does nothing to a window in its normal state.
void LeaveMaximised(QWidget* window);

/// Gives the shown top-level `window` the client size `size`. When that
/// changes its size, the window is then moved as FittedOuterTopLeft says,
/// so that a window grown past the screen's free area comes back onto it,
/// caption bar first; a window that still fits stays where it is.
void ResizeOnScreen(QWidget* window, const QSize& size);

}  // namespace zelvar::ui
