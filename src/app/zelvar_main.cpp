// Zelvar: the desktop fractal viewer. Starts the main window and nothing
// else; every start begins from the built-in defaults.
#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include "ui/main_window.h"
#include "ui/program_look.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Zelvar");
  zelvar::ui::InstallFontSubstitutions();
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(zelvar::ui::ProgramIconImage())));

  zelvar::ui::MainWindow window;
  window.show();
  return app.exec();
}
