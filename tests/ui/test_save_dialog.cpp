// The save dialog driven as a user drives it, in a scratch directory that is
// the process's current directory: typing a name, clicking and
// double-clicking files, opening directories, and checking the files it
// writes (pixel by pixel), the messages it shows and where the current
// directory ends up.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <optional>

#include "canvas/canvas.h"
#include "support/bmp_reader.h"
#include "support/dialog_driver.h"
#include "ui/dialogs.h"
#include "ui/program_look.h"
#include "ui/save_dialog.h"

using zelvar::Canvas;
using zelvar::PackColor;
using zelvar::test::DriveDialog;
using zelvar::test::TypeInto;

namespace {

QLineEdit* NameBox(QDialog* d) {
  return d->findChild<QLineEdit*>("txtOpenSave");
}
QListWidget* Files(QDialog* d) {
  return d->findChild<QListWidget*>("filOpenSave");
}
QTreeWidget* Dirs(QDialog* d) {
  return d->findChild<QTreeWidget*>("dirOpenSave");
}
QPushButton* Ok(QDialog* d) {
  return d->findChild<QPushButton*>("cmdOpenSave_0");
}
QPushButton* Cancel(QDialog* d) {
  return d->findChild<QPushButton*>("cmdOpenSave_1");
}

QStringList FileNames(QDialog* d) {
  QStringList names;
  for (int i = 0; i < Files(d)->count(); ++i) names << Files(d)->item(i)->text();
  return names;
}

QListWidgetItem* FileItem(QDialog* d, const QString& name) {
  const QList<QListWidgetItem*> found = Files(d)->findItems(name, Qt::MatchExactly);
  return found.isEmpty() ? nullptr : found.first();
}

QTreeWidgetItem* DirItem(QDialog* d, const QString& name) {
  const QList<QTreeWidgetItem*> found =
      Dirs(d)->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.first();
}

void ClickFile(QDialog* d, QListWidgetItem* item, bool twice) {
  const QPoint at = Files(d)->visualItemRect(item).center();
  // A person's double-click: a click, then the second press that the
  // system reports as a double-click.
  QTest::mouseClick(Files(d)->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  if (twice) QTest::mouseDClick(Files(d)->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void DoubleClickDir(QDialog* d, QTreeWidgetItem* item) {
  Dirs(d)->scrollToItem(item);
  const QPoint at = Dirs(d)->visualItemRect(item).center();
  QTest::mouseClick(Dirs(d)->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(Dirs(d)->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// The path shown for the directory list's own directory (its current item).
QString ShownDirectory(QDialog* d) {
  return QDir::toNativeSeparators(d->findChild<QLabel*>("lblOpenSave_2")->text());
}

QString Canonical(const QString& path) {
  return QFileInfo(path).canonicalFilePath();
}

QByteArray Contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Arms the answer to the message box that the next step raises: records its
// text and presses its OK button.
std::shared_ptr<QString> AnswerMessage(QDialog* over) {
  auto text = std::make_shared<QString>();
  DriveDialog(
      nullptr,
      [text](QDialog* d) {
        auto* box = qobject_cast<QMessageBox*>(d);
        QVERIFY(box != nullptr);
        *text = box->text();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
      },
      over);
  return text;
}

// Arms the answer to the question that the next step raises: records its
// text and presses `answer` (Yes or No).
std::shared_ptr<QString> AnswerQuestion(QDialog* over, QMessageBox::StandardButton answer) {
  auto text = std::make_shared<QString>();
  DriveDialog(
      nullptr,
      [text, answer](QDialog* d) {
        auto* box = qobject_cast<QMessageBox*>(d);
        QVERIFY(box != nullptr);
        QVERIFY(box->button(QMessageBox::Yes) != nullptr);
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
        *text = box->text();
        QTest::mouseClick(box->button(answer), Qt::LeftButton);
      },
      over);
  return text;
}

}  // namespace

class SaveDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    zelvar::ui::InstallFontSubstitutions();
    original_ = QDir::currentPath();
    // A small picture with a different colour in every corner, so that a
    // flipped or shifted file shows.
    QVERIFY(canvas_.Resize(7, 5).ok());
    canvas_.FillBox(0, 0, 7, 5, PackColor(10, 20, 30));
    canvas_.SetPixel(0, 0, PackColor(255, 0, 0));
    canvas_.SetPixel(6, 0, PackColor(0, 255, 0));
    canvas_.SetPixel(0, 4, PackColor(0, 0, 255));
    canvas_.SetPixel(6, 4, PackColor(255, 255, 255));
  }

  void init() {
    scratch_.emplace();
    QVERIFY(scratch_->isValid());
    root_ = Canonical(scratch_->path());
    QVERIFY(QDir(root_).mkpath("pics"));
    WriteFile(root_ + "/b.txt", "text");
    WriteFile(root_ + "/a.bmp", "old");
    WriteFile(root_ + "/pics/old.bmp", "BM older");
    QVERIFY(QDir::setCurrent(root_));
  }

  void cleanup() {
    QDir::setCurrent(original_);
    scratch_.reset();
  }

  void opensOnTheCurrentDirectory() {
    Run([&](QDialog* d) {
      QCOMPARE(d->windowTitle(), QString("Save"));
      QCOMPARE(NameBox(d)->text(), QString("*.*"));
      QCOMPARE(d->focusWidget(), NameBox(d));
      QCOMPARE(FileNames(d), QStringList({"a.bmp", "b.txt"}));
      QCOMPARE(Dirs(d)->currentItem()->text(0), QDir(root_).dirName());
      QVERIFY(DirItem(d, "pics") != nullptr);
      QCOMPARE(DirItem(d, "pics")->parent(), Dirs(d)->currentItem());
      QCOMPARE(ShownDirectory(d), QDir::toNativeSeparators(root_));
      QCOMPARE(d->findChild<QComboBox*>("drvOpenSave")->currentText(),
               QDir::toNativeSeparators(QDir::rootPath()));
      QCOMPARE(d->size(), QSize(387, 193));  // 5805 x 2895 twips
      QCOMPARE(d->minimumSize(), d->maximumSize());
      QVERIFY(!(d->windowFlags() & Qt::WindowMinimizeButtonHint));
      QVERIFY(d->windowFlags() & Qt::WindowCloseButtonHint);
      QCOMPARE(Ok(d)->geometry(), QRect(304, 24, 73, 29));
      QVERIFY(Ok(d)->isDefault());
      QTest::mouseClick(Cancel(d), Qt::LeftButton);
    });
  }

  void typedNameAndEnterSaveIntoTheListedDirectory() {
    Run([&](QDialog* d) {
      TypeInto(NameBox(d), "x");
      QTest::keyClick(NameBox(d), Qt::Key_Return);
      QVERIFY(!d->isVisible());
    });
    ExpectPicture(root_ + "/x");
    QVERIFY(!QFile::exists(root_ + "/x.bmp"));
  }

  void clickingAFileCopiesItsNameAndOkReplacesIt() {
    Run([&](QDialog* d) {
      ClickFile(d, FileItem(d, "b.txt"), false);
      QCOMPARE(NameBox(d)->text(), QString("b.txt"));
      // b.txt is no picture: the save asks first.
      auto question = AnswerQuestion(d, QMessageBox::Yes);
      QTest::mouseClick(Ok(d), Qt::LeftButton);
      QVERIFY2(question->startsWith("b.txt"), qPrintable(*question));
    });
    ExpectPicture(root_ + "/b.txt");
    QCOMPARE(Contents(root_ + "/a.bmp"), QByteArray("old"));
  }

  void openingADirectoryMovesEverythingThere() {
    Run([&](QDialog* d) {
      TypeInto(NameBox(d), "typed");
      DoubleClickDir(d, DirItem(d, "pics"));
      QCOMPARE(NameBox(d)->text(), QString("*.*"));
      QCOMPARE(FileNames(d), QStringList({"old.bmp"}));
      QCOMPARE(ShownDirectory(d), QDir::toNativeSeparators(root_ + "/pics"));
      QCOMPARE(Canonical(QDir::currentPath()), root_ + "/pics");
      QCOMPARE(Dirs(d)->currentItem()->text(0), QString("pics"));
      // Double-clicking a file writes to the listed path and closes.
      ClickFile(d, FileItem(d, "old.bmp"), true);
      QVERIFY(!d->isVisible());
    });
    ExpectPicture(root_ + "/pics/old.bmp");
    // The current directory stays moved after the dialog has closed, and
    // the next opening starts there.
    QCOMPARE(Canonical(QDir::currentPath()), root_ + "/pics");
    Run([&](QDialog* d) {
      QCOMPARE(ShownDirectory(d), QDir::toNativeSeparators(root_ + "/pics"));
      QTest::keyClick(d, Qt::Key_Escape);
    });
  }

  void enterInTheDirectoryListOpensTheSelectedOne() {
    Run([&](QDialog* d) {
      QTreeWidget* dirs = Dirs(d);
      dirs->setFocus();
      QTest::keyClick(dirs, Qt::Key_Down);  // from the current directory to "pics"
      QCOMPARE(dirs->currentItem()->text(0), QString("pics"));
      QTest::keyClick(dirs, Qt::Key_Return);
      QVERIFY(d->isVisible());
      QCOMPARE(ShownDirectory(d), QDir::toNativeSeparators(root_ + "/pics"));
      // Back up to the parent, which is listed above.
      QTest::keyClick(dirs, Qt::Key_Up);
      QTest::keyClick(dirs, Qt::Key_Return);
      QCOMPARE(ShownDirectory(d), QDir::toNativeSeparators(root_));
      QCOMPARE(FileNames(d), QStringList({"a.bmp", "b.txt"}));
      QTest::mouseClick(Cancel(d), Qt::LeftButton);
    });
    QCOMPARE(Canonical(QDir::currentPath()), root_);
  }

  void unwritableNameShowsTheReasonAndStaysOpen_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("existing");
    QTest::newRow("the initial pattern") << "*.*" << QString();
    QTest::newRow("a wildcard") << "pic?.bmp" << QString();
    QTest::newRow("missing directory") << "nodir/x.bmp" << QString();
    QTest::newRow("a directory's name") << "pics" << QString();
    QTest::newRow("read-only file system") << "/proc/version"
                                           << "/proc/version";
  }

  void unwritableNameShowsTheReasonAndStaysOpen() {
    QFETCH(QString, name);
    QFETCH(QString, existing);
    const QByteArray before = existing.isEmpty() ? QByteArray() : Contents(existing);
    Run([&](QDialog* d) {
      TypeInto(NameBox(d), name);
      auto message = AnswerMessage(d);
      QTest::keyClick(NameBox(d), Qt::Key_Return);
      QVERIFY2(message->startsWith(name + ":"), qPrintable(*message));
      QVERIFY(message->size() > name.size() + 2);  // a reason follows
      QVERIFY(d->isVisible());
      QCOMPARE(NameBox(d)->text(), name);
      QTest::mouseClick(Cancel(d), Qt::LeftButton);
    });
    if (!existing.isEmpty()) QCOMPARE(Contents(existing), before);
    if (existing.isEmpty()) QVERIFY(!QFileInfo(name).isFile());
    QVERIFY(QFileInfo(root_ + "/pics").isDir());
  }

  // A file that is not a picture is replaced only when the person says so;
  // pictures (BMP, PNG) and empty files are replaced without a question, as
  // before. Both ways to save: OK after a click in the file list, and a
  // double-click.
  void replacingSomethingElseAsksFirst_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<int>("answer");  // 0: no question expected
    QTest::addColumn<bool>("replaced");
    const QByteArray palette = "0000\n7FFF\n1234\n";
    const QByteArray png("\x89PNG\r\n\x1a\n and the rest", 20);
    QTest::newRow("palette, OK, No") << palette << false << int(QMessageBox::No) << false;
    QTest::newRow("palette, double-click, No") << palette << true << int(QMessageBox::No) << false;
    QTest::newRow("palette, OK, Yes") << palette << false << int(QMessageBox::Yes) << true;
    QTest::newRow("palette, double-click, Yes") << palette << true << int(QMessageBox::Yes) << true;
    QTest::newRow("one byte B") << QByteArray("B") << false << int(QMessageBox::No) << false;
    QTest::newRow("PNG signature cut short")
        << png.left(7) << true << int(QMessageBox::No) << false;
    QTest::newRow("a BMP") << QByteArray("BM old") << false << 0 << true;
    QTest::newRow("a PNG, double-click") << png << true << 0 << true;
    QTest::newRow("empty") << QByteArray() << false << 0 << true;
  }

  void replacingSomethingElseAsksFirst() {
    QFETCH(QByteArray, content);
    QFETCH(bool, doubleClick);
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    WriteFile(root_ + "/COLOR.DAT", content);
    Run([&](QDialog* d) {
      std::shared_ptr<QString> question;
      if (answer != 0) {
        question = AnswerQuestion(d, static_cast<QMessageBox::StandardButton>(answer));
      }
      ClickFile(d, FileItem(d, "COLOR.DAT"), doubleClick);
      if (!doubleClick) QTest::mouseClick(Ok(d), Qt::LeftButton);
      if (question) {
        // The name as the save uses it: the typed one, or the clicked file's path.
        const QString name = doubleClick ? root_ + "/COLOR.DAT" : QString("COLOR.DAT");
        QCOMPARE(*question, name + " is not a picture.\nReplace it with the picture?");
      }
      // No: the dialog stays open on the same file, to choose again.
      QCOMPARE(d->isVisible(), !replaced);
      if (d->isVisible()) {
        QCOMPARE(NameBox(d)->text(), QString("COLOR.DAT"));
        QTest::mouseClick(Cancel(d), Qt::LeftButton);
      }
    });
    if (replaced) {
      ExpectPicture(root_ + "/COLOR.DAT");
    } else {
      QCOMPARE(Contents(root_ + "/COLOR.DAT"), content);
    }
  }

  void readOnlyFileIsLeftAsItWas() {
    if (geteuid() == 0) QSKIP("file permissions do not bind the super-user");
    QFile::setPermissions(root_ + "/a.bmp", QFile::ReadOwner);
    Run([&](QDialog* d) {
      auto message = AnswerMessage(d);
      ClickFile(d, FileItem(d, "a.bmp"), true);
      QVERIFY2(message->contains("a.bmp"), qPrintable(*message));
      QVERIFY(d->isVisible());
      QTest::mouseClick(Cancel(d), Qt::LeftButton);
    });
    QCOMPARE(Contents(root_ + "/a.bmp"), QByteArray("old"));
  }

  void directoryThatCannotBeEnteredLeavesTheListsAlone() {
    QVERIFY(QDir(root_).mkdir("gone"));
    Run([&](QDialog* d) {
      QTreeWidgetItem* gone = DirItem(d, "gone");
      QVERIFY(gone != nullptr);
      QVERIFY(QDir(root_).rmdir("gone"));
      auto message = AnswerMessage(d);
      DoubleClickDir(d, gone);
      QVERIFY2(message->contains("gone"), qPrintable(*message));
      QVERIFY(d->isVisible());
      QCOMPARE(ShownDirectory(d), QDir::toNativeSeparators(root_));
      QCOMPARE(FileNames(d), QStringList({"a.bmp", "b.txt"}));
      QTest::mouseClick(Cancel(d), Qt::LeftButton);
    });
    QCOMPARE(Canonical(QDir::currentPath()), root_);
  }

  void removedCurrentDirectoryIsReportedAndTheNearestFolderShown() {
    QVERIFY(QDir(root_).mkpath("pics/deeper"));
    QVERIFY(QDir::setCurrent(root_ + "/pics/deeper"));
    QVERIFY(QDir(root_ + "/pics").removeRecursively());
    Run([&](QDialog* d) {
      const std::shared_ptr<QString> message = AnswerMessage(d);
      QTRY_VERIFY(!message->isEmpty());
      QCOMPARE(*message, "The current folder " + root_ +
                             "/pics/deeper has been deleted; the save dialog shows " +
                             QDir::toNativeSeparators(root_) + " instead.");
      QCOMPARE(ShownDirectory(d), QDir::toNativeSeparators(root_));
      QCOMPARE(Canonical(QDir::currentPath()), root_);
      QCOMPARE(FileNames(d), QStringList({"a.bmp", "b.txt"}));
      QTest::mouseClick(Cancel(d), Qt::LeftButton);
    });
  }

  // A link that another user planted in a shared, sticky folder is not
  // followed; the dialog says so and stays open. Making a link of another
  // user needs root (as the tests run in CI).
  void plantedLinkInASharedFolderIsRefused() {
    if (geteuid() != 0) QSKIP("needs root to make a link of another user");
    const QString shared = root_ + "/shared";
    QVERIFY(QDir(root_).mkdir("shared"));
    QVERIFY(chown(QFile::encodeName(shared).constData(), 2, 2) == 0);
    QVERIFY(chmod(QFile::encodeName(shared).constData(), 01777) == 0);
    const QByteArray link = QFile::encodeName(shared + "/pic.bmp");
    QVERIFY(symlink(QFile::encodeName(root_ + "/a.bmp").constData(), link.constData()) == 0);
    QVERIFY(lchown(link.constData(), 1, 1) == 0);
    Run([&](QDialog* d) {
      TypeInto(NameBox(d), shared + "/pic.bmp");
      const std::shared_ptr<QString> message = AnswerMessage(d);
      QTest::mouseClick(Ok(d), Qt::LeftButton);
      QCOMPARE(*message, shared +
                             "/pic.bmp: a link in a shared folder that belongs to another user; "
                             "not followed");
      QVERIFY(d->isVisible());
      QTest::mouseClick(Cancel(d), Qt::LeftButton);
    });
    QCOMPARE(Contents(root_ + "/a.bmp"), QByteArray("old"));
    QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot |
                                    QDir::System),
             QStringList({"pic.bmp"}));
  }

