// Helpers for driving modal windows from a Qt Test. A dialog shown with
// exec() blocks the test function until it closes, so the code that handles
// it must be armed before the call that opens it.
#pragma once

#include <functional>

class QWidget;

namespace zelvar::test {

/// Arms a poll that waits until QApplication::activeModalWidget() is a
/// visible widget other than `except`, then calls `handle` with it once. The
/// callback runs inside the modal window's own event loop, so it can inspect
/// the window, type into it and close it. Call before the action that opens
/// the modal window. If none appears within `giveUpMs` (a guard against a
/// hung test, not a timing requirement) the poll records a test failure and
/// stops.
void WhenModalShown(std::function<void(QWidget* modal)> handle, QWidget* except = nullptr,
                    int giveUpMs = 30000);

}  // namespace zelvar::test
