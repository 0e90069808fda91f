#include "ui/canvas_widget.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

#include "ui/object_names.h"
#include "ui/pixel_rows.h"

namespace zelvar::ui {

CanvasWidget::CanvasWidget(const Canvas& canvas, QWidget* parent)
    : QWidget(parent), canvas_(canvas) {
  setObjectName(kPictureName);
  // Every exposed pixel is painted from the image, so Qt need not clear the
  // background first; black stays the colour behind it, as in the picture
  // box it stands for.
  setAttribute(Qt::WA_OpaquePaintEvent);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  repaintTimer_.setSingleShot(true);
  repaintTimer_.setTimerType(Qt::PreciseTimer);
  connect(&repaintTimer_, &QTimer::timeout, this, &CanvasWidget::showPendingChanges);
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
  pending_ |= rect;
  // A timer already waits to schedule what is pending.
  if (repaintTimer_.isActive()) return;
  const qint64 since = sinceRepaint_.isValid() ? sinceRepaint_.elapsed() : repaintIntervalMs_;
  if (since >= repaintIntervalMs_) {
    showPendingChanges();
  } else {
    repaintTimer_.start(static_cast<int>(repaintIntervalMs_ - since));
  }
}

void CanvasWidget::showPendingChanges() {
  repaintTimer_.stop();
  if (pending_.isEmpty()) return;
  update(pending_);
  pending_ = QRect();
  sinceRepaint_.start();
}

void CanvasWidget::paintPendingChanges() {
  repaintTimer_.stop();
  if (pending_.isEmpty()) return;
  const QRect changed = pending_;
  pending_ = QRect();
  sinceRepaint_.start();
  repaint(changed);
}

bool CanvasWidget::paintDirect(QPainter& painter, const QRect& exposed) {
  // A run repaints strips of whole columns, one pixel wide when a column
  // takes longer than a frame. Drawn as an image, the raster engine blits
  // such a strip row by row and costs more than computing it, so when the
  // painter draws into a plain 32-bit image (the window's backing store) at
  // a whole-pixel offset, the opaque pixels are written straight into it,
  // clipped to what the repaint manager allows. Anything else goes through
  // drawImage. A widget's painter is redirected to the backing store: the
  // engine knows the device it really draws on.
  QPaintEngine* engine = painter.paintEngine();
  QPaintDevice* device = engine != nullptr ? engine->paintDevice() : nullptr;
  if (device == nullptr || device->devType() != QInternal::Image) return false;
  auto* target = static_cast<QImage*>(device);
  const QTransform t = painter.deviceTransform();
  if (target->depth() != 32 || target->devicePixelRatio() != 1.0 ||
      t.type() > QTransform::TxTranslate || t.dx() != qRound(t.dx()) || t.dy() != qRound(t.dy()) ||
      target->isDetached() == false) {
    return false;
  }
  const QPoint offset(qRound(t.dx()), qRound(t.dy()));
  QRect onTarget = exposed.translated(offset) & target->rect();
  const QRegion allowed = engine->systemClip();
  if (!allowed.isEmpty()) onTarget &= allowed.boundingRect();
  if (!allowed.isEmpty() && allowed.rectCount() != 1) return false;
  if (onTarget.isEmpty()) return true;
  const QPoint source = onTarget.topLeft() - offset;
  painter.end();  // the engine must not hold pending state over our writes
  ConvertRows(image_.constBits() + source.y() * image_.bytesPerLine() + 3 * source.x(),
              image_.bytesPerLine(),
              target->bits() + onTarget.y() * target->bytesPerLine() + 4 * onTarget.x(),
              target->bytesPerLine(), onTarget.width(), onTarget.height());
  return true;
}

void CanvasWidget::paintEvent(QPaintEvent* event) {
  // A resize of the canvas without a notification must not leave the image
  // pointing at freed memory, so the wrap is checked at every paint; the
  // widget's size follows at the next showChange.
  rewrap();
  const QRect exposed = event->rect() & image_.rect();
  if (exposed.isEmpty()) return;
  QPainter painter(this);
  if (paintDirect(painter, exposed)) return;
  // Only the exposed part is converted, by hand, to a 32-bit image: handing
  // the painter the 24-bit picture makes it convert the whole of it, spread
  // over a thread pool, for every one-column repaint.
  QImage part(exposed.size(), QImage::Format_RGB32);
  ConvertRows(image_.constBits() + exposed.top() * image_.bytesPerLine() + 3 * exposed.left(),
              image_.bytesPerLine(), part.bits(), part.bytesPerLine(), exposed.width(),
              exposed.height());
  painter.drawImage(exposed.topLeft(), part);
}

}  // namespace zelvar::ui
