#include "ui/navigator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <QWidget>
#include <cmath>

#include "base/same_bits.h"
#include "core/number_text.h"
#include "core/palette_file.h"
#include "core/view_step.h"

namespace zelvar::ui {
namespace {

// One notch of a wheel, in the eighths of a degree QWheelEvent reports.
constexpr int kWheelNotch = 120;
// The smallest zoom box, in pixels of width; anything narrower is a click.
constexpr int kSmallestBox = 4;
// How long the point tip stays up while Shift is held (it is hidden on the
// release anyway).
constexpr int kTipShowMs = 3600 * 1000;

// The pixel under a pointer position (positions are in widget pixels, the
// picture's pixels, and may lie between them).
QPoint PixelAt(const QPointF& position) {
  return {static_cast<int>(std::floor(position.x())), static_cast<int>(std::floor(position.y()))};
}

}  // namespace

QString PointTipText(double real, double imag, int limit) {
  return QStringLiteral("Real part: %1\nImaginary part: %2\nRepetition limit: %3")
      .arg(QString::fromStdString(NumberText(real)), QString::fromStdString(NumberText(imag)),
           QString::fromStdString(NumberText(limit)));
}

QString DeepPointTipText(const DeepPointTexts& point, int limit) {
  return QStringLiteral("Real part: %1\nImaginary part: %2\nWidth: %3\nRepetition limit: %4")
      .arg(QString::fromStdString(point.real), QString::fromStdString(point.imag),
           QString::fromStdString(point.width), QString::fromStdString(NumberText(limit)));
}

Navigator::Navigator(QWidget* window, QWidget* picture, ProgramState& program, QObject* parent)
    : QObject(parent),
      window_(window),
      picture_(picture),
      program_(program),
      settings_(program.settings),
      shown_(program.settings),
      history_(currentView()) {
  band_ = new QRubberBand(QRubberBand::Rectangle, picture_);
  band_->setObjectName("zoomBox");
  band_->hide();
  wheelTimer_ = new QTimer(this);
  wheelTimer_->setSingleShot(true);
  wheelTimer_->setInterval(kWheelSettleMs);
  connect(wheelTimer_, &QTimer::timeout, this, &Navigator::wheelSettled);
  // Mouse moves without a button pressed, for the point tip while Shift is
  // held.
  picture_->setMouseTracking(true);
  picture_->installEventFilter(this);
  window_->installEventFilter(this);
}

View Navigator::currentView() const {
  return ViewOf(settings_, program_.colorWords);
}

bool Navigator::takePreviewWanted() {
  const bool wanted = previewWanted_;
  previewWanted_ = false;
  return wanted;
}

bool Navigator::takeLimitMayRise() {
  const bool may = limitMayRise_;
  limitMayRise_ = false;
  return may;
}

void Navigator::raiseLimit(int limit) {
  takePendingWheel();
  settings_.maxRepeat = limit;
  history_.Record(currentView());
  previewWanted_ = true;
  limitMayRise_ = true;
  emit runWanted();
}

void Navigator::pictureStarts() {
  shown_ = settings_;
  history_.Record(currentView());
}

void Navigator::recordSettings() {
  history_.Record(currentView());
}

void Navigator::openView(const View& view) {
  takePendingWheel();
  history_.Record(currentView());
  restore(view);
  limitMayRise_ = true;
  history_.Record(currentView());
}

bool Navigator::eventFilter(QObject* watched, QEvent* event) {
  if (watched == picture_ && pictureEvent(event)) return true;
  if (watched == window_ && windowKeyEvent(event)) return true;
  return QObject::eventFilter(watched, event);
}

bool Navigator::pictureEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton || dragging_) return false;
      startBox(PixelAt(mouse->position()));
      return true;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QPoint at = PixelAt(mouse->position());
      pointer_ = at;
      pointerInside_ = true;
      if (dragging_) moveBox(at);
      if (mouse->modifiers() & Qt::ShiftModifier) {
        showPointTip(at);
      } else {
        hidePointTip();
      }
      return dragging_;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton || !dragging_) return false;
      finishBox(PixelAt(mouse->position()));
      return true;
    }
    case QEvent::Wheel: {
      auto* wheel = static_cast<QWheelEvent*>(event);
      wheelDelta_ += wheel->angleDelta().y();
      const int steps = wheelDelta_ / kWheelNotch;
      wheelDelta_ -= steps * kWheelNotch;
      if (steps != 0) wheelSteps(PixelAt(wheel->position()), steps);
      return true;
    }
    case QEvent::KeyPress:
      // Under the keyboard grab of a drag.
      if (!dragging_ || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
      cancelBox();
      return true;
    case QEvent::Enter:
      pointer_ = PixelAt(static_cast<QEnterEvent*>(event)->position());
      pointerInside_ = true;
      return false;
    case QEvent::Leave:
      pointerInside_ = false;
      hidePointTip();
      return false;
    default: return false;
  }
}

