// The three dialogs reached through the main window's menu, also in the
// middle of a run: what they change reaches the run where it next reads it,
// a save writes the picture as far as it is drawn, and the directory the save
// dialog moves to is where the next run finds a relative colour data file.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <optional>

#include "core/settings.h"
#include "support/bmp_reader.h"
#include "support/dialog_driver.h"
#include "support/observed_window.h"
#include "ui/object_names.h"

using zelvar::Canvas;
using zelvar::RenderSettings;
using zelvar::test::ClickIndicator;
using zelvar::test::DriveDialog;
using zelvar::test::ObservedWindow;
using zelvar::test::PictureDifference;
using zelvar::test::ReferencePicture;
using zelvar::test::TypeInto;

namespace {

// A small picture, so that a run takes moments: 64 x 48 at the default
// coordinates, where many points need between 256 and 512 repetitions.
void SmallPicture(RenderSettings& s, bool mono) {
  s.width = 64;
  s.height = 48;
  s.mono = mono;
  s.backgroundRed = 40;
}

// Fails the test and dismisses a message box still open after a while, so
// that a run which reports a failure cannot hang the test. Tied to `owner`:
// nothing fires once it is gone.
void GuardAgainstMessages(QObject* owner) {
  QTimer::singleShot(60000, owner, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      QTest::qFail(qPrintable("unexpected message: " + box->text()), __FILE__, __LINE__);
      box->accept();
    }
  });
}

// Whether the file holds exactly this picture.
long long FileDifference(const QString& path, const Canvas& expected) {
  zelvar::testing::BmpImage image;
  std::string error;
  if (!zelvar::testing::ReadBmp(QFile::encodeName(path).toStdString(), &image, &error)) {
    qWarning("%s", error.c_str());
    return -3;
  }
  if (image.width != expected.width() || image.height != expected.height()) return -2;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.at(x, y) != expected.Pixel(x, y))
        return static_cast<long long>(y) * image.width + x;
    }
  }
  return -1;
}

}  // namespace

class DialogsFromMenuTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    original_ = QDir::currentPath();
    scratch_.emplace();
    QVERIFY(scratch_->isValid());
    root_ = QFileInfo(scratch_->path()).canonicalFilePath();
    QVERIFY(QDir::setCurrent(root_));
  }

  void cleanup() {
    QDir::setCurrent(original_);
    scratch_.reset();
  }

  void eachMenuCommandOpensItsDialog() {
    ObservedWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto coordinates = DriveDialog(zelvar::ui::kCoordinateDialogName, [&](QDialog* d) {
      QCOMPARE(d->parentWidget(), &window);
      ClickIndicator(d->findChild<QRadioButton*>(zelvar::ui::kSize640Option));
      TypeInto(d->findChild<QLineEdit*>(zelvar::ui::kRealStartBox), "-2");
      QTest::mouseClick(d->findChild<QPushButton*>(zelvar::ui::kSetButton), Qt::LeftButton);
    });
    window.action(zelvar::ui::kOptionAction)->trigger();
    QVERIFY(*coordinates);
    QCOMPARE(window.program().settings.width, 640);
    QCOMPARE(window.program().settings.height, 480);
    QCOMPARE(window.program().settings.realStart, -2.0);

    auto version = DriveDialog(zelvar::ui::kVersionDialogName, [&](QDialog* d) {
      QCOMPARE(d->parentWidget(), &window);
      QTest::keyClick(d->focusWidget(), Qt::Key_Return);
    });
    window.action(zelvar::ui::kVersionAction)->trigger();
    QVERIFY(*version);

    auto save = DriveDialog("frmOpenSave", [&](QDialog* d) {
      QCOMPARE(d->windowTitle(), QString("Save"));
      TypeInto(d->findChild<QLineEdit*>("txtOpenSave"), "start.bmp");
      QTest::keyClick(d->findChild<QLineEdit*>("txtOpenSave"), Qt::Key_Return);
    });
    window.action(zelvar::ui::kSaveAction)->trigger();
    QVERIFY(*save);
    QCOMPARE(FileDifference(root_ + "/start.bmp", window.program().canvas), -1LL);
    QVERIFY(window.isVisible());
  }

  void settingChangedMidRunTakesEffectAtThatColumn_data() {
    QTest::addColumn<bool>("fast");
    QTest::newRow("plain scan") << false;
    QTest::newRow("fast scan") << true;
  }

  void settingChangedMidRunTakesEffectAtThatColumn() {
    QFETCH(bool, fast);
    constexpr int kColumn = 20;
    ObservedWindow window;
    window.setScanOptions({fast, 2});
    SmallPicture(window.program().settings, true);
    const RenderSettings before = window.program().settings;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    GuardAgainstMessages(&window);

    // After column kColumn the user opens the dialog and picks "256".
    window.onProgress = [&](int caption) {
      if (caption == kColumn) window.queueTrigger(zelvar::ui::kOptionAction);
    };
    int columnsWhenOpen = -1;
    auto ran = DriveDialog(zelvar::ui::kCoordinateDialogName, [&](QDialog* d) {
      columnsWhenOpen = static_cast<int>(window.captions.size());
      ClickIndicator(d->findChild<QRadioButton*>(zelvar::ui::kRepeat256Option));
      d->close();
    });
    window.action(zelvar::ui::kStartAction)->trigger();
    QVERIFY(*ran);
    // The run waited inside its event handling while the dialog was open.
    QCOMPARE(columnsWhenOpen, kColumn + 1);
    QCOMPARE(window.beeps, 1);
    QCOMPARE(window.program().settings.maxRepeat, 255);

    RenderSettings expectedSettings = before;
    const Canvas expected = ReferencePicture(expectedSettings, [&](int px) {
      if (px == kColumn) expectedSettings.maxRepeat = 255;
      return true;
    });
    QCOMPARE(PictureDifference(expected, window.program().canvas), QString());
    // The change shows: the picture differs from one painted without it.
    RenderSettings unchanged = before;
    QVERIFY(!PictureDifference(ReferencePicture(unchanged), expected).isEmpty());
  }

  void saveMidRunWritesThePictureSoFar() {
    constexpr int kColumn = 10;
    ObservedWindow window;
    window.setScanOptions({false, 1});
    SmallPicture(window.program().settings, true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    GuardAgainstMessages(&window);

    window.onProgress = [&](int caption) {
      if (caption == kColumn) window.queueTrigger(zelvar::ui::kSaveAction);
    };
    std::optional<Canvas> atSave;
    auto ran = DriveDialog("frmOpenSave", [&](QDialog* d) {
      atSave.emplace(window.program().canvas);
      TypeInto(d->findChild<QLineEdit*>("txtOpenSave"), "partial");
      QTest::keyClick(d->findChild<QLineEdit*>("txtOpenSave"), Qt::Key_Return);
    });
    window.action(zelvar::ui::kStartAction)->trigger();
    QVERIFY(*ran);
    QVERIFY(atSave.has_value());
    QCOMPARE(FileDifference(root_ + "/partial", *atSave), -1LL);
    // Columns after kColumn were still background when it was saved, and
    // the finished picture is not what was saved.
    const int background = zelvar::EffectiveBackground(window.program().settings);
    for (int y = 0; y < atSave->height(); ++y) QCOMPARE(atSave->Pixel(kColumn + 1, y), background);
    QVERIFY(!PictureDifference(*atSave, window.program().canvas).isEmpty());
  }

  void nextRunReadsColourFileWhereTheSaveDialogMoved() {
    QVERIFY(QDir(root_).mkdir("palette"));
    QVERIFY(
        QFile::copy(QString(ZELVAR_SOURCE_DIR) + "/data/COLOR.DAT", root_ + "/palette/COLOR.DAT"));
    ObservedWindow window;
    window.setScanOptions({false, 1});
    SmallPicture(window.program().settings, false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    GuardAgainstMessages(&window);

    auto ran = DriveDialog("frmOpenSave", [&](QDialog* d) {
      auto* dirs = d->findChild<QTreeWidget*>("dirOpenSave");
      const QList<QTreeWidgetItem*> found =
          dirs->findItems("palette", Qt::MatchExactly | Qt::MatchRecursive);
      QCOMPARE(found.size(), 1);
      const QPoint at = dirs->visualItemRect(found.first()).center();
      QTest::mouseClick(dirs->viewport(), Qt::LeftButton, Qt::NoModifier, at);
      QTest::mouseDClick(dirs->viewport(), Qt::LeftButton, Qt::NoModifier, at);
      QTest::mouseClick(d->findChild<QPushButton*>("cmdOpenSave_1"), Qt::LeftButton);
    });
    window.action(zelvar::ui::kSaveAction)->trigger();
    QVERIFY(*ran);
    QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(), root_ + "/palette");

    QCOMPARE(window.program().settings.colorFile, std::string("COLOR.DAT"));
    window.action(zelvar::ui::kStartAction)->trigger();
    QCOMPARE(window.beeps, 1);
    RenderSettings expectedSettings = window.program().settings;
    const Canvas expected = ReferencePicture(expectedSettings);
    QCOMPARE(PictureDifference(expected, window.program().canvas), QString());
  }

 private:
  QString original_;
  std::optional<QTemporaryDir> scratch_;
  QString root_;
};

QTEST_MAIN(DialogsFromMenuTest)
#include "test_dialogs_from_menu.moc"
