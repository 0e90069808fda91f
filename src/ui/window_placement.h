// Where the program's windows appear on the screen: centred by their outer
// size, frame and caption bar included, and back in their place when a run
// has to bring a maximised main window to its picture's size.
#pragma once

class QWidget;

namespace zelvar::ui {

/// Moves the top-level `window` so that its outer frame is centred on the
/// screen it is on: left = screen width / 2 - outer width / 2, top likewise.
/// A window larger than the screen overhangs it equally on both sides.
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

}  // namespace zelvar::ui
