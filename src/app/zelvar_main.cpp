// Zelvar: the desktop fractal viewer. Starts the main window; every start
// begins from the built-in defaults, and "zelvar FILE" then opens the view
// of FILE (a PNG written by Zelvar, or a view file) and paints it.
//
// Two things happen around the window itself:
// - Without a display the window system cannot start. Qt would then print
//   advice to reinstall the program and abort with a core dump; instead the
//   program says which display it could not reach and exits with status 1.
// - The desktop launcher (zelvar-desktop) passes what went wrong while it
//   prepared the start, such as a working folder it could not make, in
//   ZELVAR_NOTICE; the window shows it, since a person who started the
//   program from the menu sees no terminal.
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/status.h"
#include "ui/main_window.h"
#include "ui/program_look.h"

namespace {

// The display the window system will be asked for, as the person would name
// it: "-display NAME" on the command line, else $DISPLAY for X11, or
// $WAYLAND_DISPLAY (default "wayland-0") when Qt is told to use Wayland.
// Empty when none is set.
std::string DisplayToReach(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "-display") == 0 || std::strcmp(argv[i], "--display") == 0) {
      return argv[i + 1];
    }
  }
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && std::strncmp(platform, "wayland", 7) == 0) {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return wayland != nullptr && *wayland != '\0' ? wayland : "wayland-0";
  }
  const char* x11 = std::getenv("DISPLAY");
  return x11 != nullptr ? x11 : "";
}

// What the start-up message handler needs; set before QApplication. The
// name comes from the environment or the command line, so it is kept in
// its printable, cut form (a terminal shows the message).
std::string displayToReach;
QtMessageHandler qtHandler = nullptr;

// While QApplication starts, Qt's fatal message means that no window system
// could be reached: say so plainly and end with status 1, not with abort().
// The warnings that lead up to it are Qt's diagnosis of the same failure and
// are left out; any other message goes to Qt's own handler.
void StartupMessageHandler(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
  if (type == QtFatalMsg) {
    if (displayToReach.empty()) {
      std::fprintf(stderr, "zelvar: cannot connect to a display: DISPLAY is not set\n");
    } else {
      std::fprintf(stderr, "zelvar: cannot connect to the display %s\n", displayToReach.c_str());
    }
    std::_Exit(1);
  }
  if (context.category != nullptr && std::strncmp(context.category, "qt.qpa", 6) == 0) return;
  if (qtHandler != nullptr) qtHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  displayToReach = zelvar::PrintableText(DisplayToReach(argc, argv));
  qtHandler = qInstallMessageHandler(StartupMessageHandler);
  QApplication app(argc, argv);
  qInstallMessageHandler(qtHandler);

  QApplication::setApplicationName("Zelvar");
  zelvar::ui::InstallFontSubstitutions();
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(zelvar::ui::ProgramIconImage())));

  // Read once and not passed on to anything the program starts.
  const QString notice = qEnvironmentVariable("ZELVAR_NOTICE");
  qunsetenv("ZELVAR_NOTICE");

  // QApplication has taken its own options out: what is left after the
  // program's name is the file to open, if any.
  const QStringList arguments = QApplication::arguments();
  const QString viewFile = arguments.size() > 1 ? arguments.at(1) : QString();

  zelvar::ui::MainWindow window;
  window.show();
  if (!notice.isEmpty()) {
    QTimer::singleShot(0, &window, [&window, notice] {
      QMessageBox::warning(&window, QStringLiteral("Zelvar"), notice);
    });
  }
  if (!viewFile.isEmpty()) {
    QTimer::singleShot(0, &window, [&window, viewFile] { window.openViewFile(viewFile); });
  }
  return app.exec();
}
