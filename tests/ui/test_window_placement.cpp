// Where the windows appear: each dialog centred on the screen by its outer
// size, windows too large for the screen kept with their caption bar on it,
// and a run after maximising bringing the main window back where it was.
// The test runs on an offscreen screen of 1366 x 768, a common laptop
// screen on which the main window does not fit. (Frames drawn by a real
// window manager are checked by the end-to-end session.)
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "support/dialog_driver.h"
#include "support/observed_window.h"
#include "ui/dialogs.h"
#include "ui/object_names.h"
#include "ui/program_look.h"
#include "ui/window_placement.h"

using zelvar::RenderSettings;
using zelvar::test::DriveDialog;
using zelvar::test::ObservedWindow;
using zelvar::ui::FittedOuterTopLeft;
using zelvar::ui::OpeningOuterTopLeft;

namespace {

// How far the middle of the window's outer rectangle lies from the middle
// of its screen (computed as left + width / 2 - screen width / 2, so that an
// exactly centred window gives zero).
QPoint OffCentre(const QWidget* window) {
  const QRect outer = window->frameGeometry();
  const QRect area = window->screen()->geometry();
  return QPoint(outer.x() + outer.width() / 2 - (area.x() + area.width() / 2),
                outer.y() + outer.height() / 2 - (area.y() + area.height() / 2));
}

// The offscreen screen the test runs on.
constexpr QSize kScreen(1366, 768);

// Whether the caption bar of `window` (the top of its outer frame) lies on
// its screen's free area.
bool CaptionOnScreen(const QWidget* window) {
  const QRect outer = window->frameGeometry();
  const QRect area = window->screen()->availableGeometry();
  return outer.top() >= area.top() && outer.left() >= area.left() &&
         outer.top() + 20 <= area.bottom() && outer.left() < area.right();
}

}  // namespace

class WindowPlacementTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    zelvar::ui::InstallFontSubstitutions();
    QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), kScreen);
  }

  // Where a window opens, as a function of its outer size, the screen and
  // the screen's free area (without panels).
  void openingPlace_data() {
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("expected");
    const QRect big(0, 0, 1600, 1200);
    const QRect laptop(0, 0, 1366, 768);
    QTest::newRow("fits: centred") << QSize(1026, 811) << big << big << QPoint(287, 195);
    QTest::newRow("odd sizes: centred as documented")
        << QSize(301, 201) << QRect(0, 0, 1001, 701) << QRect(0, 0, 1001, 701) << QPoint(350, 250);
    QTest::newRow("too tall: caption bar at the top, centred across")
        << QSize(1026, 811) << laptop << laptop << QPoint(170, 0);
    QTest::newRow("too tall under a top panel: below the panel")
        << QSize(1026, 811) << laptop << QRect(0, 27, 1366, 741) << QPoint(170, 27);
    QTest::newRow("fits, centred under a top panel: moved down the least")
        << QSize(600, 740) << laptop << QRect(0, 27, 1366, 741) << QPoint(383, 27);
    QTest::newRow("fits the free area where centred: left alone")
        << QSize(600, 400) << laptop << QRect(0, 27, 1366, 741) << QPoint(383, 184);
    QTest::newRow("double scale: 1600 x 1200 seen as 800 x 600")
        << QSize(1026, 811) << QRect(0, 0, 800, 600) << QRect(0, 0, 800, 600) << QPoint(0, 0);
    QTest::newRow("too wide beside a left dock: left edge at the dock")
        << QSize(1300, 500) << QRect(0, 0, 1280, 1024) << QRect(48, 0, 1232, 1024)
        << QPoint(48, 262);
    QTest::newRow("second screen to the right") << QSize(1026, 811) << QRect(1600, 0, 1366, 768)
                                                << QRect(1600, 0, 1366, 740) << QPoint(1770, 0);
    QTest::newRow("screen above the primary one") << QSize(400, 300) << QRect(0, -768, 1366, 768)
                                                  << QRect(0, -768, 1366, 768) << QPoint(483, -534);
  }

  void openingPlace() {
    QFETCH(QSize, outer);
    QFETCH(QRect, screen);
    QFETCH(QRect, available);
    QFETCH(QPoint, expected);
    QCOMPARE(OpeningOuterTopLeft(outer, screen, available), expected);
  }

  // Where a window goes after a size change: nowhere while it fits, into
  // the free area by the least distance when it sticks out, caption bar
  // first when it is larger than the area.
  void fittedPlace_data() {
    QTest::addColumn<QRect>("outer");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("inside: stays") << QRect(10, 20, 642, 525) << QPoint(10, 20);
    QTest::newRow("touching the corner: stays") << QRect(724, 243, 642, 525) << QPoint(724, 243);
    QTest::newRow("past the bottom: up") << QRect(300, 300, 642, 525) << QPoint(300, 243);
    QTest::newRow("past the right: left") << QRect(1000, 10, 642, 525) << QPoint(724, 10);
    QTest::newRow("above the top: down") << QRect(100, -30, 642, 525) << QPoint(100, 0);
    QTest::newRow("left of the screen: right") << QRect(-5, 10, 642, 525) << QPoint(0, 10);
    QTest::newRow("taller than the screen: top on the top edge")
        << QRect(50, 200, 1282, 1003) << QPoint(50, 0);
    QTest::newRow("larger both ways: top-left corner on the screen's")
        << QRect(-224, -178, 2052, 1622) << QPoint(0, 0);
  }

  void fittedPlace() {
    QFETCH(QRect, outer);
    QFETCH(QPoint, expected);
    QCOMPARE(FittedOuterTopLeft(outer, QRect(QPoint(0, 0), kScreen)), expected);
  }

  // The main window (1024 x 768 of picture and a menu bar) is taller than
  // this screen: it opens centred across, with its caption bar at the top
  // of the screen instead of above it.
  void mainWindowOpensWithItsCaptionOnTheScreen() {
    ObservedWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY2(
        CaptionOnScreen(&window),
        qPrintable(
            QString("%1, %2").arg(window.frameGeometry().x()).arg(window.frameGeometry().y())));
    QCOMPARE(window.frameGeometry().top(), 0);
    QVERIFY(qAbs(OffCentre(&window).x()) <= 1);
  }

  // A run's size change: a window that grows past the bottom of the screen
  // comes back onto it; one that still fits where it is stays there.
  void sizeChangeKeepsTheWindowOnTheScreen_data() {
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<bool>("stays");
    QTest::newRow("1280 x 960 from the middle") << QPoint(200, 100) << QSize(1280, 960) << false;
    QTest::newRow("640 x 480, low on the screen") << QPoint(300, 300) << QSize(640, 480) << false;
    QTest::newRow("640 x 480, near the top") << QPoint(10, 20) << QSize(640, 480) << true;
  }

  void sizeChangeKeepsTheWindowOnTheScreen() {
    QFETCH(QPoint, start);
    QFETCH(QSize, client);
    QFETCH(bool, stays);
    ObservedWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.SetClientSize(320, 240);
    window.move(start);
    QTRY_COMPARE(window.pos(), start);

    window.SetClientSize(client.width(), client.height());

    QTRY_COMPARE(window.clientSize(), client);
    QTRY_VERIFY(CaptionOnScreen(&window));
    const QRect outer = window.frameGeometry();
    const QRect area = window.screen()->availableGeometry();
    if (stays) {
      QCOMPARE(window.pos(), start);
    } else {
      // Moved as the placement rule says: the least distance into the free
      // area, top edge first where it is too tall.
      QVERIFY(window.pos() != start);
      QCOMPARE(outer.topLeft(), FittedOuterTopLeft(QRect(start, outer.size()), area));
    }
  }

  // Each dialog is centred when it opens, also when the main window has
  // been moved away from the middle, and has one size.
  void dialogsOpenCentred_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("Set") << "option" << zelvar::ui::kCoordinateDialogName;
    QTest::newRow("Save") << "save"
                          << "frmOpenSave";
    QTest::newRow("Version") << "ver" << zelvar::ui::kVersionDialogName;
  }

  void dialogsOpenCentred() {
    QFETCH(QString, command);
    QFETCH(QString, dialog);
    ObservedWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.move(10, 20);
    QPoint offCentre(1000, 1000);
    QSize opened, minimum, maximum;
    auto ran = DriveDialog(dialog.toLatin1().constData(), [&](QDialog* d) {
      offCentre = OffCentre(d);
      opened = d->size();
      minimum = d->minimumSize();
      maximum = d->maximumSize();
      d->done(QDialog::Rejected);
    });
    window.action(command.toLatin1().constData())->trigger();
    QVERIFY(*ran);
    QVERIFY2(qAbs(offCentre.x()) <= 1 && qAbs(offCentre.y()) <= 1,
             qPrintable(QString("%1, %2").arg(offCentre.x()).arg(offCentre.y())));
    // The layout is fixed, and so is the size. (The offscreen platform
    // maximises whatever the limits; the end-to-end session checks that a
    // window manager offers no maximising.)
    QCOMPARE(minimum, opened);
    QCOMPARE(maximum, opened);
  }

  // A run sizes the client area to the picture, which a maximised window
  // cannot take: the window comes back to its normal state, at the place it
  // had before it was maximised, and then takes the picture's size.
  void runAfterMaximisingReturnsWhereTheWindowWas() {
    ObservedWindow window;
    RenderSettings& s = window.program().settings;
    s.width = 64;
    s.height = 48;
    s.mono = true;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.move(120, 90);
    QTRY_COMPARE(window.pos(), QPoint(120, 90));
    window.showMaximized();
    QTRY_VERIFY(window.isMaximized());
    QTRY_VERIFY(window.pos() != QPoint(120, 90));

    window.action(zelvar::ui::kStartAction)->trigger();

    QCOMPARE(window.beeps, 1);
    QTRY_VERIFY(!window.isMaximized());
    QTRY_COMPARE(window.pos(), QPoint(120, 90));
    QTRY_COMPARE(window.clientSize(), QSize(64, 48));
  }
};

// The offscreen platform with one screen of kScreen, described in a
// configuration file of its own.
int main(int argc, char** argv) {
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  const QString config = dir.filePath("screen.json");
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) return 1;
  file.write(QStringLiteral(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": %1,)"
                            R"( "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                 .arg(kScreen.width())
                 .arg(kScreen.height())
                 .toUtf8());
  file.close();
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
  QApplication app(argc, argv);
  WindowPlacementTest test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}
#include "test_window_placement.moc"
