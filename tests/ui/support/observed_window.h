// A main window that records what the render runs do to it, for tests: the
// beeps, every progress caption, and a hook after each caption, which is the
// per-column event-handling point of a run.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <string>

#include "canvas/canvas.h"
#include "core/settings.h"
#include "support/picture.h"
#include "ui/main_window.h"
#include "ui/object_names.h"

class QAction;

namespace zelvar::test {

class ObservedWindow : public ui::MainWindow {
 public:
  explicit ObservedWindow(QWidget* parent = nullptr);

  /// Beeps so far (the window's beep is replaced by this counter).
  int beeps = 0;
  /// Every caption a run wrote, in order.
  QStringList captions;
  /// Called right after each progress caption with its index in `captions`,
  /// just before the run lets events run. Work queued here (for example
  /// QMetaObject::invokeMethod(action, &QAction::trigger,
  /// Qt::QueuedConnection)) is carried out inside that column's event
  /// handling.
  std::function<void(int caption)> onProgress;

  void SetCaption(const std::string& text) override;

  /// The menu action with this objectName ("start", "end", "save", ...).
  QAction* action(const char* name);
  /// Queues a trigger of that action for the next time events run.
  void queueTrigger(const char* name);
  /// The client area's size (the central widget below the menu bar).
  QSize clientSize() const;
  /// What zelvar::ui::kPictureName shows on screen, rendered through its paint code.
  QImage screenImage();
};

/// The picture the plain scan paints for these settings (tests/support).
using zelvar::testing::ReferencePicture;

/// Where two pictures differ (tests/support's PictureDifference), as text
/// for QCOMPARE(..., QString()): empty when they are the same.
inline QString PictureDifference(const Canvas& expected, const Canvas& actual) {
  return QString::fromStdString(zelvar::testing::PictureDifference(expected, actual));
}

/// Index of the first pixel where the screen image differs from the canvas
/// (row-major), or -1 when sizes and all pixels are equal; -2 when the sizes
/// differ.
long long FirstDifference(const QImage& screen, const Canvas& expected);

}  // namespace zelvar::test
