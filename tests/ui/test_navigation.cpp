// Exploring with the mouse and the keys on the main window's picture, driven
// as a user drives it: the zoom box, the wheel, back and forward, the
// repetition limit keys and the Shift tip. Every new view is checked bit for
// bit against the plain scan's own positions and every picture pixel for
// pixel against the plain reference scan.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <bit>
#include <cmath>
#include <cstdint>

#include "core/kernels/escape.h"
#include "core/number_text.h"
#include "core/view_step.h"
#include "support/dialog_driver.h"
#include "support/modal.h"
#include "support/observed_window.h"
#include "support/picture_input.h"
#include "support/scan_positions.h"
#include "ui/navigator.h"
#include "ui/object_names.h"
#include "ui/view_history.h"

using zelvar::Canvas;
using zelvar::PlaneView;
using zelvar::RenderSettings;
using zelvar::test::DriveDialog;
using zelvar::test::FirstDifference;
using zelvar::test::ObservedWindow;
using zelvar::test::PictureDifference;
using zelvar::test::ReferencePicture;
using zelvar::test::TypeInto;
using zelvar::ui::ViewHistory;

using zelvar::test::Drag;
using zelvar::test::Picture;
using zelvar::test::Wheel;

namespace {

std::uint64_t Bits(double v) {
  return std::bit_cast<std::uint64_t>(v);
}

QString Text(double value) {
  return QString::fromStdString(zelvar::NumberText(value));
}

// The pointer moves to pixel `at` of the picture, with these keys held.
void MoveTo(QWidget& window, QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier) {
  QWidget* picture = Picture(window);
  QMouseEvent event(QEvent::MouseMove, QPointF(at), picture->mapToGlobal(QPointF(at)), Qt::NoButton,
                    Qt::NoButton, keys);
  QApplication::sendEvent(picture, &event);
}

// A window showing a finished picture of the defaults in B/W at this size.
void StartWithAPicture(ObservedWindow& window, int width, int height, bool fast = true) {
  window.setScanOptions({fast, 2});
  RenderSettings& s = window.program().settings;
  s.width = width;
  s.height = height;
  s.mono = true;
  window.show();
  window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window));
  window.action(zelvar::ui::kStartAction)->trigger();
  QCOMPARE(window.beeps, 1);
}

// Where the picture on the canvas, or on screen, differs from the plain
// scan's of the current settings; empty when both are that picture.
QString ReferenceDifference(ObservedWindow& window) {
  const Canvas expected = ReferencePicture(window.program().settings);
  const QString canvas = PictureDifference(expected, window.program().canvas);
  if (!canvas.isEmpty()) return "canvas: " + canvas;
  const long long screen = FirstDifference(window.screenImage(), expected);
  return screen == -1 ? QString() : QString("screen: first difference at %1").arg(screen);
}

bool SameView(const RenderSettings& a, const RenderSettings& b) {
  return zelvar::SameView(zelvar::PlaneOf(a), zelvar::PlaneOf(b));
}

zelvar::View Numbered(int k) {
  zelvar::View view;
  view.plane = {double(k), double(k) + 1, 0, 1};
  view.maxRepeat = 511;
  return view;
}

}  // namespace

class NavigationTest : public QObject {
  Q_OBJECT

 private slots:
  // The box's edges are the plain scan's own real parts of its left column
  // and the column past its right edge and imaginary parts of its top row and
  // the row below it, bit for bit; nothing else in the settings changes, and
  // the run that follows paints that view.
  void dragZoomsToTheScansOwnView_data() {
    QTest::addColumn<double>("realStart");
    QTest::addColumn<double>("realEnd");
    QTest::addColumn<double>("imagStart");
    QTest::addColumn<double>("imagEnd");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("box");
    QTest::newRow("default view") << -1.255 << -1.253 << 0.0237 << 0.0257 << QPoint(100, 100)
                                  << QPoint(420, 340) << QRect(100, 100, 320, 240);
    QTest::newRow("mirrored view") << -1.253 << -1.255 << 0.0257 << 0.0237 << QPoint(100, 100)
                                   << QPoint(420, 340) << QRect(100, 100, 320, 240);
    // Height round(321 * 768 / 1024) = 241, upwards from the press.
    QTest::newRow("towards the top left")
        << -1.255 << -1.253 << 0.0237 << 0.0257 << QPoint(600, 500) << QPoint(279, 480)
        << QRect(279, 259, 321, 241);
  }

