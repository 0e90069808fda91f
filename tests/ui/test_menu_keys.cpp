// The menu bar from the keyboard: Alt together with a letter, and Alt
// pressed and released on its own, then the letter, choose the same command
// or open the same menu.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "support/dialog_driver.h"
#include "support/observed_window.h"
#include "ui/object_names.h"
#include "ui/program_look.h"

using zelvar::test::DriveDialog;
using zelvar::test::ObservedWindow;

namespace {

// Presses and releases Alt on its own, as a user does before a letter.
void TapAlt(QWidget* window) {
  QTest::keyPress(window, Qt::Key_Alt);
  QTest::keyRelease(window, Qt::Key_Alt);
}

}  // namespace

class MenuKeysTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { zelvar::ui::InstallFontSubstitutions(); }

  void init() {
    window_.reset(new ObservedWindow);
    zelvar::RenderSettings& s = window_->program().settings;
    s.width = 64;
    s.height = 48;
    s.mono = true;
    window_->show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
  }
  void cleanup() { window_.reset(); }

  // Alt, then R runs; so does Alt+R. A letter alone does nothing.
  void altThenLetterRuns_data() {
    QTest::addColumn<bool>("together");
    QTest::newRow("Alt, then R") << false;
    QTest::newRow("Alt+R") << true;
  }

  void altThenLetterRuns() {
    QFETCH(bool, together);
    QTest::keyClick(window_.get(), Qt::Key_R);
    QTest::qWait(50);
    QCOMPARE(window_->beeps, 0);

    if (together) {
      QTest::keyClick(window_.get(), Qt::Key_R, Qt::AltModifier);
    } else {
      TapAlt(window_.get());
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_R);
    }
    QTRY_COMPARE(window_->beeps, 1);
    // The menu bar has left its keyboard mode: another R alone does nothing.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window_.get(),
                    Qt::Key_R);
    QTest::qWait(50);
    QCOMPARE(window_->beeps, 1);
  }

  // Alt, then O opens the coordinate setting dialog.
  void altThenOOpensTheCoordinateDialog() {
    auto ran = DriveDialog(zelvar::ui::kCoordinateDialogName, [](QDialog* d) { d->close(); });
    TapAlt(window_.get());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O);
    QTRY_VERIFY(*ran);
  }

  // Alt, then F or H opens that menu.
  void altThenLetterOpensTheMenu_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("menu");
    QTest::newRow("F") << int(Qt::Key_F) << "fileMenu";
    QTest::newRow("H") << int(Qt::Key_H) << "helpMenu";
  }

  void altThenLetterOpensTheMenu() {
    QFETCH(int, key);
    QFETCH(QString, menu);
    TapAlt(window_.get());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
    QCOMPARE(QApplication::activePopupWidget()->objectName(), menu);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
  }

 private:
  std::unique_ptr<ObservedWindow> window_;
};

QTEST_MAIN(MenuKeysTest)
#include "test_menu_keys.moc"
