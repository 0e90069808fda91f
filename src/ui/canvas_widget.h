// CanvasWidget: the picture box "Picture1" that shows the core Canvas on
// screen. It never copies the picture: it paints straight from the canvas's
// own pixel memory, and only the part of it that is exposed or changed.
#pragma once

#include <QImage>
#include <QPainter>
#include <QWidget>

#include "canvas/canvas.h"

namespace zelvar::ui {

class CanvasWidget : public QWidget {
  Q_OBJECT

 public:
  /// Shows `canvas`, which must outlive the widget. The widget takes the
  /// canvas's size and keeps it fixed.
  explicit CanvasWidget(const Canvas& canvas, QWidget* parent = nullptr);

  /// The canvas changed inside `rect` (canvas pixels). Follows a change of
  /// the canvas's size or memory, and schedules a repaint of that rectangle
  /// only; it reaches the screen the next time events are processed.
  void showChange(const QRect& rect);

  /// The canvas's pixels as a QImage that shares the canvas's memory (valid
  /// until the canvas is next resized).
  QImage image();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  /// Rewraps the canvas memory when its size or address has changed since
  /// the last wrap (a Resize may reallocate it).
  void rewrap();
  /// Writes the exposed pixels straight into the painter's 32-bit image
  /// device; false (nothing drawn) where that is not possible.
  bool paintDirect(QPainter& painter, const QRect& exposed);
  /// rewrap(), and the widget takes the canvas's size.
  void followCanvas();

  const Canvas& canvas_;
  QImage image_;
};

}  // namespace zelvar::ui
