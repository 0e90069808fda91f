/*
 * Implements the recording window. The constructor swaps the beep for a counter. SetCaption passes
 * each caption to the base window before logging it and calling the hook. The lookups fail the
 * current test when a named action is missing. FirstDifference compares a grabbed screen image
 * with a canvas, pixel by pixel.
 */
#include "support/observed_window.h"

#include <QAction>
#include <QMetaObject>
#include <QTest>
#include <QWidget>

#include "ui/object_names.h"

namespace zelvar::test {

ObservedWindow::ObservedWindow(QWidget* parent) : ui::MainWindow(parent) {
  setBeepFunction([this] { ++beeps; });
}

void ObservedWindow::SetCaption(const std::string& text) {
  // The base caption is set first, so the hook sees the window already showing it.
  ui::MainWindow::SetCaption(text);
  captions << QString::fromStdString(text);
  // The hook gets the new caption's index, which is the count minus one.
  if (onProgress) onProgress(static_cast<int>(captions.size()) - 1);
}

QAction* ObservedWindow::action(const char* name) {
  auto* found = findChild<QAction*>(name);
  if (found == nullptr) QTest::qFail(qPrintable(QString("no action ") + name), __FILE__, __LINE__);
  return found;
}

void ObservedWindow::queueTrigger(const char* name) {
  // Queued, the trigger runs at the next event processing, not inside this call.
  QMetaObject::invokeMethod(action(name), &QAction::trigger, Qt::QueuedConnection);
}

QSize ObservedWindow::clientSize() const {
  return centralWidget()->size();
}

QImage ObservedWindow::screenImage() {
  auto* picture = findChild<QWidget*>(zelvar::ui::kPictureName);
  // Converted to RGB32 so that pixels compare as plain red, green and blue.
  return picture->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

long long FirstDifference(const QImage& screen, const Canvas& expected) {
  if (screen.width() != expected.width() || screen.height() != expected.height()) return -2;
  for (int y = 0; y < screen.height(); ++y) {
    for (int x = 0; x < screen.width(); ++x) {
      const QRgb shown = screen.pixel(x, y);
      const PackedColor want = expected.Pixel(x, y);
      if (qRed(shown) != RedOf(want) || qGreen(shown) != GreenOf(want) ||
          qBlue(shown) != BlueOf(want)) {
        // Row-major index: at width 640, pixel (3, 2) gives 2 × 640 + 3 = 1283.
        return static_cast<long long>(y) * screen.width() + x;
      }
    }
  }
  return -1;
}

}  // namespace zelvar::test
