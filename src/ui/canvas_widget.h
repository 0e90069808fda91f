// CanvasWidget: the picture box "Picture1" that shows the core Canvas on
// screen. It never copies the picture: it paints straight from the canvas's
// own pixel memory, and only the part of it that is exposed or changed.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTimer>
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
  /// the canvas's size or memory and collects the rectangle for a repaint.
  /// Repaints are scheduled at display rate: at once when the last one was
  /// scheduled a repaint interval (kRepaintIntervalMs) or more ago, otherwise
  /// when that interval is over (by a timer, so also while a dialog's event
  /// loop runs). A scheduled repaint reaches the screen the next time events
  /// are processed. A run delivers a column at a time, often hundreds within
  /// one display frame, and repainting each as a strip of its own costs more
  /// than computing it.
  void showChange(const QRect& rect);

  /// Schedules a repaint of everything collected and not yet scheduled, now.
  void showPendingChanges();

  /// Paints everything collected and not yet painted before returning (the
  /// finished picture as the end-of-run beep sounds).
  void paintPendingChanges();

  /// The longest a change waits before its repaint is scheduled by default:
  /// one frame of a 60 Hz display.
  static constexpr int kRepaintIntervalMs = 16;
  /// Sets that wait (0: every change is scheduled at once).
  void setRepaintInterval(int ms) { repaintIntervalMs_ = ms; }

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
  int repaintIntervalMs_ = kRepaintIntervalMs;
  /// Changed, and no repaint scheduled for it yet (widget coordinates).
  QRect pending_;
  /// Since the last repaint was scheduled; invalid before the first.
  QElapsedTimer sinceRepaint_;
  /// Schedules pending_ once the interval since the last repaint is over.
  QTimer repaintTimer_;
};

}  // namespace zelvar::ui
