#include "ui/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "ui/frame_extents.h"

namespace zelvar::ui {

namespace {

// How long the window manager may take to ask for the frame before the
// window is shown, and how long after showing a frame that differs from the
// one the window was placed with still moves it: long enough for any window
// manager to decorate a new window, short enough that a window the user has
// since moved is left where they put it.
constexpr int kAskFrameMs = 250;
constexpr int kWatchFrameMs = 3000;
constexpr int kPollFrameMs = 20;

// The frame Qt knows around `window`: empty until the window manager has
// decorated it (or told its size in advance).
QMargins KnownFrame(const QWidget* window) {
  const QRect outer = window->frameGeometry();
  const QRect inner = window->geometry();
  return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                  outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

const QScreen* ScreenOf(const QWidget* window) {
  return window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
}

// Puts the outer frame's top-left corner at `outerTopLeft`, the frame being
// `frame` around the client area.
void MoveOuterTo(QWidget* window, const QMargins& frame, const QPoint& outerTopLeft) {
  // move() places the corner of the frame that Qt knows of; while Qt knows
  // none, that is the client area's corner, which then goes inside the
  // frame that `frame` describes.
  const QPoint clientTopLeft = outerTopLeft + QPoint(frame.left(), frame.top());
  window->move(clientTopLeft - (window->geometry().topLeft() - window->pos()));
}

void PlaceOnScreen(QWidget* window, const QMargins& frame) {
  const QScreen* screen = ScreenOf(window);
  if (screen == nullptr) return;
  MoveOuterTo(window, frame,
              OpeningOuterTopLeft(window->size().grownBy(frame), screen->geometry(),
                                  screen->availableGeometry()));
}

// One axis of FittedOuterTopLeft: the start of a span of `length` that
// starts at `start`, moved into [areaStart, areaStart + areaLength); the
// area's start wins when the span is longer than the area.
int FittedStart(int start, int length, int areaStart, int areaLength) {
  return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

// Watches a freshly shown window until the window manager has reported its
// frame; when that differs from the frame it was placed with, places it
// once more. Qt learns the frame without telling the widget, so the watch
// looks at it on every move and resize and on a short timer.
class FrameWatcher : public QObject {
 public:
  FrameWatcher(QWidget* window, const QMargins& placedWith)
      : QObject(window), window_(window), placedWith_(placedWith) {
    window->installEventFilter(this);
    connect(&poll_, &QTimer::timeout, this, &FrameWatcher::check);
    poll_.start(kPollFrameMs);
    QTimer::singleShot(kWatchFrameMs, this, &QObject::deleteLater);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
      // After the event: the window manager's own placement of the window
      // may still be under way while it is being delivered.
      QTimer::singleShot(0, this, &FrameWatcher::check);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void check() {
    const QMargins frame = KnownFrame(window_);
    if (frame.isNull() || frame == placedWith_) return;
    placedWith_ = frame;
    PlaceOnScreen(window_, frame);
    poll_.stop();
    deleteLater();
  }

  QWidget* window_;
  QMargins placedWith_;
  QTimer poll_;
};

}  // namespace

QPoint FittedOuterTopLeft(const QRect& outer, const QRect& available) {
  return {FittedStart(outer.x(), outer.width(), available.x(), available.width()),
          FittedStart(outer.y(), outer.height(), available.y(), available.height())};
}

QPoint OpeningOuterTopLeft(const QSize& outer, const QRect& screen, const QRect& available) {
  const QPoint centred(screen.x() + screen.width() / 2 - outer.width() / 2,
                       screen.y() + screen.height() / 2 - outer.height() / 2);
  return FittedOuterTopLeft(QRect(centred, outer), available);
}

void CentreOnScreen(QWidget* window) {
  QMargins frame = KnownFrame(window);
  if (frame.isNull()) {
    if (const auto asked = AskFrameExtents(window, kAskFrameMs)) frame = *asked;
  }
  PlaceOnScreen(window, frame);
  new FrameWatcher(window, frame);
}

void LeaveMaximised(QWidget* window) {
  const Qt::WindowStates states = window->windowState();
  if (!(states & (Qt::WindowMaximized | Qt::WindowFullScreen))) return;
  // The normal geometry is the client area's rectangle before maximising.
  const QRect normal = window->normalGeometry();
  window->setWindowState(states & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
  if (normal.isValid()) window->setGeometry(normal);
}

void ResizeOnScreen(QWidget* window, const QSize& size) {
  const QSize before = window->size();
  window->resize(size);
  // A window that keeps its size stays where the user put it.
  if (!window->isVisible() || window->size() == before) return;
  const QScreen* screen = ScreenOf(window);
  if (screen == nullptr) return;
  // The window grows from its top-left corner, so the frame known before
  // the resize still surrounds it.
  const QMargins frame = KnownFrame(window);
  const QRect outer(window->geometry().topLeft() - QPoint(frame.left(), frame.top()),
                    window->size().grownBy(frame));
  const QPoint fitted = FittedOuterTopLeft(outer, screen->availableGeometry());
  if (fitted != outer.topLeft()) MoveOuterTo(window, frame, fitted);
}

}  // namespace zelvar::ui
