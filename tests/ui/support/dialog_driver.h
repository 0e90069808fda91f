// Driving the program's dialogs from a Qt Test as a person would: wait for
// the dialog inside its own modal loop, type into its boxes, click its
// buttons near where a person aims, and read back what it shows.
#pragma once

#include <QColor>
#include <QString>
#include <functional>
#include <memory>

class QAbstractButton;
class QDialog;
class QLineEdit;
class QWidget;

namespace zelvar::test {

/// Arms `step` for the next modal dialog that shows (other than `except`),
/// run inside its event loop. When `objectName` is given and the dialog is
/// named otherwise, that is a test failure. Whenever the test has failed by
/// the end of `step` and the dialog is still open, the dialog is closed with
/// done() so that the exec() that opened it returns and the test goes on.
/// The returned flag turns true once `step` has run.
std::shared_ptr<bool> DriveDialog(const char* objectName, std::function<void(QDialog*)> step,
                                  QWidget* except = nullptr);

/// Replaces the whole text of `box` by typing: Ctrl+A, then the keys (or
/// Backspace for an empty text).
void TypeInto(QLineEdit* box, const QString& text);

/// Clicks a check box or option button on its indicator, at the left edge
/// (a click in the middle of a wide button can miss it).
void ClickIndicator(QAbstractButton* button);

/// The colour shown at the middle of `widget`, taken from what it paints.
QColor ShownColor(QWidget* widget);

}  // namespace zelvar::test
