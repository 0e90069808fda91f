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
  // Only the exposed part is converted, by hand, to the screen's 32-bit
  // format: handing the painter the 24-bit image makes it convert the whole
  // picture, spread over a thread pool, for every one-column repaint, which
  // costs far more than computing the column.
  const QRect exposed = event->rect() & image_.rect();
  if (exposed.isEmpty()) return;
  QImage part(exposed.size(), QImage::Format_RGB32);
  const uchar* from =
      image_.constBits() + exposed.top() * image_.bytesPerLine() + 3 * exposed.left();
  uchar* to = part.bits();
  for (int y = 0; y < exposed.height(); ++y) {
    const uchar* src = from + y * image_.bytesPerLine();
    auto* dst = reinterpret_cast<QRgb*>(to + y * part.bytesPerLine());
    for (int x = 0; x < exposed.width(); ++x, src += 3) dst[x] = qRgb(src[2], src[1], src[0]);
  }
  painter.drawImage(exposed.topLeft(), part);
}

}  // namespace zelvar::ui