bool Navigator::windowKeyEvent(QEvent* event) {
  if (event->type() == QEvent::KeyRelease) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Shift) hidePointTip();
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // Keypad arrows carry KeypadModifier; it does not make them other keys.
  const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
  switch (key->key()) {
    case Qt::Key_Escape:
      if (!dragging_) return false;
      cancelBox();
      return true;
    case Qt::Key_Shift:
      if (pointerInside_) showPointTip(pointer_);
      return false;
    case Qt::Key_Backspace:
      if (mods != Qt::NoModifier) return false;
      goBack();
      return true;
    case Qt::Key_Left:
      if (mods != Qt::AltModifier) return false;
      goBack();
      return true;
    case Qt::Key_Right:
      if (mods != Qt::AltModifier) return false;
      goForward();
      return true;
    case Qt::Key_Home:
      if (mods != Qt::NoModifier) return false;
      goHome();
      return true;
    case Qt::Key_J:
      if (mods != Qt::NoModifier) return false;
      toggleJulia();
      return true;
    case Qt::Key_Up:
      if (mods != Qt::ControlModifier) return false;
      changeLimit(DeeperLimit(settings_.maxRepeat));
      return true;
    case Qt::Key_Down:
      if (mods != Qt::ControlModifier) return false;
      changeLimit(ShallowerLimit(settings_.maxRepeat));
      return true;
    case Qt::Key_P:
      if (mods != Qt::NoModifier) return false;
      nextPalette();
      return true;
    case Qt::Key_S:
      if (mods != Qt::NoModifier) return false;
      toggleSmooth();
      return true;
    default: return false;
  }
}

QRect Navigator::boxFor(const QPoint& to) const {
  // Anchored at the press, as wide as the pointer is away horizontally, as
  // high as the picture's proportions make that width, and reaching towards
  // the pointer in both directions.
  const int width = std::abs(to.x() - anchor_.x());
  const int height =
      static_cast<int>(std::lround(static_cast<double>(width) * shown_.height / shown_.width));
  const int left = to.x() >= anchor_.x() ? anchor_.x() : anchor_.x() - width;
  const int top = to.y() >= anchor_.y() ? anchor_.y() : anchor_.y() - height;
  return {left, top, width, height};
}

void Navigator::startBox(const QPoint& at) {
  dragging_ = true;
  // Every key goes to the picture while the box is drawn, whichever widget
  // has the focus and whether or not the window manager has made the window
  // active, so that Esc always reaches the box; keys the picture does not
  // take go on to the window as usual.
  picture_->grabKeyboard();
  anchor_ = at;
  band_->setGeometry(QRect(at, QSize(0, 0)));
}

void Navigator::moveBox(const QPoint& to) {
  const QRect box = boxFor(to);
  band_->setGeometry(box);
  band_->setVisible(box.width() >= kSmallestBox);
}

void Navigator::finishBox(const QPoint& at) {
  const QRect box = boxFor(at);
  cancelBox();
  if (box.width() < kSmallestBox) return;
  // The box is drawn on the picture on screen, so it is read in that
  // picture's view, whatever a wheel step still waiting has planned.
  wheelTimer_->stop();
  wheelPending_ = false;
  goTo(BoxEdges(shown_, box.left(), box.top(), box.width(), box.height()));
}

void Navigator::cancelBox() {
  if (dragging_) picture_->releaseKeyboard();
  dragging_ = false;
  band_->hide();
}

void Navigator::wheelSteps(const QPoint& at, int steps) {
  // Successive steps before the run build on each other, all around the
  // same point of the picture on screen.
  RenderSettings base = shown_;
  if (wheelPending_) SetEdges(base, wheelView_);
  const double factor = steps > 0 ? 0.5 : 2.0;
  for (int k = 0; k < std::abs(steps); ++k) {
    const ViewEdges next = ScaledEdges(base, at.x(), at.y(), factor);
    if (!UsableEdges(next, base.width, base.height)) break;
    SetEdges(base, next);
  }
  if (SameEdges(EdgesOf(base), EdgesOf(shown_)) && !wheelPending_) return;
  wheelView_ = EdgesOf(base);
  wheelPending_ = true;
  wheelTimer_->start();
}

void Navigator::wheelSettled() {
  if (!wheelPending_) return;
  // Not while a dialog is open: its settings are being edited.
  if (QApplication::activeModalWidget() != nullptr) {
    wheelTimer_->start();
    return;
  }
  wheelPending_ = false;
  goTo(wheelView_);
}

void Navigator::takePendingWheel() {
  if (!wheelPending_) return;
  wheelTimer_->stop();
  wheelPending_ = false;
  SetEdges(settings_, wheelView_);
  history_.Record(currentView());
}

void Navigator::goBack() {
  takePendingWheel();
  View view;
  if (history_.Back(view)) restore(view);
}