  void dragZoomsToTheScansOwnView() {
    QFETCH(double, realStart);
    QFETCH(double, realEnd);
    QFETCH(double, imagStart);
    QFETCH(double, imagEnd);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRect, box);
    ObservedWindow window;
    RenderSettings& s = window.program().settings;
    s.realStart = realStart;
    s.realEnd = realEnd;
    s.imagStart = imagStart;
    s.imagEnd = imagEnd;
    StartWithAPicture(window, 1024, 768);
    const RenderSettings before = s;

    Drag(window, from, to);

    QTRY_COMPARE(window.beeps, 2);
    const zelvar::test::ScanPositions scan = zelvar::test::ScanOwnPositions(
        before, {box.left(), box.left() + box.width()}, {box.top(), box.top() + box.height()});
    QCOMPARE(Bits(s.realStart), Bits(scan.columnReal.at(box.left())));
    QCOMPARE(Bits(s.realEnd), Bits(scan.columnReal.at(box.left() + box.width())));
    QCOMPARE(Bits(s.imagStart), Bits(scan.rowImag.at(box.top())));
    QCOMPARE(Bits(s.imagEnd), Bits(scan.rowImag.at(box.top() + box.height())));
    RenderSettings others = s;
    zelvar::SetPlane(others, zelvar::PlaneOf(before));
    QVERIFY(others == before);
    QCOMPARE(ReferenceDifference(window), QString());

