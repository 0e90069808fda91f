// Keys of the main window beyond its menus: F1 opens the list of mouse and
// keys (the Help menu stays as it is), Home goes back to the default view,
// and Esc cancels a zoom box wherever the keyboard focus is, as the window
// system delivers the key.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "core/settings.h"
#include "core/view_step.h"
#include "support/observed_window.h"
#include "support/picture_input.h"
#include "ui/keys_window.h"
#include "ui/object_names.h"

using zelvar::RenderSettings;
using zelvar::test::ObservedWindow;
using zelvar::test::PictureDifference;
using zelvar::test::ReferencePicture;
using zelvar::ui::KeysWindow;

using zelvar::test::Picture;

namespace {

// A small grey picture of the default view, painted, in an active window.
void StartWithAPicture(ObservedWindow& window) {
  window.setScanOptions({true, 2});
  RenderSettings& s = window.program().settings;
  s.width = 320;
  s.height = 240;
  s.mono = true;
  window.show();
  window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window));
  window.action(zelvar::ui::kStartAction)->trigger();
  QCOMPARE(window.beeps, 1);
}

// A key as the window system delivers it: to the window, which passes it to
// whichever widget should have it.
void SystemKey(QWidget& window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QTest::keyClick(window.windowHandle(), key, mods);
}

// Makes the main window the one that takes keys again. (The main window
// counts as active while its own dialog is, so waiting for it to be active
// is not enough.)
void ActivateMain(QWidget& window) {
  window.activateWindow();
  QTRY_COMPARE(QGuiApplication::focusWindow(), window.windowHandle());
}

KeysWindow* OpenKeysWindow(ObservedWindow& window) {
  return window.findChild<KeysWindow*>(zelvar::ui::kKeysWindowName);
}

bool SameView(const RenderSettings& a, const RenderSettings& b) {
  return zelvar::SameView(zelvar::PlaneOf(a), zelvar::PlaneOf(b));
}

}  // namespace

class WindowKeysTest : public QObject {
  Q_OBJECT