void Navigator::goForward() {
  takePendingWheel();
  View view;
  if (history_.Forward(view)) restore(view);
}

void Navigator::goHome() {
  takePendingWheel();
  RenderSettings defaults;
  SetDefaults(defaults);
  // Painted even when the view on screen is the default one already, as a
  // run of it would be.
  SetPlane(settings_, PlaneOf(defaults));
  settings_.julia = false;  // the default view is of the Mandelbrot set
  history_.Record(currentView());
  previewWanted_ = false;
  limitMayRise_ = false;
  emit runWanted();
}

void Navigator::changeLimit(int limit) {
  takePendingWheel();
  if (limit == settings_.maxRepeat) return;
  settings_.maxRepeat = limit;
  history_.Record(currentView());
  previewWanted_ = false;
  limitMayRise_ = false;
  emit runWanted();
}

void Navigator::toggleJulia() {
  takePendingWheel();
  View next = currentView();
  if (settings_.julia) {
    if (juliaFrom_) {
      next = *juliaFrom_;
    } else {
      next.julia = false;
      next.plane = PlaneOf(RenderSettings());
    }
    juliaFrom_.reset();
  } else {
    // K is the point the scan painted at this pixel of the picture on
    // screen, as the Shift tip shows it.
    const QPoint at = pointerInside_ && picture_->rect().contains(pointer_)
                          ? pointer_
                          : QPoint(shown_.width / 2, shown_.height / 2);
    juliaFrom_ = currentView();
    next.julia = true;
    next.juliaReal = PositionAt(shown_.realStart, ColumnStep(shown_), at.x());
    next.juliaImag = PositionAt(shown_.imagStart, RowStep(shown_), at.y());
    // The whole set: |z| <= 2 across the width, centred on 0, in the
    // picture's proportions.
    const double halfHeight = 2.0 * settings_.height / settings_.width;
    next.plane = {-2.0, 2.0, -halfHeight, halfHeight};
  }
  openView(next);
}

void Navigator::nextPalette() {
  takePendingWheel();
  // The colour data file, then each gradient in turn, then the file again;
  // a palette file given elsewhere goes on with the first gradient.
  const std::vector<std::string>& names = BuiltinPaletteNames();
  std::string next = names.front();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (settings_.palette == names[i]) next = i + 1 < names.size() ? names[i + 1] : std::string();
  }
  settings_.palette = next;
  // Words taken from an opened view belong to its palette.
  program_.colorWords.clear();
  history_.Record(currentView());
  previewWanted_ = false;
  limitMayRise_ = false;
  emit runWanted();
}

void Navigator::toggleSmooth() {
  takePendingWheel();
  settings_.smooth = !settings_.smooth;
  history_.Record(currentView());
  previewWanted_ = false;
  limitMayRise_ = false;
  emit runWanted();
}

void Navigator::goTo(const ViewEdges& view) {
  if (!UsableEdges(view, settings_.width, settings_.height)) return;
  SetEdges(settings_, view);
  history_.Record(currentView());
  previewWanted_ = true;
  limitMayRise_ = true;
  emit runWanted();
}

void Navigator::restore(const View& view) {
  limitMayRise_ = false;
  settings_ = SettingsOf(view);
  program_.colorWords = view.palette.words;
  // The picture on screen is of the same plane only for the same set.
  previewWanted_ = settings_.julia == shown_.julia && settings_.exponent == shown_.exponent &&
                   (!settings_.julia || (SameBits(settings_.juliaReal, shown_.juliaReal) &&
                                         SameBits(settings_.juliaImag, shown_.juliaImag)));
  emit runWanted();
}

void Navigator::showPointTip(const QPoint& at) {
  if (!picture_->rect().contains(at)) {
    hidePointTip();
    return;
  }
  // The point the scan painted at this pixel of the picture on screen.
  const double real = PositionAt(shown_.realStart, ColumnStep(shown_), at.x());
  const double imag = PositionAt(shown_.imagStart, RowStep(shown_), at.y());
  QString text = StepsDeep(shown_, PlaneOf(shown_))
                     ? DeepPointTipText(DeepPointOf(shown_, at.x(), at.y()), settings_.maxRepeat)
                     : PointTipText(real, imag, settings_.maxRepeat);
  if (shown_.julia) {
    text += QStringLiteral("\nJulia set of K: %1, %2")
                .arg(QString::fromStdString(NumberText(shown_.juliaReal)),
                     QString::fromStdString(NumberText(shown_.juliaImag)));
  }
  QToolTip::showText(picture_->mapToGlobal(at), text, picture_, QRect(), kTipShowMs);
  tipShown_ = true;
}

void Navigator::hidePointTip() {
  if (!tipShown_) return;
  tipShown_ = false;
  QToolTip::hideText();
}

}  // namespace zelvar::ui
