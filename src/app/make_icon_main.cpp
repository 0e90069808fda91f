// Build-time tool: writes the program's 32 x 32 icon as a PNG file, drawn by
// the same code that gives the window and the version dialog their icon, so
// the desktop entry shows exactly the picture the program shows.
//
//   zelvar-make-icon OUTPUT.png
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <cstdio>

#include "ui/program_look.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zelvar-make-icon OUTPUT.png\n");
    return 2;
  }
  // The build machine has no display; the icon needs none.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  const QImage icon = zelvar::ui::ProgramIconImage();
  if (icon.isNull() || icon.width() != 32 || icon.height() != 32) {
    std::fprintf(stderr, "zelvar-make-icon: the icon is not a 32 x 32 picture\n");
    return 1;
  }
  const QString path = QString::fromLocal8Bit(argv[1]);
  if (!icon.convertToFormat(QImage::Format_ARGB32).save(path, "PNG")) {
    std::fprintf(stderr, "zelvar-make-icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