  void closingWithoutOkSavesNothing_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("Cancel") << 0;
    QTest::newRow("Esc") << 1;
    QTest::newRow("close box") << 2;
  }

  void closingWithoutOkSavesNothing() {
    QFETCH(int, way);
    Run([&](QDialog* d) {
      TypeInto(NameBox(d), "y");
      DoubleClickDir(d, DirItem(d, "pics"));
      TypeInto(NameBox(d), "y");
      switch (way) {
        case 0: QTest::mouseClick(Cancel(d), Qt::LeftButton); break;
        case 1: QTest::keyClick(NameBox(d), Qt::Key_Escape); break;
        default: d->close();
      }
      QVERIFY(!d->isVisible());
    });
    QVERIFY(!QFile::exists(root_ + "/y"));
    QVERIFY(!QFile::exists(root_ + "/pics/y"));
    // The program goes on, in the directory last shown.
    QCOMPARE(Canonical(QDir::currentPath()), root_ + "/pics");
  }

  // The access keys of the three captions show their underline: below the
  // baseline, under the access key's letter, the label paints dark pixels
  // (the letter itself ends at the baseline).
  void accessKeysShowTheirUnderline() {
    Run([&](QDialog* d) {
      for (const char* name : {"lblOpenSave_0", "lblOpenSave_1", "lblOpenSave_3"}) {
        auto* label = d->findChild<QLabel*>(name);
        const QString text = label->text();
        const qsizetype amp = text.indexOf('&');
        QVERIFY2(amp >= 0, name);
        const QFontMetrics metrics = label->fontMetrics();
        const int left = metrics.horizontalAdvance(text.left(amp));
        const int right = left + metrics.horizontalAdvance(text.mid(amp + 1, 1));
        const QImage shown = label->grab().toImage();
        int underline = 0;
        for (int y = metrics.ascent() + 1; y < shown.height(); ++y) {
          for (int x = left + 1; x < right - 1; ++x) underline += qGray(shown.pixel(x, y)) < 128;
        }
        QVERIFY2(underline >= right - left - 3, name);
      }
      d->reject();
    });
  }

  // Deep in a tree of directories, the directory list opens with the current
  // directory and its subdirectories in view, each name whole where the
  // list's width allows; a name too long for it has a tooltip with the whole
  // name.
  void directoryListShowsTheCurrentDirectoryAndItsSubdirectories() {
    const QString deep = root_ + "/Documents/projects/fractal pictures/2026/december/deep/inside";
    const QString longName = "a folder name far too long for the list to show";
    const QStringList subdirectories = {"alpha", "beta", "gamma", longName};
    for (const QString& sub : subdirectories) QVERIFY(QDir(deep).mkpath(sub));
    QVERIFY(QDir::setCurrent(deep));
    Run([&](QDialog* d) {
      QTreeWidget* list = Dirs(d);
      QTreeWidgetItem* current = list->currentItem();
      QCOMPARE(current->text(0), QString("inside"));
      const QRect view = list->viewport()->rect();
      QVERIFY(view.contains(list->visualItemRect(current)));
      int shownWhole = 0;
      for (int i = 0; i < current->childCount(); ++i) {
        QTreeWidgetItem* sub = current->child(i);
        const QRect rect = list->visualItemRect(sub);
        if (sub->text(0) == longName) {
          QCOMPARE(sub->toolTip(0), longName);
          continue;
        }
        // In view, and as wide as the icon and the whole name need.
        QVERIFY2(view.contains(rect), qPrintable(sub->text(0)));
        QVERIFY2(rect.width() >=
                     list->iconSize().width() + list->fontMetrics().horizontalAdvance(sub->text(0)),
                 qPrintable(sub->text(0)));
        QVERIFY2(sub->toolTip(0).isEmpty(), qPrintable(sub->text(0)));
        ++shownWhole;
      }
      QCOMPARE(shownWhole, 3);
      QVERIFY(current->toolTip(0).isEmpty());
      d->reject();
    });
  }

 private:
  void Run(std::function<void(QDialog*)> step) {
    auto ran = DriveDialog("frmOpenSave", std::move(step));
    zelvar::ui::ShowSaveDialog(nullptr, canvas_);
    QVERIFY(*ran);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
  }

  void ExpectPicture(const QString& path) {
    zelvar::testing::BmpImage image;
    std::string error;
    QVERIFY2(zelvar::testing::ReadBmp(QFile::encodeName(path).toStdString(), &image, &error),
             error.c_str());
    QCOMPARE(image.width, canvas_.width());
    QCOMPARE(image.height, canvas_.height());
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) QCOMPARE(image.at(x, y), canvas_.Pixel(x, y));
    }
  }

  QString original_;
  std::optional<QTemporaryDir> scratch_;
  QString root_;
  Canvas canvas_;
};

QTEST_MAIN(SaveDialogTest)
#include "test_save_dialog.moc"
