// The main window as a user meets it: what it shows at start, its menu, its
// icon and font, resizing it by hand, and ending the program from the menu or
// the close box, also in the middle of a run.
#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <sstream>

#include "support/observed_window.h"
#include "ui/object_names.h"
#include "ui/program_look.h"

using zelvar::test::ObservedWindow;

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { zelvar::ui::InstallFontSubstitutions(); }

  void startsCentredWithCaptionAndBlackCanvas() {
    ObservedWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.objectName(), QString(zelvar::ui::kMainWindowName));
    QCOMPARE(window.windowTitle(), QString("Zelvar"));
    QCOMPARE(window.clientSize(), QSize(1024, 768));
    auto* picture = window.findChild<QWidget*>(zelvar::ui::kPictureName);
    QVERIFY(picture != nullptr);
    QCOMPARE(picture->geometry(), QRect(0, 0, 1024, 768));
    QCOMPARE(picture->parentWidget(), window.centralWidget());

    const QImage shown = window.screenImage();
    QCOMPARE(shown.size(), QSize(1024, 768));
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) {
        if (shown.pixel(x, y) != qRgb(0, 0, 0))
          QFAIL(qPrintable(QString("pixel %1,%2").arg(x).arg(y)));
      }
    }

    // Centred on the screen along each direction in which the window fits
    // on it (to within the frame, which the platform may add on either side
    // of a move); along one in which it does not, its frame starts at the
    // screen's edge, so that the caption bar is on the screen. (The
    // offscreen screen is 800 x 600: the window fits along neither.)
    const QRect screen = window.screen()->geometry();
    const QRect outer = window.frameGeometry();
    const QPoint screenCentre = screen.center();
    const QPoint windowCentre = outer.center();
    const int slack = outer.width() - window.geometry().width() + 1;
    if (outer.width() <= screen.width()) {
      QVERIFY(qAbs(windowCentre.x() - screenCentre.x()) <= slack);
    } else {
      QCOMPARE(outer.left(), screen.left());
    }
    if (outer.height() <= screen.height()) {
      QVERIFY(qAbs(windowCentre.y() - screenCentre.y()) <= slack);
    } else {
      QCOMPARE(outer.top(), screen.top());
    }
  }

  void menuHoldsTheCommands_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("place");  // "bar" or the objectName of its menu's action
    QTest::newRow("file") << "file"
                          << "File(&F)"
                          << "bar";
    QTest::newRow("save") << "save"
                          << "Save(&S)"
                          << "file";
    QTest::newRow("end") << "end"
                         << "End(&X)"
                         << "file";
    QTest::newRow("option") << "option"
                            << "Set(&O)"
                            << "bar";
    QTest::newRow("start") << "start"
                           << "Run(&R)"
                           << "bar";
    QTest::newRow("help") << "help"
                          << "Help(&H)"
                          << "bar";
    QTest::newRow("ver") << "ver"
                         << "Version(&V)"
                         << "help";
  }

  void menuHoldsTheCommands() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, place);
    ObservedWindow window;
    const QList<QAction*> found = window.findChildren<QAction*>(name);
    QCOMPARE(found.size(), 1);
    QAction* action = found.first();
    QCOMPARE(action->text(), caption);
    // Access keys only, and nothing greyed out, checked or hidden.
    QVERIFY(action->shortcuts().isEmpty());
    QVERIFY(action->isEnabled());
    QVERIFY(action->isVisible());
    QVERIFY(!action->isCheckable());
    if (place == "bar") {
      QVERIFY(window.menuBar()->actions().contains(action));
    } else {
      QAction* owner = window.findChild<QAction*>(place);
      QVERIFY(owner != nullptr && owner->menu() != nullptr);
      QVERIFY(owner->menu()->actions().contains(action));
    }
    // Only File and Help open a submenu; Set and Run act on the bar itself.
    QCOMPARE(action->menu() != nullptr, name == "file" || name == "help");
  }

  void menuBarOrder() {
    ObservedWindow window;
    QStringList names;
    for (QAction* a : window.menuBar()->actions()) names << a->objectName();
    QCOMPARE(names, QStringList({"file", "option", "start", "help"}));
    QStringList fileItems;
    for (QAction* a : window.findChild<QAction*>("file")->menu()->actions()) {
      fileItems << a->objectName();
    }
    QCOMPARE(fileItems, QStringList({"save", "end"}));
  }

  void everyStartBeginsFromTheDefaults() {
    {
      ObservedWindow first;
      first.program().settings.width = 640;
      first.program().settings.realStart = 7;
      first.program().settings.colorFile = "OTHER.DAT";
    }
    ObservedWindow window;
    // The defaults themselves are checked in settings_test; here every
    // field must be back at them.
    zelvar::RenderSettings defaults;
    zelvar::SetDefaults(defaults);
    std::ostringstream shown;
    shown << window.program().settings;
    QVERIFY2(window.program().settings == defaults, shown.str().c_str());
    QCOMPARE(window.program().canvas.width(), 1024);
    QCOMPARE(window.program().canvas.height(), 768);
  }

  void iconIsTheSetCutOutOfBlue() {
    ObservedWindow window;
    QVERIFY(!window.windowIcon().isNull());
    const QImage icon = zelvar::ui::ProgramIconImage();
    QCOMPARE(icon.size(), QSize(32, 32));
    QVERIFY(icon.hasAlphaChannel());
    const QRgb blue = qRgba(0, 0, 255, 255);
    int cut = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const QRgb p = icon.pixel(x, y);
        QVERIFY2(p == blue || qAlpha(p) == 0, qPrintable(QString("pixel %1,%2").arg(x).arg(y)));
        if (qAlpha(p) == 0) ++cut;
      }
    }
    // The corners are outside the set; the spike reaches the left edge on the
    // middle row, and the body lies right of centre, mirrored about that row.
    QCOMPARE(icon.pixel(0, 0), blue);
    QCOMPARE(icon.pixel(31, 31), blue);
    QCOMPARE(qAlpha(icon.pixel(0, 16)), 0);
    QCOMPARE(icon.pixel(0, 15), blue);
    QCOMPARE(qAlpha(icon.pixel(22, 16)), 0);
    for (int k = 1; k < 16; ++k) {
      for (int x = 0; x < 32; ++x) QCOMPARE(icon.pixel(x, 16 - k), icon.pixel(x, 16 + k));
    }
    QVERIFY(cut > 100 && cut < 500);
  }

  void fontIsTheJapaneseGothic() {
    ObservedWindow window;
    QCOMPARE(window.font().pointSizeF(), 9.0);
    if (!QFontDatabase::families().contains("IPAPGothic")) QSKIP("IPAPGothic is not installed");
    QCOMPARE(QFontInfo(window.font()).family(), QString("IPAPGothic"));
    QAction* file = window.findChild<QAction*>("file");
    QCOMPARE(QFontInfo(file->menu()->font()).family(), QString("IPAPGothic"));
  }

  void resizingByHandMovesNothing() {
    ObservedWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.resize(1200, 900);
    QTRY_COMPARE(window.clientSize().width(), 1200);
    auto* picture = window.findChild<QWidget*>(zelvar::ui::kPictureName);
    QCOMPARE(picture->geometry(), QRect(0, 0, 1024, 768));
    const QImage client = window.centralWidget()->grab().toImage();
    QCOMPARE(QColor(client.pixel(1100, 100)), QColor(192, 192, 192));
    QCOMPARE(QColor(client.pixel(100, 800)), QColor(192, 192, 192));
    QCOMPARE(QColor(client.pixel(100, 100)), QColor(0, 0, 0));

    // Smaller than the canvas: the canvas keeps its size, partly out of view.
    window.resize(500, 400);
    QTRY_COMPARE(window.clientSize().width(), 500);
    QCOMPARE(picture->geometry(), QRect(0, 0, 1024, 768));
  }

  // "End(&X)" chosen during a run (a top-level one, or one nested inside
  // another) ends the main event loop at once: no further column, no beep,
  // the window gone.
  void endInTheMiddleOfARun_data() {
    QTest::addColumn<bool>("nested");
    QTest::addColumn<bool>("byCloseBox");
    QTest::newRow("End, one run") << false << false;
    QTest::newRow("End, nested run") << true << false;
    QTest::newRow("close box, one run") << false << true;
    QTest::newRow("close box, nested run") << true << true;
  }

  void endInTheMiddleOfARun() {
    QFETCH(bool, nested);
    QFETCH(bool, byCloseBox);
    ObservedWindow window;
    zelvar::RenderSettings& s = window.program().settings;
    s.width = 64;
    s.height = 48;
    s.mono = true;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const int endAfter = nested ? 5 : 3;
    window.onProgress = [&](int caption) {
      if (nested && caption == 2) window.queueTrigger(zelvar::ui::kStartAction);
      if (caption == endAfter) {
        if (byCloseBox) {
          QMetaObject::invokeMethod(&window, &QWidget::close, Qt::QueuedConnection);
        } else {
          window.queueTrigger(zelvar::ui::kEndAction);
        }
      }
    };
    // A guard against a hang only: the program must end long before it.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(120000);
    QTimer::singleShot(0, window.action(zelvar::ui::kStartAction), &QAction::trigger);

    const int exitCode = QCoreApplication::exec();

    QCOMPARE(exitCode, 0);
    QCOMPARE(window.beeps, 0);
    QCOMPARE(window.captions.size(), endAfter + 1);
    QVERIFY(!window.isVisible());
    QVERIFY(window.isEnding());
  }
};

QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
