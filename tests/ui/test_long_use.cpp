// Long use of one window in one process: many runs one after another with
// the resident memory staying flat, and runs interrupted by every menu
// command at a random column, after which the program must be consistent.
//
// The random columns come from a seeded std::mt19937; the seed is printed
// and can be set with ZELVAR_TEST_SEED to repeat a run exactly.
#include <malloc.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (declared here: g++ ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "support/modal.h"
#include "support/observed_window.h"
#include "ui/object_names.h"
#include "ui/program_look.h"

using zelvar::test::ObservedWindow;

namespace {

// Resident memory of this process in bytes (second field of statm, in
// pages).
long long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long long size = 0;
  long long resident = 0;
  statm >> size >> resident;
  return resident * static_cast<long long>(sysconf(_SC_PAGESIZE));
}

// Heap bytes the program holds allocated: AddressSanitizer's own count
// under it, glibc's (small blocks in use plus large mapped ones) otherwise.
long long HeapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 info = mallinfo2();
  return static_cast<long long>(info.uordblks + info.hblkhd);
#endif
}

// The small view every run here uses: quick, and the grey ramp needs no
// colour data file.
void SmallView(zelvar::RenderSettings& s) {
  zelvar::SetDefaults(s);
  s.width = 64;
  s.height = 48;
  s.mono = true;
}

// "Zelvar " + the percentage right-aligned in three characters + "% ".
QString CaptionPrefix(int percentage) {
  return QString("Zelvar %1% ").arg(percentage, 3);
}

unsigned SeedFromEnvironment() {
  if (const char* text = std::getenv("ZELVAR_TEST_SEED")) {
    return static_cast<unsigned>(std::strtoul(text, nullptr, 0));
  }
  return 20240917u;
}

enum class Command {
  kSetCloseBox,  // Set: open the coordinate dialog, close it with its close box
  kSetButton,    // Set: open it and press "Set" (stores the unchanged boxes)
  kSetSize,      // Set: choose 640x480 (takes effect at once), then close box
  kSave,         // Save: open the save dialog, Cancel
  kVersion,      // Version: open, OK
  kRun,          // Run: a second run nested inside the first
};

const char* CommandName(Command c) {
  switch (c) {
    case Command::kSetCloseBox: return "Set, close box";
    case Command::kSetButton: return "Set, Set button";
    case Command::kSetSize: return "Set, 640x480, close box";
    case Command::kSave: return "Save, Cancel";
    case Command::kVersion: return "Version, OK";
    case Command::kRun: return "Run (nested)";
  }
  return "?";
}

}  // namespace

class LongUseTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    zelvar::ui::InstallFontSubstitutions();
    // The save dialog lists the current directory, and nothing here may land
    // in the source tree: work in an empty scratch directory.
    QVERIFY(scratch_.isValid());
    QVERIFY(QDir::setCurrent(scratch_.path()));
  }

  void memoryStaysFlatOverTwoHundredRuns() {
    ObservedWindow window;
    SmallView(window.program().settings);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Two measures, both taken after a warm-up that lets Qt fill its caches:
    // the heap bytes in use, which must stay within 1 MiB (a canvas of this
    // size lost on every run would add 1.7 MiB), and the resident memory,
    // which must stay within 8 MiB. Under AddressSanitizer freed blocks wait
    // in a quarantine of up to 256 MiB before they are reused, so resident
    // memory grows there by design and only the heap is checked.
    constexpr int kRuns = 200;
    constexpr int kWarmUp = 10;
    constexpr long long kHeapBound = 1ll << 20;
    constexpr long long kResidentBound = 8ll << 20;
    long long heapAfterWarmUp = 0;
    long long heapHighest = 0;
    long long residentAfterWarmUp = 0;
    long long residentHighest = 0;
    for (int i = 0; i < kRuns; ++i) {
      // Every fourth run with the plain scan, the others with the fast one.
      window.setScanOptions(zelvar::ScanOptions{i % 4 != 3, 0});
      window.action(zelvar::ui::kStartAction)->trigger();
      QCOMPARE(window.beeps, i + 1);
      QCOMPARE(window.captions.size(), qsizetype{64});
      QVERIFY2(window.windowTitle().startsWith(CaptionPrefix(100)),
               qPrintable(window.windowTitle()));
      QCOMPARE(window.program().canvas.width(), 64);
      QCOMPARE(window.program().canvas.height(), 48);
      window.captions.clear();  // the test's own record must not grow
      const long long heap = HeapBytesInUse();
      const long long resident = ResidentBytes();
      if (i + 1 == kWarmUp) {
        heapAfterWarmUp = heap;
        residentAfterWarmUp = resident;
      }
      if (i + 1 >= kWarmUp) {
        heapHighest = std::max(heapHighest, heap);
        residentHighest = std::max(residentHighest, resident);
      }
    }
    qInfo("heap in use: %lld KiB after %d runs, highest %lld KiB up to run %d",
          heapAfterWarmUp >> 10, kWarmUp, heapHighest >> 10, kRuns);
    qInfo("resident: %lld KiB after %d runs, highest %lld KiB up to run %d",
          residentAfterWarmUp >> 10, kWarmUp, residentHighest >> 10, kRuns);
    QVERIFY2(heapHighest - heapAfterWarmUp < kHeapBound,
             qPrintable(QString("heap grew by %1 KiB").arg((heapHighest - heapAfterWarmUp) >> 10)));
#if !defined(__SANITIZE_ADDRESS__)
    QVERIFY2(residentHighest - residentAfterWarmUp < kResidentBound,
             qPrintable(QString("resident memory grew by %1 KiB")
                            .arg((residentHighest - residentAfterWarmUp) >> 10)));
#endif

    zelvar::RenderSettings s = window.program().settings;
    QCOMPARE(
        zelvar::test::PictureDifference(zelvar::test::ReferencePicture(s), window.program().canvas),
        QString());
  }

  void everyCommandInTheMiddleOfARun() {
    const unsigned seed = SeedFromEnvironment();
    qInfo("seed %u (set ZELVAR_TEST_SEED to repeat)", seed);
    std::mt19937 random(seed);

    ObservedWindow window;
    zelvar::RenderSettings& s = window.program().settings;
    SmallView(s);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    std::vector<Command> commands;
    for (int round = 0; round < 4; ++round) {
      std::vector<Command> one = {Command::kSetCloseBox, Command::kSetButton, Command::kSetSize,
                                  Command::kSave,        Command::kVersion,   Command::kRun};
      std::shuffle(one.begin(), one.end(), random);
      commands.insert(commands.end(), one.begin(), one.end());
    }

    const QString directory = QDir::currentPath();
    for (Command command : commands) {
      SmallView(s);
      const zelvar::RenderSettings atStart = s;
      const int width = atStart.width;
      const int column = std::uniform_int_distribution<int>(0, width - 1)(random);
      const QString what = QString("%1 at column %2").arg(CommandName(command)).arg(column);

      const qsizetype firstCaption = window.captions.size();
      const int beepsBefore = window.beeps;
      bool fired = false;
      bool handled = false;
      QString modalName;
      window.onProgress = [&](int caption) {
        if (fired || caption != firstCaption + column) return;
        fired = true;
        if (command == Command::kRun) {
          window.queueTrigger(zelvar::ui::kStartAction);
          handled = true;
          return;
        }
        zelvar::test::WhenModalShown([&](QWidget* modal) {
          modalName = modal->objectName();
          switch (command) {
            case Command::kSetCloseBox: modal->close(); break;
            case Command::kSetButton:
              if (auto* set = modal->findChild<QPushButton*>(zelvar::ui::kSetButton)) set->click();
              break;
            case Command::kSetSize:
              if (auto* size = modal->findChild<QRadioButton*>(zelvar::ui::kSize640Option))
                size->click();
              modal->close();
              break;
            case Command::kSave:
              if (auto* cancel = modal->findChild<QPushButton*>("cmdOpenSave_1")) cancel->click();
              break;
            case Command::kVersion:
              if (auto* ok = modal->findChild<QPushButton*>(zelvar::ui::kVersionOkButton))
                ok->click();
              break;
            case Command::kRun: break;
          }
          handled = !modal->isVisible();
          if (!handled) modal->close();  // never leave the run waiting
        });
        switch (command) {
          case Command::kSetCloseBox:
          case Command::kSetButton:
          case Command::kSetSize: window.queueTrigger(zelvar::ui::kOptionAction); break;
          case Command::kSave: window.queueTrigger(zelvar::ui::kSaveAction); break;
          case Command::kVersion: window.queueTrigger(zelvar::ui::kVersionAction); break;
          case Command::kRun: break;
        }
      };

      window.action(zelvar::ui::kStartAction)->trigger();
      window.onProgress = nullptr;

      QVERIFY2(fired, qPrintable(what));
      QVERIFY2(handled, qPrintable(what + ": the dialog was not closed by its own control"));
      switch (command) {
        case Command::kSetCloseBox:
        case Command::kSetButton:
        case Command::kSetSize:
          QCOMPARE(modalName, QString(zelvar::ui::kCoordinateDialogName));
          break;
        case Command::kSave: QCOMPARE(modalName, QString("frmOpenSave")); break;
        case Command::kVersion: QCOMPARE(modalName, QString(zelvar::ui::kVersionDialogName)); break;
        case Command::kRun: break;
      }

      // A nested run beeps once for itself and once for the run around it,
      // which ends at once: the nested one left the shared column past the
      // last.
      const bool nested = command == Command::kRun;
      QVERIFY2(window.beeps == beepsBefore + (nested ? 2 : 1), qPrintable(what));
      const qsizetype captions = window.captions.size() - firstCaption;
      QVERIFY2(captions == (nested ? column + 1 + width : width),
               qPrintable(what + QString(": %1 captions").arg(captions)));

      // The canvas has the size of the run that painted it, whatever the
      // dialog stored meanwhile.
      QVERIFY2(window.program().canvas.width() == atStart.width &&
                   window.program().canvas.height() == atStart.height,
               qPrintable(what));
      // The percentage is taken against the picture width in force at each
      // column: after 640x480 was chosen mid-run the last one is 100 * 63 /
      // 639, rounded down; chosen after the last column, it changes nothing.
      const int widthAtLastColumn = column < width - 1 ? s.width : width;
      const int expectedPercentage =
          static_cast<int>(std::floor(100.0 * (width - 1) / (widthAtLastColumn - 1)));
      QVERIFY2(window.windowTitle().startsWith(CaptionPrefix(expectedPercentage)),
               qPrintable(what + ": " + window.windowTitle()));
      if (command == Command::kSetSize) {
        QCOMPARE(s.width, 640);
        QCOMPARE(s.height, 480);
      } else {
        QCOMPARE(s.width, atStart.width);
        QCOMPARE(s.realStart, atStart.realStart);
        QCOMPARE(s.imagStart, atStart.imagStart);
      }

      // Every pixel is the reference picture's: a dialog only suspends the
      // run, a larger height asks for rows below the canvas, which are
      // ignored, and a nested run paints the whole picture itself.
      zelvar::RenderSettings reference = atStart;
      const QString diff = zelvar::test::PictureDifference(
          zelvar::test::ReferencePicture(reference), window.program().canvas);
      QVERIFY2(diff.isEmpty(), qPrintable(what + ": " + diff));

      // Cancel saves nothing and leaves the current directory where it was.
      QCOMPARE(QDir::currentPath(), directory);
      QVERIFY2(QDir(directory).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty(),
               qPrintable(what + ": a file appeared"));
      QVERIFY(window.isVisible());
      QVERIFY(!window.isEnding());
      window.captions.clear();
    }

    // Finally "End(&X)" in the middle of a run: the event loop ends with
    // status 0, no further column is painted and nothing beeps.
    SmallView(s);
    const int column = std::uniform_int_distribution<int>(0, s.width - 2)(random);
    qInfo("End at column %d", column);
    const int beepsBefore = window.beeps;
    window.onProgress = [&](int caption) {
      if (caption == column) window.queueTrigger(zelvar::ui::kEndAction);
    };
    QTimer guard;  // against a hang only
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(300000);
    QTimer::singleShot(0, window.action(zelvar::ui::kStartAction), &QAction::trigger);
    const int exitCode = QCoreApplication::exec();
    guard.stop();

    QCOMPARE(exitCode, 0);
    QCOMPARE(window.beeps, beepsBefore);
    QCOMPARE(window.captions.size(), qsizetype{column + 1});
    QVERIFY(!window.isVisible());
    QVERIFY(window.isEnding());
  }

  // Numbers typed at and beyond the edges of the double range, stored with
  // "Set" and run with both scans: text beyond the range is the largest
  // double, "nan" and "inf" read as 0, and the run completes with the
  // reference picture (every point escapes at once or the step is zero).
  void typedNumbersBeyondTheRangeStillRun_data() {
    QTest::addColumn<QString>("res");
    QTest::addColumn<QString>("ree");
    QTest::addColumn<QString>("ims");
    QTest::addColumn<QString>("ime");
    QTest::addColumn<double>("wantRes");
    QTest::addColumn<double>("wantRee");
    QTest::addColumn<double>("wantIms");
    QTest::addColumn<double>("wantIme");
    const double max = std::numeric_limits<double>::max();
    QTest::newRow("whole range") << "-1e400"
                                 << "1e400"
                                 << "-1e400"
                                 << "1e400" << -max << max << -max << max;
    QTest::newRow("nan and inf") << "nan"
                                 << "inf"
                                 << "-inf"
                                 << "NaN" << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("squares overflow") << "1e154"
                                      << "1e155"
                                      << "-1e200"
                                      << "1e300" << 1e154 << 1e155 << -1e200 << 1e300;
    QTest::newRow("mirrored") << "1e999"
                              << "-1e999"
                              << "0"
                              << "1d400" << max << -max << 0.0 << max;
  }

  void typedNumbersBeyondTheRangeStillRun() {
    QFETCH(QString, res);
    QFETCH(QString, ree);
    QFETCH(QString, ims);
    QFETCH(QString, ime);
    QFETCH(double, wantRes);
    QFETCH(double, wantRee);
    QFETCH(double, wantIms);
    QFETCH(double, wantIme);

    ObservedWindow window;
    zelvar::RenderSettings& s = window.program().settings;
    SmallView(s);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    bool stored = false;
    zelvar::test::WhenModalShown([&](QWidget* modal) {
      const std::pair<const char*, QString> boxes[] = {{zelvar::ui::kRealStartBox, res},
                                                       {zelvar::ui::kRealEndBox, ree},
                                                       {zelvar::ui::kImagStartBox, ims},
                                                       {zelvar::ui::kImagEndBox, ime}};
      for (const auto& [name, text] : boxes) {
        if (auto* box = modal->findChild<QLineEdit*>(name)) box->setText(text);
      }
      if (auto* set = modal->findChild<QPushButton*>(zelvar::ui::kSetButton)) {
        set->click();
        stored = true;
      }
      if (modal->isVisible()) modal->close();
    });
    window.action(zelvar::ui::kOptionAction)->trigger();
    QVERIFY(stored);
    QCOMPARE(s.realStart, wantRes);
    QCOMPARE(s.realEnd, wantRee);
    QCOMPARE(s.imagStart, wantIms);
    QCOMPARE(s.imagEnd, wantIme);

    for (bool fast : {false, true}) {
      window.setScanOptions(zelvar::ScanOptions{fast, 0});
      const int beeps = window.beeps;
      window.action(zelvar::ui::kStartAction)->trigger();
      QCOMPARE(window.beeps, beeps + 1);
      QVERIFY2(window.windowTitle().startsWith(CaptionPrefix(100)),
               qPrintable(window.windowTitle()));
      zelvar::RenderSettings reference = s;
      QCOMPARE(zelvar::test::PictureDifference(zelvar::test::ReferencePicture(reference),
                                               window.program().canvas),
               QString());
    }
  }

 private:
  QTemporaryDir scratch_;
};

QTEST_MAIN(LongUseTest)
#include "test_long_use.moc"
