// Time of one "Run(&R)" in the real main window, from the menu command to the
// beep: the scan, the per-column caption and repaint, and the event handling
// between columns. Also shows the time until the window has handled the
// events that follow the run, and the CPU time of the window's own thread.
// Runs offscreen unless a platform is chosen.
//
// Usage: window_run_time [COLOR.DAT path] [runs] [--size WxH] [--real A,B]
//                        [--imag C,D] [--threads N] [--smooth]
// The view is the default one unless given, e.g. the whole set at 1280x960:
//   window_run_time data/COLOR.DAT 9 --size 1280x960 --real -2.5,1.5 --imag -1.5,1.5
// The last line is "median of N runs, WxH, trigger to beep: T ms".
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "ui/main_window.h"

namespace {

constexpr const char* kUsage =
    "usage: window_run_time [COLOR.DAT] [runs] [--size WxH] [--real A,B] [--imag C,D] "
    "[--threads N] [--smooth]\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// "A,B" (or "AxB" with separator 'x') as two numbers; false on anything else.
bool ParsePair(const char* text, char separator, double& first, double& second) {
  const char* split = std::strchr(text, separator);
  if (split == nullptr) return false;
  const std::string head(text, split);
  char* end = nullptr;
  first = std::strtod(head.c_str(), &end);
  if (head.empty() || *end != '\0') return false;
  second = std::strtod(split + 1, &end);
  return split[1] != '\0' && *end == '\0';
}

// CPU time of the calling thread, ms: what the window's own thread spends
// on a run (delivery, caption, events, painting), less sensitive to other
// load on the machine than the wall time.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  std::vector<const char*> positional;
  bool sizeGiven = false, realGiven = false, imagGiven = false;
  double width = 0, height = 0, realStart = 0, realEnd = 0, imagStart = 0, imagEnd = 0;
  int threads = 0;
  bool smooth = false;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--size") == 0 && hasValue) {
      sizeGiven = ParsePair(argv[++i], 'x', width, height);
      if (!sizeGiven || width < 1 || height < 1 || width > 16384 || height > 16384) return Usage();
    } else if (std::strcmp(argv[i], "--real") == 0 && hasValue) {
      realGiven = ParsePair(argv[++i], ',', realStart, realEnd);
      if (!realGiven) return Usage();
    } else if (std::strcmp(argv[i], "--imag") == 0 && hasValue) {
      imagGiven = ParsePair(argv[++i], ',', imagStart, imagEnd);
      if (!imagGiven) return Usage();
    } else if (std::strcmp(argv[i], "--threads") == 0 && hasValue) {
      threads = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--smooth") == 0) {
      smooth = true;
    } else if (argv[i][0] == '-' && argv[i][1] == '-') {
      return Usage();
    } else {
      positional.push_back(argv[i]);
    }
  }
  if (positional.size() > 2) return Usage();
  const QString colourFile =
      !positional.empty() ? QString::fromLocal8Bit(positional[0]) : QString("COLOR.DAT");
  const int runs = positional.size() > 1 ? std::max(1, std::atoi(positional[1])) : 5;
  if (!QFileInfo(colourFile).isReadable()) {
    std::fprintf(stderr, "window_run_time: cannot read colour data file %s\n",
                 qPrintable(colourFile));
    return 1;
  }

  zelvar::ui::MainWindow window;
  zelvar::RenderSettings& settings = window.program().settings;
  settings.colorFile = QFileInfo(colourFile).absoluteFilePath().toStdString();
  settings.smooth = smooth;
  if (sizeGiven) {
    settings.width = static_cast<int>(width);
    settings.height = static_cast<int>(height);
  }
  if (realGiven) {
    settings.realStart = realStart;
    settings.realEnd = realEnd;
  }
  if (imagGiven) {
    settings.imagStart = imagStart;
    settings.imagEnd = imagEnd;
  }
  window.setScanOptions({true, threads});
  QElapsedTimer clock;
  qint64 beepAt = -1;
  window.setBeepFunction([&] { beepAt = clock.nsecsElapsed(); });
  window.show();
  QCoreApplication::processEvents();
  QAction* start = window.findChild<QAction*>("start");
  if (start == nullptr) return 1;

  std::vector<double> toBeep, toShown, threadCpu;
  for (int i = 0; i < runs; ++i) {
    // Whatever the previous run left for the event loop is handled first,
    // outside the measured time, as an idle window would.
    QCoreApplication::processEvents();
    beepAt = -1;
    const double cpuBefore = ThreadCpuMs();
    clock.start();
    start->trigger();
    if (beepAt < 0) {
      std::fprintf(stderr, "window_run_time: run %d did not complete\n", i + 1);
      return 1;
    }
    QCoreApplication::processEvents();
    toShown.push_back(clock.nsecsElapsed() / 1e6);
    threadCpu.push_back(ThreadCpuMs() - cpuBefore);
    toBeep.push_back(beepAt / 1e6);
    std::printf("run %d: %.1f ms (events after it handled: %.1f ms, window thread CPU %.1f ms)\n",
                i + 1, toBeep.back(), toShown.back(), threadCpu.back());
  }
  std::printf("median of %d runs, %dx%d, window thread CPU per run: %.1f ms\n", runs,
              settings.width, settings.height, Median(threadCpu));
  std::printf("median of %d runs, %dx%d, trigger to events after the run handled: %.1f ms\n", runs,
              settings.width, settings.height, Median(toShown));
  std::printf("median of %d runs, %dx%d, trigger to beep: %.1f ms\n", runs, settings.width,
              settings.height, Median(toBeep));
  return 0;
}
