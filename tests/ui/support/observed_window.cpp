#include "support/observed_window.h"

#include <QAction>
#include <QMetaObject>
#include <QTest>
#include <QWidget>

#include "core/color_table.h"
#include "core/scan.h"

namespace zelvar::test {

ObservedWindow::ObservedWindow(QWidget* parent) : ui::MainWindow(parent) {
  setBeepFunction([this] { ++beeps; });
}

void ObservedWindow::SetCaption(const std::string& text) {
  ui::MainWindow::SetCaption(text);
  captions << QString::fromStdString(text);
  if (onProgress) onProgress(static_cast<int>(captions.size()) - 1);
}

QAction* ObservedWindow::action(const char* name) {
  auto* found = findChild<QAction*>(name);
  if (found == nullptr) QTest::qFail(qPrintable(QString("no action ") + name), __FILE__, __LINE__);
  return found;
}

void ObservedWindow::queueTrigger(const char* name) {
  QMetaObject::invokeMethod(action(name), &QAction::trigger, Qt::QueuedConnection);
}

QSize ObservedWindow::clientSize() const {
  return centralWidget()->size();
}

QImage ObservedWindow::screenImage() {
  auto* picture = findChild<QWidget*>("Picture1");
  return picture->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

Canvas ReferencePicture(RenderSettings& settings, const std::function<bool(int)>& columnDone) {
  ColorTable table{};
  const Status built = BuildColorTable(settings, table);
  if (!built.ok()) QTest::qFail(built.message().c_str(), __FILE__, __LINE__);
  Canvas canvas;
  const Status sized = canvas.Resize(settings.width, settings.height);
  if (!sized.ok()) QTest::qFail(sized.message().c_str(), __FILE__, __LINE__);
  canvas.FillBox(0, 0, settings.width, settings.height, EffectiveBackground(settings));
  ScanState state;
  ScanPlane(settings, table, canvas, state, columnDone);
  return canvas;
}

long long FirstDifference(const Canvas& a, const Canvas& b) {
  if (a.width() != b.width() || a.height() != b.height()) return -2;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.Pixel(x, y) != b.Pixel(x, y)) return static_cast<long long>(y) * a.width() + x;
    }
  }
  return -1;
}

long long FirstDifference(const QImage& screen, const Canvas& expected) {
  if (screen.width() != expected.width() || screen.height() != expected.height()) return -2;
  for (int y = 0; y < screen.height(); ++y) {
    for (int x = 0; x < screen.width(); ++x) {
      const QRgb shown = screen.pixel(x, y);
      const PackedColor want = expected.Pixel(x, y);
      if (qRed(shown) != RedOf(want) || qGreen(shown) != GreenOf(want) ||
          qBlue(shown) != BlueOf(want)) {
        return static_cast<long long>(y) * screen.width() + x;
      }
    }
  }
  return -1;
}

}  // namespace zelvar::test
