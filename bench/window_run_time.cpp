// Time of one "Run(&R)" in the real main window, from the menu command to the
// beep: the scan, the per-column caption and repaint, and the event handling
// between columns, on the default view. Runs offscreen unless a platform is
// chosen. Usage: window_run_time [COLOR.DAT path] [runs]
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ui/main_window.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QString colourFile = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("COLOR.DAT");
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  if (!QFileInfo(colourFile).isReadable()) {
    std::fprintf(stderr, "window_run_time: cannot read colour data file %s\n",
                 qPrintable(colourFile));
    return 1;
  }

  zelvar::ui::MainWindow window;
  window.program().settings.colorFile = QFileInfo(colourFile).absoluteFilePath().toStdString();
  QElapsedTimer clock;
  qint64 beepAt = -1;
  window.setBeepFunction([&] { beepAt = clock.nsecsElapsed(); });
  window.show();
  QCoreApplication::processEvents();
  QAction* start = window.findChild<QAction*>("start");
  if (start == nullptr) return 1;

  std::vector<double> millis;
  for (int i = 0; i < runs; ++i) {
    beepAt = -1;
    clock.start();
    start->trigger();
    if (beepAt < 0) {
      std::fprintf(stderr, "window_run_time: run %d did not complete\n", i + 1);
      return 1;
    }
    millis.push_back(beepAt / 1e6);
    std::printf("run %d: %.1f ms\n", i + 1, millis.back());
  }
  std::sort(millis.begin(), millis.end());
  std::printf("median of %d runs, %dx%d, trigger to beep: %.1f ms\n", runs,
              window.program().settings.width, window.program().settings.height,
              millis[millis.size() / 2]);
  return 0;
}
