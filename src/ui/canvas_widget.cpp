#include "ui/canvas_widget.h"

#include <QPaintEvent>
#include <QPainter>

namespace zelvar::ui {

CanvasWidget::CanvasWidget(const Canvas& canvas, QWidget* parent)
    : QWidget(parent), canvas_(canvas) {
  setObjectName("Picture1");
  // Every exposed pixel is painted from the image, so Qt need not clear the
  // background first; black stays the colour behind it, as in the picture
  // box it stands for.
  setAttribute(Qt::WA_OpaquePaintEvent);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  followCanvas();
}

void CanvasWidget::rewrap() {
  const uchar* bits = canvas_.data();
  const QSize size(canvas_.width(), canvas_.height());
  const qsizetype stride = static_cast<qsizetype>(canvas_.stride());
  if (image_.isNull() || image_.constBits() != bits || image_.size() != size ||
      image_.bytesPerLine() != stride) {
    // The const-data constructor shares the memory read-only: no copy, and
    // QImage never writes to it.
    image_ = QImage(bits, size.width(), size.height(), stride, QImage::Format_BGR888);
  }
}

void CanvasWidget::followCanvas() {
  rewrap();
  const QSize size(canvas_.width(), canvas_.height());
  if (this->size() != size) setFixedSize(size);
}

void CanvasWidget::showChange(const QRect& rect) {
  followCanvas();
  update(rect);
}

QImage CanvasWidget::image() {
  followCanvas();
  return image_;
}

void CanvasWidget::paintEvent(QPaintEvent* event) {
  // A resize of the canvas without a notification must not leave the image
  // pointing at freed memory, so the wrap is checked at every paint; the
  // widget's size follows at the next showChange.
  rewrap();
  QPainter painter(this);
  const QRect exposed = event->rect();
  painter.drawImage(exposed, image_, exposed);
}

}  // namespace zelvar::ui
