#include "ui/twips_layout.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace zelvar::ui {

void CentreOnScreen(QWidget* window) {
  QScreen* screen = window->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->geometry();
  // The frame is known only once the window system has decorated the
  // window; before that frameGeometry() is the client geometry, and the
  // window is centred on that.
  const QSize outer = window->frameGeometry().size();
  window->move(area.x() + area.width() / 2 - outer.width() / 2,
               area.y() + area.height() / 2 - outer.height() / 2);
}

}  // namespace zelvar::ui
