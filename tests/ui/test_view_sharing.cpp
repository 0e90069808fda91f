// Views kept and shared from the window, driven as a user drives them: a
// PNG or view file opened at start or dropped onto the window, a view copied
// to and pasted from the clipboard, and a picture saved as PNG from the save
// dialog. Each opened view must paint exactly the picture the command line
// writes for it (the PNG of WritePngPoster, which zelvar-render writes), and
// a PNG saved from the window must be that same file byte for byte.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "core/png_poster.h"
#include "core/view_text.h"
#include "support/modal.h"
#include "support/observed_window.h"
#include "ui/object_names.h"

using zelvar::Canvas;
using zelvar::View;
using zelvar::test::FirstDifference;
using zelvar::test::ObservedWindow;
using zelvar::test::WhenModalShown;

namespace {

// A small view unlike the window's defaults in every field: the cubic set,
// mirrored, a deeper limit, a background and colours of its own.
View SomeView(int exponent) {
  View view;
  view.plane = {-1.4, 1.4, 1.05, -1.05};
  view.exponent = exponent;
  view.maxRepeat = 1023;
  view.width = 72;
  view.height = 54;
  view.palette.fileName = "elsewhere/colours.dat";
  view.palette.backgroundRed = 20;
  view.palette.backgroundGreen = 40;
  view.palette.backgroundBlue = 60;
  for (int k = 0; k < zelvar::kPaletteWords; ++k) {
    view.palette.words.push_back(static_cast<zelvar::ColorWord>((k * 2731 + 977) & 0xFFFF));
  }
  return view;
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The PNG zelvar-render writes for `view`.
QString WritePoster(const QString& path, const View& view) {
  const zelvar::Status s = zelvar::WritePngPoster(QFile::encodeName(path).toStdString(), view, {});
  return s.ok() ? path : QString::fromStdString(s.message());
}

// Whether the window's canvas holds exactly the picture of the PNG file.
bool CanvasIsPicture(ObservedWindow& window, const QString& png) {
  const QImage picture(png);
  return !picture.isNull() && FirstDifference(picture.convertToFormat(QImage::Format_RGB32),
                                              window.program().canvas) == -1;
}

// Closes the next message box and returns its text through `text`.
void TakeMessage(QString* text) {
  WhenModalShown([text](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    QVERIFY(box != nullptr);
    *text = box->text();
    box->accept();
  });
}

void DropFile(QWidget* window, const QString& path) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  const QPoint at(window->width() / 2, window->height() / 2);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &drop);
}

// Saves the picture on screen through the save dialog under `path`.
void SaveThroughDialog(ObservedWindow& window, const QString& path) {
  WhenModalShown([path](QWidget* dialog) {
    auto* name = dialog->findChild<QLineEdit*>("txtOpenSave");
    auto* ok = dialog->findChild<QPushButton*>("cmdOpenSave_0");
    QVERIFY(name && ok);
    name->setText(path);
    ok->click();
  });
  window.action(zelvar::ui::kSaveAction)->trigger();
}

}  // namespace

class ViewSharingTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }

  // Opening a PNG (as "zelvar PICTURE.png" does) paints its picture; saving
  // it again as PNG from the dialog writes the very same file.
  void openedPngPaintsItsPictureAndSavesAgainIdentical_data() {
    QTest::addColumn<int>("exponent");
    QTest::addColumn<bool>("mono");
    QTest::newRow("z^2, colours") << 2 << false;
    QTest::newRow("z^3, colours") << 3 << false;
    QTest::newRow("z^6, B/W") << 6 << true;
  }
  void openedPngPaintsItsPictureAndSavesAgainIdentical() {
    QFETCH(int, exponent);
    QFETCH(bool, mono);
    View view = SomeView(exponent);
    if (mono) {
      view.palette.mono = true;
      view.palette.words.clear();
    }
    const QString png = WritePoster(dir_.filePath("found.png"), view);
    ObservedWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QVERIFY(window.openViewFile(png));
    QTRY_COMPARE(window.beeps, 1);
    QVERIFY(CanvasIsPicture(window, png));

    const QString again = dir_.filePath("again.png");
    SaveThroughDialog(window, again);
    QCOMPARE(ReadAll(again), ReadAll(png));
  }

  // A view file dropped onto the window paints; Back returns to the picture
  // before it, byte for byte.
  void droppedViewFilePaintsAndBackReturns() {
    ObservedWindow window;
    zelvar::RenderSettings& s = window.program().settings;
    s.width = 64;
    s.height = 48;
    s.mono = true;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.action(zelvar::ui::kStartAction)->trigger();
    QTRY_COMPARE(window.beeps, 1);
    const Canvas before = window.program().canvas;

    const View view = SomeView(4);
    const QString file = dir_.filePath("dropped.view");
    QVERIFY(zelvar::SaveViewFile(QFile::encodeName(file).toStdString(), view).ok());
    DropFile(&window, file);
    QTRY_COMPARE(window.beeps, 2);
    QVERIFY(CanvasIsPicture(window, WritePoster(dir_.filePath("dropped.png"), view)));

    QTest::keyClick(&window, Qt::Key_Backspace);
    QTRY_COMPARE(window.beeps, 3);
    QCOMPARE(zelvar::test::PictureDifference(before, window.program().canvas), QString());
  }

  // Ctrl+V opens view text from the clipboard; Ctrl+C puts the view of the
  // picture on screen there, colours included, so it pastes back the same.
  void viewTextThroughTheClipboard() {
    ObservedWindow window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    const View view = SomeView(3);
    QGuiApplication::clipboard()->setText(QString::fromStdString(zelvar::ViewText(view)));
    QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
    QTRY_COMPARE(window.beeps, 1);
    QVERIFY(CanvasIsPicture(window, WritePoster(dir_.filePath("pasted.png"), view)));

    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text().toStdString(), zelvar::ViewText(view));
  }

  // Text that is no view, and a damaged PNG, give a message and change
  // nothing: the window goes on with its settings and runs as before.
  void whatHoldsNoViewChangesNothing() {
    ObservedWindow window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const zelvar::RenderSettings start = window.program().settings;

    QString message;
    QGuiApplication::clipboard()->setText("dear colleague, look at this");
    TakeMessage(&message);
    QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
    QTRY_VERIFY(!message.isEmpty());
    QCOMPARE(message, QString("The clipboard holds no Zelvar view."));

    const QString png = WritePoster(dir_.filePath("damaged.png"), SomeView(2));
    QByteArray bytes = ReadAll(png);
    bytes[50] = static_cast<char>(bytes[50] ^ 0x55);  // inside the view chunk
    QFile out(png);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
    out.close();
    message.clear();
    TakeMessage(&message);
    QVERIFY(!window.openViewFile(png));
    QVERIFY2(message.startsWith(png + ": damaged PNG file"), qPrintable(message));

    QCOMPARE(window.program().settings, start);
    QCOMPARE(window.beeps, 0);
    window.program().settings.width = 32;
    window.program().settings.height = 24;
    window.program().settings.mono = true;
    window.action(zelvar::ui::kStartAction)->trigger();
    QTRY_COMPARE(window.beeps, 1);
  }

 private:
  QTemporaryDir dir_;
};

QTEST_MAIN(ViewSharingTest)
#include "test_view_sharing.moc"
