// Where the windows appear: each dialog centred on the screen by its outer
// size, and a run after maximising bringing the main window back where it
// was. (Frames drawn by a real window manager, and the main window's start,
// are checked by the end-to-end session.)
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTest>

#include "support/dialog_driver.h"
#include "support/observed_window.h"
#include "ui/dialogs.h"
#include "ui/program_look.h"

using zelvar::RenderSettings;
using zelvar::test::DriveDialog;
using zelvar::test::ObservedWindow;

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

}  // namespace

class WindowPlacementTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { zelvar::ui::InstallFontSubstitutions(); }

  // Each dialog is centred when it opens, also when the main window has
  // been moved away from the middle.
  void dialogsOpenCentred_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("Set") << "option"
                         << "frmzahyou";
    QTest::newRow("Save") << "save"
                          << "frmOpenSave";
    QTest::newRow("Version") << "ver"
                             << "frmHelp";
  }

  void dialogsOpenCentred() {
    QFETCH(QString, command);
    QFETCH(QString, dialog);
    ObservedWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.move(10, 20);
    QPoint offCentre(1000, 1000);
    auto ran = DriveDialog(dialog.toLatin1().constData(), [&](QDialog* d) {
      offCentre = OffCentre(d);
      d->done(QDialog::Rejected);
    });
    window.action(command.toLatin1().constData())->trigger();
    QVERIFY(*ran);
    QVERIFY2(qAbs(offCentre.x()) <= 1 && qAbs(offCentre.y()) <= 1,
             qPrintable(QString("%1, %2").arg(offCentre.x()).arg(offCentre.y())));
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

    window.action("start")->trigger();

    QCOMPARE(window.beeps, 1);
    QTRY_VERIFY(!window.isMaximized());
    QTRY_COMPARE(window.pos(), QPoint(120, 90));
    QTRY_COMPARE(window.clientSize(), QSize(64, 48));
  }
};

QTEST_MAIN(WindowPlacementTest)
#include "test_window_placement.moc"