 private slots:
  // F1 opens one small list beside the picture; a second F1 brings the
  // same list forward; the list names every mouse action and key; the
  // window is not modal and cannot be resized; Esc closes it.
  void f1OpensTheListOfMouseAndKeys() {
    ObservedWindow window;
    StartWithAPicture(window);
    QVERIFY(OpenKeysWindow(window) == nullptr);

    int triggered = 0;
    connect(window.action(zelvar::ui::kKeysActionName), &QAction::triggered, [&] { ++triggered; });
    SystemKey(window, Qt::Key_F1);
    QCOMPARE(triggered, 1);
    QTRY_VERIFY(OpenKeysWindow(window) != nullptr);
    KeysWindow* keys = OpenKeysWindow(window);
    QTRY_VERIFY(keys->isVisible());
    QCOMPARE(keys->windowTitle(), QString("Mouse and keys"));
    QVERIFY(!keys->isModal());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(keys->minimumSize(), keys->maximumSize());
    const QString text = keys->findChild<QLabel*>(zelvar::ui::kKeysListName)->text();
    for (const char* named : {"Drag with the left button", "Esc", "Wheel", "Backspace", "Alt+Left",
                              "Alt+Right", "Home", "Ctrl+Up", "Ctrl+Down", "Shift", "Ctrl+C",
                              "Ctrl+V", "Drop a PNG or view file", "F1", "P", "S"}) {
      QVERIFY2(text.contains(named), named);
    }

    ActivateMain(window);
    SystemKey(window, Qt::Key_F1);
    QCOMPARE(triggered, 2);
    QTRY_VERIFY(keys->isActiveWindow());
    QCOMPARE(window.findChildren<KeysWindow*>().size(), 1);

    // The picture stays usable while the list is open.
    ActivateMain(window);
    SystemKey(window, Qt::Key_Up, Qt::ControlModifier);
    QTRY_COMPARE(window.beeps, 2);

    keys->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(keys));
    QTest::keyClick(keys, Qt::Key_Escape);
    QTRY_VERIFY(OpenKeysWindow(window) == nullptr);
  }

  // The documented menus are untouched: the menu bar holds File, Set, Run
  // and Help, and Help holds Version alone; F1 is on none of them.
  void theMenusStayAsTheyAre() {
    ObservedWindow window;
    QStringList bar;
    for (const QAction* a : window.menuBar()->actions()) bar << a->text();
    QCOMPARE(bar, QStringList({"File(&F)", "Set(&O)", "Run(&R)", "Help(&H)"}));
    QStringList help;
    for (const QAction* a : window.findChild<QMenu*>("helpMenu")->actions()) help << a->text();
    QCOMPARE(help, QStringList({"Version(&V)"}));
    // Only the window's own additions carry a shortcut, and none of them
    // is in a menu.
    const QStringList withKeys = {zelvar::ui::kKeysActionName, zelvar::ui::kCopyViewAction,
                                  zelvar::ui::kPasteViewAction};
    for (const QAction* a : window.findChildren<QAction*>()) {
      if (!withKeys.contains(a->objectName())) QVERIFY(a->shortcut().isEmpty());
    }
    for (const QMenu* menu : window.findChildren<QMenu*>()) {
      for (const QAction* a : menu->actions()) QVERIFY(!withKeys.contains(a->objectName()));
    }
  }

  // Home paints the default view (the default settings' four coordinates)
  // and records it as a new view, so Backspace returns to the zoom; the
  // limit and the rest of the settings stay as they are.
  void homeGoesToTheDefaultView() {
    ObservedWindow window;
    StartWithAPicture(window);
    RenderSettings& s = window.program().settings;
    const RenderSettings start = s;
    QWidget* picture = Picture(window);
    QTest::mousePress(picture, Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
    QTest::mouseMove(picture, QPoint(120, 90));
    QTest::mouseRelease(picture, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    QTRY_COMPARE(window.beeps, 2);
    SystemKey(window, Qt::Key_Up, Qt::ControlModifier);
    QTRY_COMPARE(window.beeps, 3);
    const RenderSettings zoomed = s;
    QVERIFY(!SameView(zoomed, start));

    SystemKey(window, Qt::Key_Home);
    QTRY_COMPARE(window.beeps, 4);
    RenderSettings expected = zoomed;
    RenderSettings defaults;
    zelvar::SetDefaults(defaults);
    zelvar::SetPlane(expected, zelvar::PlaneOf(defaults));
    QVERIFY(s == expected);
    QCOMPARE(s.maxRepeat, 1023);
    QCOMPARE(PictureDifference(ReferencePicture(s), window.program().canvas), QString());

    // Home on the default view paints it again, and adds no view.
    SystemKey(window, Qt::Key_Home);
    QTRY_COMPARE(window.beeps, 5);
    QVERIFY(s == expected);

    SystemKey(window, Qt::Key_Backspace);
    QTRY_COMPARE(window.beeps, 6);
    QVERIFY(s == zoomed);
  }

  // While a box is drawn every key goes to the picture, also when another
  // widget holds the focus: Esc arriving through the window system cancels
  // the box, and the release afterwards changes nothing.
  void escCancelsTheBoxWhereverTheFocusIs() {
    ObservedWindow window;
    StartWithAPicture(window);
    const RenderSettings before = window.program().settings;
    QWidget* picture = Picture(window);
    QWidget* box = picture->findChild<QWidget*>("zoomBox");
    window.menuBar()->setFocus();
    QTRY_VERIFY(window.menuBar()->hasFocus());

    QTest::mousePress(picture, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseMove(picture, QPoint(200, 150));
    QVERIFY(box->isVisible());
    QCOMPARE(QWidget::keyboardGrabber(), picture);
    SystemKey(window, Qt::Key_Escape);
    QVERIFY(!box->isVisible());
    QVERIFY(QWidget::keyboardGrabber() == nullptr);
    QTest::mouseRelease(picture, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    QTest::qWait(300);
    QCOMPARE(window.beeps, 1);
    QVERIFY(window.program().settings == before);

    // A finished box lets the keyboard go as well.
    QTest::mousePress(picture, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseMove(picture, QPoint(100, 75));
    QTest::mouseRelease(picture, Qt::LeftButton, Qt::NoModifier, QPoint(100, 75));
    QVERIFY(QWidget::keyboardGrabber() == nullptr);
    QTRY_COMPARE(window.beeps, 2);
  }
};

QTEST_MAIN(WindowKeysTest)
#include "test_window_keys.moc"