    // The coordinate dialog shows the new view as it writes numbers.
    QStringList shown;
    DriveDialog(zelvar::ui::kCoordinateDialogName, [&](QDialog* dialog) {
      for (const char* name : {zelvar::ui::kRealStartBox, zelvar::ui::kRealEndBox,
                               zelvar::ui::kImagStartBox, zelvar::ui::kImagEndBox}) {
        shown << dialog->findChild<QLineEdit*>(name)->text();
      }
      dialog->reject();
    });
    window.action(zelvar::ui::kOptionAction)->trigger();
    QCOMPARE(shown,
             QStringList({Text(s.realStart), Text(s.realEnd), Text(s.imagStart), Text(s.imagEnd)}));
  }

  // "Set" in the coordinate dialog is a view change that back and forward
  // know, run or not.
  void setIsAViewChange() {
    ObservedWindow window;
    StartWithAPicture(window, 640, 480);
    const RenderSettings start = window.program().settings;
    DriveDialog(zelvar::ui::kCoordinateDialogName, [&](QDialog* dialog) {
      TypeInto(dialog->findChild<QLineEdit*>(zelvar::ui::kRealStartBox), "-2");
      TypeInto(dialog->findChild<QLineEdit*>(zelvar::ui::kRealEndBox), "1");
      TypeInto(dialog->findChild<QLineEdit*>(zelvar::ui::kImagStartBox), "-1.25");
      TypeInto(dialog->findChild<QLineEdit*>(zelvar::ui::kImagEndBox), "1.25");
      QTest::mouseClick(dialog->findChild<QPushButton*>(zelvar::ui::kSetButton), Qt::LeftButton);
    });
    window.action(zelvar::ui::kOptionAction)->trigger();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const RenderSettings set = window.program().settings;
    QCOMPARE(set.realStart, -2.0);

    QTest::keyClick(&window, Qt::Key_Backspace);
    QTRY_COMPARE(window.beeps, 2);
    QVERIFY(window.program().settings == start);
    QTest::keyClick(&window, Qt::Key_Right, Qt::AltModifier);
    QTRY_COMPARE(window.beeps, 3);
    QVERIFY(window.program().settings == set);
    QCOMPARE(ReferenceDifference(window), QString());
  }

  // A drag of 3 pixels is a click, and Esc during a drag cancels it: no run,
  // no change.
  void clickAndEscDoNothing() {
    ObservedWindow window;
    StartWithAPicture(window, 640, 480);
    const RenderSettings before = window.program().settings;

    Drag(window, QPoint(200, 200), QPoint(203, 260));
    QWidget* picture = Picture(window);
    QTest::mousePress(picture, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseMove(picture, QPoint(300, 300));
    QVERIFY(picture->findChild<QWidget*>("zoomBox")->isVisible());
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!picture->findChild<QWidget*>("zoomBox")->isVisible());
    QTest::mouseRelease(picture, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    QTest::qWait(300);

    QCOMPARE(window.beeps, 1);
    QVERIFY(window.program().settings == before);
  }

  // One notch in and one out at the same pixel comes back to the first view
  // within a pixel on every edge; each settles into one run.
  void wheelInAndOutComesBack() {
    ObservedWindow window;
    StartWithAPicture(window, 640, 480);
    const RenderSettings before = window.program().settings;
    const double dx = zelvar::ColumnStep(before);
    const double dy = zelvar::RowStep(before);

    Wheel(window, QPoint(150, 400), 1);
    QTRY_COMPARE(window.beeps, 2);
    const RenderSettings in = window.program().settings;
    QVERIFY(qAbs((in.realEnd - in.realStart) / (before.realEnd - before.realStart) - 0.5) < 1e-9);
    // The point under the pointer stays under it: pixel (150, 400) shows
    // the same point of the plane before and after, within a pixel.
    const double inDx = zelvar::ColumnStep(in);
    const double inDy = zelvar::RowStep(in);
    QVERIFY(std::fabs((in.realStart + 150 * inDx) - (before.realStart + 150 * dx)) <=
            std::fabs(inDx));
    QVERIFY(std::fabs((in.imagStart + 400 * inDy) - (before.imagStart + 400 * dy)) <=
            std::fabs(inDy));
    Wheel(window, QPoint(150, 400), -1);
    QTRY_COMPARE(window.beeps, 3);

    const RenderSettings& out = window.program().settings;
    QVERIFY(std::fabs(out.realStart - before.realStart) <= std::fabs(dx));
    QVERIFY(std::fabs(out.realEnd - before.realEnd) <= std::fabs(dx));
    QVERIFY(std::fabs(out.imagStart - before.imagStart) <= std::fabs(dy));
    QVERIFY(std::fabs(out.imagEnd - before.imagEnd) <= std::fabs(dy));
    QCOMPARE(ReferenceDifference(window), QString());
  }

  // Quick notches build on each other and give one run once the wheel is
  // still.
  void quickWheelNotchesGiveOneRun() {
    ObservedWindow window;
    StartWithAPicture(window, 640, 480);
    RenderSettings expected = window.program().settings;
    for (int k = 0; k < 3; ++k) {
      zelvar::SetPlane(expected, zelvar::ScaledView(expected, 320, 100, 0.5));
    }

    for (int k = 0; k < 3; ++k) Wheel(window, QPoint(320, 100), 1);
    QTRY_COMPARE(window.beeps, 2);
    QTest::qWait(3 * zelvar::ui::Navigator::kWheelSettleMs);

    QCOMPARE(window.beeps, 2);
    QVERIFY(SameView(window.program().settings, expected));
    QCOMPARE(ReferenceDifference(window), QString());
  }

  // Back after two zooms restores the first zoom bit for bit and its
  // picture, forward the second; a new zoom after going back drops forward.
  void backAndForward() {
    ObservedWindow window;
    StartWithAPicture(window, 640, 480);
    const RenderSettings& s = window.program().settings;
    const RenderSettings start = s;
    Drag(window, QPoint(100, 100), QPoint(400, 300));
    QTRY_COMPARE(window.beeps, 2);
    const RenderSettings first = s;
    Drag(window, QPoint(300, 200), QPoint(100, 60));
    QTRY_COMPARE(window.beeps, 3);
    const RenderSettings second = s;
    QVERIFY(!SameView(first, second));

    QTest::keyClick(&window, Qt::Key_Backspace);
    QTRY_COMPARE(window.beeps, 4);
    QVERIFY(s == first);
    QCOMPARE(ReferenceDifference(window), QString());

    QTest::keyClick(&window, Qt::Key_Right, Qt::AltModifier);
    QTRY_COMPARE(window.beeps, 5);
    QVERIFY(s == second);
    QCOMPARE(ReferenceDifference(window), QString());

    QTest::keyClick(&window, Qt::Key_Left, Qt::AltModifier);
    QTRY_COMPARE(window.beeps, 6);
    QVERIFY(s == first);
    QTest::keyClick(&window, Qt::Key_Left, Qt::AltModifier);
    QTRY_COMPARE(window.beeps, 7);
    QVERIFY(s == start);

    Drag(window, QPoint(500, 400), QPoint(600, 460));
    QTRY_COMPARE(window.beeps, 8);
    const RenderSettings third = s;
    QTest::keyClick(&window, Qt::Key_Right, Qt::AltModifier);
    QTest::qWait(200);
    QCOMPARE(window.beeps, 8);
    QVERIFY(s == third);
    QTest::keyClick(&window, Qt::Key_Backspace);
    QTRY_COMPARE(window.beeps, 9);
    QVERIFY(s == start);
  }

  // Ctrl+Up doubles the limit (2^k - 1) and runs; Ctrl+Down halves it. The
  // coordinate dialog shows "256" for any limit but 511 and changes nothing
  // unless a button is clicked.
  void ctrlUpAndDownChangeTheLimit() {
    ObservedWindow window;
    StartWithAPicture(window, 640, 480);
    RenderSettings& s = window.program().settings;

    QTest::keyClick(&window, Qt::Key_Up, Qt::ControlModifier);
    QTRY_COMPARE(window.beeps, 2);
    QCOMPARE(s.maxRepeat, 1023);
    QTest::keyClick(&window, Qt::Key_Up, Qt::ControlModifier);
    QTRY_COMPARE(window.beeps, 3);
    QCOMPARE(s.maxRepeat, 2047);
    QCOMPARE(ReferenceDifference(window), QString());
    // Counts above 511 take grey (k / 2) mod 256 in B/W: the 511 mapping,
    // repeated every 512 counts. Every such pixel of the picture is checked.
    int deep = 0;
    double real = s.realStart;
    for (int x = 0; x < s.width; ++x, real = zelvar::NextPosition(real, zelvar::ColumnStep(s))) {
      double imag = s.imagStart;
      for (int y = 0; y < s.height; ++y, imag = zelvar::NextPosition(imag, zelvar::RowStep(s))) {
        const int count = zelvar::EscapeCount(2, real, imag, 2047);
        if (count <= 511) continue;
        ++deep;
        const int grey = (count / 2) % 256;
        QCOMPARE(window.program().canvas.Pixel(x, y), zelvar::PackColor(grey, grey, grey));
      }
    }
    QVERIFY2(deep > 100, qPrintable(QString::number(deep)));

    bool sixteenShown = false;
    zelvar::test::WhenModalShown([&](QWidget* modal) {
      sixteenShown = modal->findChild<QRadioButton*>(zelvar::ui::kRepeat256Option)->isChecked() &&
                     !modal->findChild<QRadioButton*>(zelvar::ui::kRepeat512Option)->isChecked();
      qobject_cast<QDialog*>(modal)->reject();
    });
    window.action(zelvar::ui::kOptionAction)->trigger();
    QVERIFY(sixteenShown);
    QCOMPARE(s.maxRepeat, 2047);
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(&window, Qt::Key_Down, Qt::ControlModifier);
    QTRY_COMPARE(window.beeps, 4);
    QTest::keyClick(&window, Qt::Key_Down, Qt::ControlModifier);
    QTRY_COMPARE(window.beeps, 5);
    QCOMPARE(s.maxRepeat, 511);
    QTest::keyClick(&window, Qt::Key_Down, Qt::ControlModifier);
    QTRY_COMPARE(window.beeps, 6);
    QCOMPARE(s.maxRepeat, 255);
    QTest::keyClick(&window, Qt::Key_Down, Qt::ControlModifier);
    QTest::qWait(200);
    QCOMPARE(window.beeps, 6);
    QCOMPARE(s.maxRepeat, 255);
  }

  // P steps through the built-in gradients and back to the colour data
  // file, S turns smooth colouring on and off; each paints the plain scan's
  // picture of the new settings, in the same view.
  void paletteAndSmoothKeys() {
    ObservedWindow window;
    StartWithAPicture(window, 160, 120);
    RenderSettings& s = window.program().settings;
    s.mono = false;
    s.colorFile = ZELVAR_SOURCE_DIR "/tests/data/cli/COLOR.DAT";
    QTest::keyClick(&window, Qt::Key_P);
    QTRY_COMPARE(window.beeps, 2);
    QCOMPARE(s.palette, std::string("ember"));
    QCOMPARE(ReferenceDifference(window), QString());
    const Canvas banded = window.program().canvas;
    QTest::keyClick(&window, Qt::Key_S);
    QTRY_COMPARE(window.beeps, 3);
    QVERIFY(s.smooth);
    QCOMPARE(ReferenceDifference(window), QString());
    QVERIFY(!PictureDifference(banded, window.program().canvas).isEmpty());
    int beeps = 3;
    for (const char* next : {"ocean", "forest", "dusk", "ice", ""}) {
      QTest::keyClick(&window, Qt::Key_P);
      ++beeps;
      QTRY_COMPARE(window.beeps, beeps);
      QCOMPARE(s.palette, std::string(next));
      QVERIFY(s.smooth);
    }
    QCOMPARE(ReferenceDifference(window), QString());
    QTest::keyClick(&window, Qt::Key_S);
    ++beeps;
    QTRY_COMPARE(window.beeps, beeps);
    QVERIFY(!s.smooth);
    QCOMPARE(ReferenceDifference(window), QString());
    // With a modifier they are no keys of the window's.
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_P, Qt::ShiftModifier);
    QTest::qWait(200);
    QCOMPARE(window.beeps, beeps);
  }

  void limitSteps() {
    using zelvar::DeeperLimit;
    using zelvar::ShallowerLimit;
    QCOMPARE(DeeperLimit(255), 511);
    QCOMPARE(DeeperLimit(511), 1023);
    QCOMPARE(DeeperLimit(524287), 1048575);
    QCOMPARE(DeeperLimit(1048575), 2097151);
    QCOMPARE(DeeperLimit(1073741823), 2147483647);
    QCOMPARE(DeeperLimit(2147483647), 2147483647);
    QCOMPARE(ShallowerLimit(2147483647), 1073741823);
    QCOMPARE(ShallowerLimit(1048575), 524287);
    QCOMPARE(ShallowerLimit(1023), 511);
    QCOMPARE(ShallowerLimit(511), 255);
    QCOMPARE(ShallowerLimit(255), 255);
  }

  // A zoom at a column's event handling stops that run there without a beep
  // and starts the new one: one beep in all, the new view's picture.
  void zoomDuringARunReplacesIt_data() {
    QTest::addColumn<bool>("fast");
    QTest::newRow("plain scan") << false;
    QTest::newRow("fast scan") << true;
  }

  void zoomDuringARunReplacesIt() {
    QFETCH(bool, fast);
    ObservedWindow window;
    window.setScanOptions({fast, 2});
    RenderSettings& s = window.program().settings;
    s.width = 640;
    s.height = 480;
    s.mono = true;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const RenderSettings before = s;
    window.onProgress = [&](int caption) {
      if (caption != 5) return;
      QMetaObject::invokeMethod(
          &window, [&] { Drag(window, QPoint(40, 30), QPoint(360, 300)); }, Qt::QueuedConnection);
    };

    window.action(zelvar::ui::kStartAction)->trigger();

    QTRY_COMPARE(window.beeps, 1);
    QTest::qWait(100);
    QCOMPARE(window.beeps, 1);
    QCOMPARE(window.captions.size(), 6 + 640);
    QVERIFY(!SameView(s, before));
    QCOMPARE(ReferenceDifference(window), QString());
  }

  // A drag pressed during a run leaves the run painting until it is
  // released: the columns in between are all done, then the run stops.
  void dragDuringARunWaitsForTheRelease() {
    ObservedWindow window;
    window.setScanOptions({false, 1});
    RenderSettings& s = window.program().settings;
    s.width = 640;
    s.height = 480;
    s.mono = true;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget* picture = Picture(window);
    window.onProgress = [&](int caption) {
      if (caption == 5) {
        QMetaObject::invokeMethod(
            &window,
            [&] {
              QTest::mousePress(picture, Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
              QTest::mouseMove(picture, QPoint(360, 300));
            },
            Qt::QueuedConnection);
      } else if (caption == 20) {
        QMetaObject::invokeMethod(
            &window,
            [&] { QTest::mouseRelease(picture, Qt::LeftButton, Qt::NoModifier, QPoint(360, 300)); },
            Qt::QueuedConnection);
      }
    };

    window.action(zelvar::ui::kStartAction)->trigger();

    QTRY_COMPARE(window.beeps, 1);
    QCOMPARE(window.captions.size(), 21 + 640);
    QCOMPARE(ReferenceDifference(window), QString());
  }

  // Shift over the picture shows C under the pointer as NumberText writes
  // it and the limit; releasing Shift hides it.
  void shiftShowsThePointUnderThePointer() {
    ObservedWindow window;
    StartWithAPicture(window, 1024, 768);
    MoveTo(window, QPoint(0, 0));
    QVERIFY(!QToolTip::isVisible());
    QTest::keyPress(&window, Qt::Key_Shift);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(),
             QString("Real part: -1.255\nImaginary part:  .0237\nRepetition limit:  511"));

    MoveTo(window, QPoint(512, 384), Qt::ShiftModifier);
    const RenderSettings& s = window.program().settings;
    const double real = zelvar::PositionAt(s.realStart, zelvar::ColumnStep(s), 512);
    const double imag = zelvar::PositionAt(s.imagStart, zelvar::RowStep(s), 384);
    QTRY_COMPARE(QToolTip::text(), zelvar::ui::PointTipText(real, imag, 511));
    QTest::keyRelease(&window, Qt::Key_Shift);
    QTRY_VERIFY(!QToolTip::isVisible());
  }

  // The history keeps at least 100 views and acts as a browser's.
  void historyKeepsViewsLikeABrowser() {
    ViewHistory history(Numbered(0));
    for (int k = 1; k <= 150; ++k) history.Record(Numbered(k));
    zelvar::View view;
    for (int k = 149; k >= 0; --k) {
      QVERIFY(history.Back(view));
      QCOMPARE(view.plane.realStart, double(k));
    }
    QVERIFY(!history.Back(view));
    QVERIFY(history.Forward(view));
    QCOMPARE(view.plane.realStart, 1.0);

    // A new view drops those ahead; the same view again adds nothing.
    history.Record(Numbered(500));
    history.Record(Numbered(500));
    QCOMPARE(history.size(), std::size_t(3));
    QVERIFY(!history.Forward(view));

    // A limit alone amends the current entry.
    zelvar::View deeper = Numbered(500);
    deeper.maxRepeat = 4095;
    history.Record(deeper);
    QCOMPARE(history.size(), std::size_t(3));
    QVERIFY(history.Back(view));
    QVERIFY(history.Forward(view));
    QCOMPARE(view.maxRepeat, 4095);

    // Beyond its capacity the oldest views go.
    for (int k = 0; k < 2000; ++k) history.Record(Numbered(1000 + k));
    QCOMPARE(history.size(), ViewHistory::kCapacity);
    int backs = 0;
    while (history.Back(view)) ++backs;
    QCOMPARE(backs, int(ViewHistory::kCapacity) - 1);
    QCOMPARE(view.plane.realStart, double(3000 - ViewHistory::kCapacity));
  }
};

QTEST_MAIN(NavigationTest)
#include "test_navigation.moc"
