// The J key as a user presses it: over a pixel of the Mandelbrot picture it
// paints the Julia set of that pixel's point (K as the scan reached it, bit
// for bit), and the picture equals the one the test's own Julia reference
// gives; J again returns to the Mandelbrot view, and Back walks the views.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <bit>
#include <cstdint>

#include "core/color_table.h"
#include "support/julia_reference.h"
#include "support/observed_window.h"
#include "ui/object_names.h"

using zelvar::Canvas;
using zelvar::RenderSettings;
using zelvar::test::ObservedWindow;
using zelvar::test::PictureDifference;

namespace {

std::uint64_t Bits(double v) {
  return std::bit_cast<std::uint64_t>(v);
}

QWidget* Picture(QWidget& window) {
  return window.findChild<QWidget*>("Picture1");
}

void MoveTo(QWidget& window, QPoint at) {
  QWidget* picture = Picture(window);
  QMouseEvent event(QEvent::MouseMove, QPointF(at), picture->mapToGlobal(QPointF(at)), Qt::NoButton,
                    Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(picture, &event);
}

// The picture of the settings' Julia set from the test's own reference.
Canvas JuliaReferenceCanvas(const RenderSettings& s) {
  const std::vector<int> counts = zelvar::testing::JuliaReferencePicture(
      s.exponent, s.realStart, s.realEnd, s.imagStart, s.imagEnd, s.width, s.height, s.juliaReal,
      s.juliaImag, s.maxRepeat);
  zelvar::ColorTable table{};
  Canvas canvas;
  if (!zelvar::BuildColorTable(s, table).ok() || !canvas.Resize(s.width, s.height).ok()) {
    return Canvas();
  }
  canvas.FillBox(0, 0, s.width, s.height, zelvar::EffectiveBackground(s));
  for (int x = 0; x < s.width; ++x) {
    for (int y = 0; y < s.height; ++y) {
      const int count = counts[static_cast<std::size_t>(x) * s.height + y];
      if (count == zelvar::testing::kJuliaNoEscape) continue;
      if (const auto color = zelvar::ColorOfCount(table, s.maxRepeat, count)) {
        canvas.SetPixel(x, y, *color);
      }
    }
  }
  return canvas;
}

}  // namespace

class JuliaKeyTest : public QObject {
  Q_OBJECT

 private slots:
  void jPaintsTheJuliaSetOfThePixelAndJAgainReturns() {
    ObservedWindow window;
    window.setScanOptions({true, 2});
    RenderSettings& s = window.program().settings;
    s.realStart = -2.5;
    s.realEnd = 1.5;
    s.imagStart = -1.5;
    s.imagEnd = 1.5;
    s.width = 320;
    s.height = 240;
    s.mono = true;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.action(zelvar::ui::kStartAction)->trigger();
    QCOMPARE(window.beeps, 1);
    const RenderSettings mandelbrot = s;

    // K is the point of pixel (117, 61): the scan's own positions, by
    // repeated addition of the steps.
    const QPoint at(117, 61);
    const double kr = zelvar::testing::JuliaPositions(
                          s.realStart, (s.realEnd - s.realStart) / s.width, at.x() + 1)
                          .back();
    const double ki = zelvar::testing::JuliaPositions(
                          s.imagStart, (s.imagEnd - s.imagStart) / s.height, at.y() + 1)
                          .back();
    MoveTo(window, at);
    QTest::keyClick(&window, Qt::Key_J);
    QTRY_COMPARE(window.beeps, 2);
    QVERIFY(s.julia);
    QCOMPARE(Bits(s.juliaReal), Bits(kr));
    QCOMPARE(Bits(s.juliaImag), Bits(ki));
    QCOMPARE(s.exponent, mandelbrot.exponent);
    QCOMPARE(s.maxRepeat, mandelbrot.maxRepeat);
    const RenderSettings julia = s;
    QCOMPARE(PictureDifference(JuliaReferenceCanvas(julia), window.program().canvas), QString());
    // The Julia picture is not the Mandelbrot picture of the same plane.
    RenderSettings samePlane = julia;
    samePlane.julia = false;
    QVERIFY(!PictureDifference(zelvar::test::ReferencePicture(samePlane), window.program().canvas)
                 .isEmpty());

    // J again: the Mandelbrot view J came from.
    MoveTo(window, QPoint(10, 10));
    QTest::keyClick(&window, Qt::Key_J);
    QTRY_COMPARE(window.beeps, 3);
    QVERIFY(s == mandelbrot);
    QCOMPARE(PictureDifference(zelvar::test::ReferencePicture(s), window.program().canvas),
             QString());

    // Back: the Julia set, then the Mandelbrot view again.
    QTest::keyClick(&window, Qt::Key_Backspace);
    QTRY_COMPARE(window.beeps, 4);
    QVERIFY(s == julia);
    QCOMPARE(PictureDifference(JuliaReferenceCanvas(julia), window.program().canvas), QString());
    QTest::keyClick(&window, Qt::Key_Backspace);
    QTRY_COMPARE(window.beeps, 5);
    QVERIFY(s == mandelbrot);

    // Home from a Julia set is the default view of the Mandelbrot set.
    QTest::keyClick(&window, Qt::Key_Right, Qt::AltModifier);
    QTRY_COMPARE(window.beeps, 6);
    QVERIFY(s.julia);
    QTest::keyClick(&window, Qt::Key_Home);
    QTRY_COMPARE(window.beeps, 7);
    QVERIFY(!s.julia);
  }
};

QTEST_MAIN(JuliaKeyTest)
#include "test_julia_key.moc"
