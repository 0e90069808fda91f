// The version dialog: what it shows, where, and the ways it closes.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "support/dialog_driver.h"
#include "ui/dialogs.h"
#include "ui/object_names.h"
#include "ui/program_look.h"

using zelvar::test::DriveDialog;

namespace {

// Both lookups go by object name; findChild returns null when no child matches, and the tests use
// the result without checking it.
QPushButton* OkButton(QDialog* d) {
  return d->findChild<QPushButton*>(zelvar::ui::kVersionOkButton);
}
QLabel* Label(QDialog* d, const char* name) {
  return d->findChild<QLabel*>(name);
}

}  // namespace

class VersionDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { zelvar::ui::InstallFontSubstitutions(); }

  // The dialog is checked while shown; the OK click at the end closes it so that Open's checks
  // after it can pass.
  void showsIconVersionAndCredit() {
    Open([](QDialog* d) {
      QCOMPARE(d->windowTitle(), QString("Version information"));
      QCOMPARE(d->size(), QSize(320, 99));  // 4800 x 1485 twips
      QCOMPARE(Label(d, zelvar::ui::kVersionLabel)->text(),
               QString("Zelvar.exe Ver:1.3E   8-Sep-2006"));
      QCOMPARE(Label(d, zelvar::ui::kVersionLabel)->alignment() & Qt::AlignHorizontal_Mask,
               Qt::AlignLeft);
      QCOMPARE(Label(d, zelvar::ui::kVersionLabel)->font().pointSizeF(), 12.0);
      QCOMPARE(Label(d, zelvar::ui::kVersionLabel)->geometry(), QRect(56, 8, 257, 17));
      QVERIFY(!Label(d, zelvar::ui::kVersionCreditLabel)->text().trimmed().isEmpty());
      QCOMPARE(Label(d, zelvar::ui::kVersionCreditLabel)->alignment() & Qt::AlignHorizontal_Mask,
               Qt::AlignRight);
      QCOMPARE(Label(d, zelvar::ui::kVersionCreditLabel)->font().pointSizeF(), 12.0);
      QCOMPARE(Label(d, zelvar::ui::kVersionCreditLabel)->geometry(), QRect(56, 32, 257, 17));

      // The icon is drawn at the picture box's top-left corner.
      QLabel* picture = Label(d, zelvar::ui::kPictureName);
      QCOMPARE(picture->geometry(), QRect(8, 8, 33, 33));
      const QImage shown = picture->grab().toImage();
      const QImage icon = zelvar::ui::ProgramIconImage();
      QCOMPARE(icon.size(), QSize(32, 32));
      // Counts the fully opaque icon pixels, each of which must show unchanged at the same spot in
      // the grab; at least one is required, so an icon with no opaque pixel fails.
      int blue = 0;
      for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
          if (qAlpha(icon.pixel(x, y)) == 255) {
            QCOMPARE(shown.pixelColor(x, y), icon.pixelColor(x, y));
            ++blue;
          }
        }
      }
      QVERIFY(blue > 0);

      QCOMPARE(OkButton(d)->text(), QString("OK"));
      QCOMPARE(OkButton(d)->geometry(), QRect(136, 64, 49, 25));
      QCOMPARE(d->focusWidget(), OkButton(d));
      // The frame's centre may lie up to 2 pixels, by Manhattan distance, from the screen's
      // centre.
      const QPoint screenCentre = d->screen()->geometry().center();
      QVERIFY((d->frameGeometry().center() - screenCentre).manhattanLength() <= 2);
      QTest::mouseClick(OkButton(d), Qt::LeftButton);
    });
  }

  void closes_data() {
    // The row's number picks the branch in closes: 0 clicks OK, 1 and 2 press Return and Space on
    // the focused widget, and any other number calls close().
    QTest::addColumn<int>("way");
    QTest::newRow("OK clicked") << 0;
    QTest::newRow("Enter") << 1;
    QTest::newRow("Space on OK") << 2;
    QTest::newRow("close box") << 3;
  }

  void closes() {
    QFETCH(int, way);
    Open([way](QDialog* d) {
      switch (way) {
        case 0: QTest::mouseClick(OkButton(d), Qt::LeftButton); break;
        // The keys go to the focused widget, which the first test shows is the OK button.
        case 1: QTest::keyClick(d->focusWidget(), Qt::Key_Return); break;
        case 2: QTest::keyClick(d->focusWidget(), Qt::Key_Space); break;
        default: d->close();
      }
      QVERIFY(!d->isVisible());
    });
    // Opened again it is fresh: centred, OK focused.
    Open([](QDialog* d) {
      QCOMPARE(d->focusWidget(), OkButton(d));
      d->close();
    });
  }

  void escapeDoesNotClose() {
    Open([](QDialog* d) {
      // Escape must leave the dialog open, so the step closes it itself; otherwise Open's check
      // that no modal widget remains would fail.
      QTest::keyClick(d->focusWidget(), Qt::Key_Escape);
      QVERIFY(d->isVisible());
      d->close();
    });
  }

 private:
  // DriveDialog is set up before ShowVersionDialog is called, so that the step can act on the
  // dialog named kVersionDialogName. Afterwards *ran must be true, meaning the step ran, and no
  // modal widget may still be active.
  void Open(std::function<void(QDialog*)> step) {
    auto ran = DriveDialog(zelvar::ui::kVersionDialogName, std::move(step));
    zelvar::ui::ShowVersionDialog(nullptr);
    QVERIFY(*ran);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
  }
};

QTEST_MAIN(VersionDialogTest)
#include "test_version_dialog.moc"
