// "Run(&R)" in the main window, driven as a user drives it: the menu action
// or Alt+R, with the picture compared pixel for pixel against the plain
// reference scan, both in the canvas and on screen.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QMessageBox>
#include <QPaintEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "support/modal.h"
#include "support/observed_window.h"
#include "ui/canvas_widget.h"
#include "ui/object_names.h"

using zelvar::Canvas;
using zelvar::PackColor;
using zelvar::RenderSettings;
using zelvar::test::FirstDifference;
using zelvar::test::ObservedWindow;
using zelvar::test::PictureDifference;
using zelvar::test::ReferencePicture;

namespace {

// Writes a colour data file of 256 comma-separated hexadecimal words, four
// to a line, spread over all three 5-bit components.
QString WriteColourFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return {};
  for (int i = 0; i < 256; ++i) {
    const int word = (i * 2731 + 977) & 0xFFFF;
    file.write(QByteArray::number(word, 16).toUpper());
    file.write(i % 4 == 3 ? "\n" : ",");
  }
  return path;
}

// Records the rectangles zelvar::ui::kPictureName is asked to paint.
class PaintRecorder : public QObject {
 public:
  QList<QRect> rects;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) rects << static_cast<QPaintEvent*>(event)->rect();
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

class RenderInWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }

  void runPaintsTheReferencePicture_data() {
    QTest::addColumn<bool>("fast");
    QTest::addColumn<bool>("mono");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("plain scan, grey ramp") << false << true << 64 << 48;
    QTest::newRow("fast scan, grey ramp") << true << true << 64 << 48;
    QTest::newRow("fast scan, colour file") << true << false << 80 << 60;
    QTest::newRow("plain scan, colour file") << false << false << 80 << 60;
  }

  void runPaintsTheReferencePicture() {
    QFETCH(bool, fast);
    QFETCH(bool, mono);
    QFETCH(int, width);
    QFETCH(int, height);
    ObservedWindow window;
    window.setScanOptions({fast, 2});
    RenderSettings& s = window.program().settings;
    s.width = width;
    s.height = height;
    s.mono = mono;
    s.backgroundRed = 30;
    s.backgroundGreen = 60;
    s.backgroundBlue = 90;
    s.colorFile = WriteColourFile(dir_.filePath("COLOR.DAT")).toStdString();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    window.action(zelvar::ui::kStartAction)->trigger();

    QCOMPARE(window.beeps, 1);
    QCOMPARE(window.captions.size(), width);
    QVERIFY(window.captions.first().startsWith("Zelvar   0% "));
    const QRegularExpression last("^Zelvar 100% \\d+:\\d\\d:\\d\\d$");
    QVERIFY2(last.match(window.windowTitle()).hasMatch(), qPrintable(window.windowTitle()));
    QTRY_COMPARE(window.clientSize(), QSize(width, height));

    RenderSettings expectedSettings = s;
    const Canvas expected = ReferencePicture(expectedSettings);
    QCOMPARE(PictureDifference(expected, window.program().canvas), QString());
    QCOMPARE(FirstDifference(window.screenImage(), expected), -1LL);
    // What the window itself shows: its backing store, which the columns
    // were painted into during the run, the last ones before the beep.
    auto* picture = window.findChild<QWidget*>(zelvar::ui::kPictureName);
    const QPoint at = picture->mapTo(&window, QPoint(0, 0));
    const QImage shown = window.screen()
                             ->grabWindow(window.winId(), at.x(), at.y(), width, height)
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(width, height));
    QCOMPARE(FirstDifference(shown, expected), -1LL);
  }

  void altRStartsARun() {
    ObservedWindow window;
    RenderSettings& s = window.program().settings;
    s.width = 48;
    s.height = 36;
    s.mono = true;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(&window, Qt::Key_R, Qt::AltModifier);

    QTRY_COMPARE(window.beeps, 1);
    QCOMPARE(window.captions.size(), 48);
  }

  // Run chosen at a column's event handling: the second run paints the whole
  // picture and beeps; the first then finds its column past the last one and
  // beeps at once. Two beeps, the second run's picture.
  void runDuringARunNests_data() {
    QTest::addColumn<bool>("fast");
    QTest::newRow("plain scan") << false;
    QTest::newRow("fast scan") << true;
  }

  void runDuringARunNests() {
    QFETCH(bool, fast);
    ObservedWindow window;
    window.setScanOptions({fast, 2});
    RenderSettings& s = window.program().settings;
    s.width = 64;
    s.height = 48;
    s.mono = true;
    s.backgroundRed = 200;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.onProgress = [&](int caption) {
      if (caption == 5) window.queueTrigger(zelvar::ui::kStartAction);
    };

    window.action(zelvar::ui::kStartAction)->trigger();

    QCOMPARE(window.beeps, 2);
    QCOMPARE(window.captions.size(), 6 + 64);
    RenderSettings expectedSettings = s;
    const Canvas expected = ReferencePicture(expectedSettings);
    QCOMPARE(PictureDifference(expected, window.program().canvas), QString());
    QCOMPARE(FirstDifference(window.screenImage(), expected), -1LL);
  }

  // Set, Save and Version chosen at a column's event handling open their
  // dialog there; the run waits until it closes and then finishes the
  // picture as if nothing had happened.
  void dialogDuringARunSuspendsIt_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("Set") << "option" << zelvar::ui::kCoordinateDialogName;
    QTest::newRow("Save") << "save"
                          << "frmOpenSave";
    QTest::newRow("Version") << "ver" << zelvar::ui::kVersionDialogName;
  }

  void dialogDuringARunSuspendsIt() {
    QFETCH(QString, command);
    QFETCH(QString, dialog);
    ObservedWindow window;
    RenderSettings& s = window.program().settings;
    s.width = 64;
    s.height = 48;
    s.mono = true;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    int captionsWhileOpen = -1;
    QString opened;
    window.onProgress = [&](int caption) {
      if (caption != 3) return;
      zelvar::test::WhenModalShown([&](QWidget* modal) {
        opened = modal->objectName();
        captionsWhileOpen = window.captions.size();
        auto* box = qobject_cast<QDialog*>(modal);
        QVERIFY(box != nullptr);
        box->reject();
      });
      window.queueTrigger(command.toLatin1().constData());
    };

    window.action(zelvar::ui::kStartAction)->trigger();

    QCOMPARE(opened, dialog);
    QCOMPARE(captionsWhileOpen, 4);
    QCOMPARE(window.beeps, 1);
    QCOMPARE(window.captions.size(), 64);
    RenderSettings expectedSettings = s;
    QCOMPARE(PictureDifference(ReferencePicture(expectedSettings), window.program().canvas),
             QString());
  }

  // A colour data file that cannot be read: a message naming it, the window
  // at its new size showing the background, and the program going on, so
  // that a run with a good file then works.
  void missingColourFileShowsAMessageAndTheProgramGoesOn() {
    ObservedWindow window;
    RenderSettings& s = window.program().settings;
    s.width = 96;
    s.height = 72;
    s.mono = false;
    s.backgroundRed = 10;
    s.backgroundGreen = 20;
    s.backgroundBlue = 30;
    s.colorFile = dir_.filePath("nowhere/NOPE.DAT").toStdString();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QString message;
    zelvar::test::WhenModalShown([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box != nullptr);
      message = box->text();
      box->accept();
    });
    window.action(zelvar::ui::kStartAction)->trigger();

    QVERIFY2(message.contains("NOPE.DAT"), qPrintable(message));
    QCOMPARE(window.beeps, 0);
    QVERIFY(window.isVisible());
    QTRY_COMPARE(window.clientSize(), QSize(96, 72));
    Canvas background;
    QVERIFY(background.Resize(96, 72).ok());
    background.FillBox(0, 0, 96, 72, PackColor(10, 20, 30));
    QCOMPARE(PictureDifference(background, window.program().canvas), QString());
    QCOMPARE(FirstDifference(window.screenImage(), background), -1LL);

    s.colorFile = WriteColourFile(dir_.filePath("GOOD.DAT")).toStdString();
    window.action(zelvar::ui::kStartAction)->trigger();

    QCOMPARE(window.beeps, 1);
    RenderSettings expectedSettings = s;
    QCOMPARE(PictureDifference(ReferencePicture(expectedSettings), window.program().canvas),
             QString());
  }

  // "Run(&R)" chosen during a run while the colour data file cannot be read:
  // the nested run fails after its background fill and shows one message;
  // the run around it stops there too, without a beep or another column, so
  // the window shows the nested run's background, not half a picture.
  void nestedRunThatFailsStopsTheRunAroundIt() {
    ObservedWindow window;
    RenderSettings& s = window.program().settings;
    s.width = 64;
    s.height = 48;
    s.mono = true;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Every message box that shows is recorded and dismissed, however many.
    QStringList messages;
    QTimer dismiss;
    connect(&dismiss, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        messages << box->text();
        box->accept();
      }
    });
    dismiss.start(10);
    window.onProgress = [&](int caption) {
      if (caption != 5) return;
      s.mono = false;
      s.colorFile = dir_.filePath("nowhere/NOPE.DAT").toStdString();
      s.backgroundRed = 10;
      s.backgroundGreen = 20;
      s.backgroundBlue = 30;
      window.queueTrigger(zelvar::ui::kStartAction);
    };

    window.action(zelvar::ui::kStartAction)->trigger();
    QTest::qWait(100);

    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains("NOPE.DAT"), qPrintable(messages.first()));
    QCOMPARE(window.beeps, 0);
    QCOMPARE(window.captions.size(), 6);
    Canvas background;
    QVERIFY(background.Resize(64, 48).ok());
    background.FillBox(0, 0, 64, 48, PackColor(10, 20, 30));
    QCOMPARE(PictureDifference(background, window.program().canvas), QString());
    QCOMPARE(FirstDifference(window.screenImage(), background), -1LL);
  }

  // With a repaint interval shorter than a column, each column reaches the
  // screen at its own event handling, and only that column is repainted.
  void eachColumnRepaintsOnlyItself() {
    ObservedWindow window;
    RenderSettings& s = window.program().settings;
    s.width = 40;
    s.height = 30;
    s.mono = true;
    window.findChild<zelvar::ui::CanvasWidget*>(zelvar::ui::kPictureName)->setRepaintInterval(0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A first run at this size, so that the measured one resizes nothing.
    window.action(zelvar::ui::kStartAction)->trigger();
    QTest::qWait(0);

    PaintRecorder recorder;
    auto* picture = window.findChild<QWidget*>(zelvar::ui::kPictureName);
    picture->installEventFilter(&recorder);
    QList<QList<QRect>> paintedByColumn;
    window.onProgress = [&](int) { paintedByColumn << recorder.rects; };
    window.action(zelvar::ui::kStartAction)->trigger();
    picture->removeEventFilter(&recorder);

    // What column k painted shows by the time column k + 1 is done: the
    // paints between two captions are exactly the column just finished.
    const int first = window.captions.size() - 40;
    QCOMPARE(first, 40);
    for (int k = 1; k < 40; ++k) {
      const QList<QRect> before = paintedByColumn[k - 1];
      const QList<QRect> after = paintedByColumn[k];
      const QList<QRect> between = after.mid(before.size());
      QCOMPARE(between, QList<QRect>({QRect(k - 1, 0, 1, 30)}));
    }
  }

  // Columns finished within one repaint interval are repainted together, and
  // everything the run painted is on screen when it beeps: with an interval
  // longer than the run, the background fill shows at the first event
  // handling, and all the columns in one repaint just before the beep.
  void columnsWithinTheIntervalRepaintTogetherBeforeTheBeep() {
    ObservedWindow window;
    RenderSettings& s = window.program().settings;
    s.width = 40;
    s.height = 30;
    s.mono = true;
    window.findChild<zelvar::ui::CanvasWidget*>(zelvar::ui::kPictureName)
        ->setRepaintInterval(3600 * 1000);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(0);

    PaintRecorder recorder;
    auto* picture = window.findChild<QWidget*>(zelvar::ui::kPictureName);
    picture->installEventFilter(&recorder);
    QList<QList<QRect>> paintedByColumn;
    window.onProgress = [&](int) { paintedByColumn << recorder.rects; };
    QList<QRect> paintedAtBeep;
    QImage shownAtBeep;
    const QPoint at = picture->mapTo(&window, QPoint(0, 0));
    window.setBeepFunction([&] {
      paintedAtBeep = recorder.rects;
      shownAtBeep = window.screen()
                        ->grabWindow(window.winId(), at.x(), at.y(), 40, 30)
                        .toImage()
                        .convertToFormat(QImage::Format_RGB32);
    });
    window.action(zelvar::ui::kStartAction)->trigger();
    picture->removeEventFilter(&recorder);

    QCOMPARE(paintedByColumn.size(), 40);
    QCOMPARE(paintedByColumn.first(), QList<QRect>({QRect(0, 0, 40, 30)}));
    QCOMPARE(paintedByColumn.last(), paintedByColumn.first());
    QCOMPARE(paintedAtBeep, QList<QRect>({QRect(0, 0, 40, 30), QRect(0, 0, 40, 30)}));
    RenderSettings expectedSettings = s;
    QCOMPARE(FirstDifference(shownAtBeep, ReferencePicture(expectedSettings)), -1LL);
  }

  // A dialog opened in the middle of a run suspends it; the columns finished
  // before it still reach the screen while it is open, once the repaint
  // interval is over.
  void columnsBeforeADialogShowWhileItIsOpen() {
    ObservedWindow window;
    RenderSettings& s = window.program().settings;
    s.width = 40;
    s.height = 30;
    s.mono = true;
    s.backgroundRed = 200;
    window.findChild<zelvar::ui::CanvasWidget*>(zelvar::ui::kPictureName)->setRepaintInterval(100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* picture = window.findChild<QWidget*>(zelvar::ui::kPictureName);
    const QPoint at = picture->mapTo(&window, QPoint(0, 0));
    auto shown = [&] {
      return window.screen()
          ->grabWindow(window.winId(), at.x(), at.y(), 40, 30)
          .toImage()
          .convertToFormat(QImage::Format_RGB32);
    };
    bool opened = false;
    window.onProgress = [&](int caption) {
      if (caption != 3) return;
      zelvar::test::WhenModalShown([&](QWidget* modal) {
        opened = true;
        Canvas background;
        QVERIFY(background.Resize(40, 30).ok());
        background.FillBox(0, 0, 40, 30, PackColor(200, 200, 200));
        QVERIFY(PictureDifference(background, window.program().canvas) != QString());
        QTRY_COMPARE(FirstDifference(shown(), window.program().canvas), -1LL);
        qobject_cast<QDialog*>(modal)->reject();
      });
      window.queueTrigger(zelvar::ui::kVersionAction);
    };

    window.action(zelvar::ui::kStartAction)->trigger();

    QVERIFY(opened);
    QCOMPARE(window.beeps, 1);
  }

 private:
  QTemporaryDir dir_;
};

QTEST_MAIN(RenderInWindowTest)
#include "test_render_in_window.moc"
