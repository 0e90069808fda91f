// Navigator: exploring with the mouse and the keyboard on the main window's
// picture. A left-button drag draws a zoom box in the picture's proportions
// that becomes the new view on release; the wheel halves or doubles the view
// around the point under the pointer; Backspace or Alt+Left and Alt+Right go
// back and forward through the views; Home goes to the default view; Ctrl+Up
// and Ctrl+Down double and halve the repetition limit; P steps through the
// palettes and S turns smooth colouring on or off; Shift shows the point
// under the pointer; J switches to the Julia set of the point under the
// pointer and, in a Julia set, back to the view it came from. Each change is
// written into the settings and asks the window for a new run.
//
// Every view is derived from the picture on screen (the settings its run
// started with) in the scan's own arithmetic (core/view_step.h), so the box
// and the point under the pointer are exactly what the scan painted there;
// at depth, by the deep pixel rule in MPFR (core/deep_view_step.h).
#pragma once

#include <QObject>
#include <QPoint>
#include <optional>

#include "core/deep_view_step.h"
#include "core/limits.h"
#include "core/render_run.h"
#include "core/settings.h"
#include "ui/view_history.h"

class QRubberBand;
class QTimer;
class QWidget;

namespace zelvar::ui {

/// The tooltip text for the point (real, imag) and the limit, the numbers as
/// NumberText writes them.
QString PointTipText(double real, double imag, int limit);

/// The tooltip text of a deep view's point: each part with the digits that
/// tell its pixel apart, the view's width and the limit.
QString DeepPointTipText(const DeepPointTexts& point, int limit);

class Navigator : public QObject {
  Q_OBJECT

 public:
  /// Quiet time after the last wheel step before its run starts.
  static constexpr int kWheelSettleMs = 150;

  /// Navigates the settings of `program` on `picture` (the canvas widget),
  /// with the keys of `window`. The program state must outlive the
  /// navigator.
  Navigator(QWidget* window, QWidget* picture, ProgramState& program, QObject* parent = nullptr);

  /// A run is starting with the current settings: they describe the picture
  /// on screen from now on, and their view is recorded.
  void pictureStarts();
  /// The settings may have been changed elsewhere ("Set"): their view is
  /// recorded if it differs from the current one.
  void recordSettings();

  /// Goes to `view` (an opened file, a drop, a paste) as a new history
  /// entry: its settings, and its colour words for the runs (none: the
  /// runs read the colour data file), then asks for a run.
  void openView(const View& view);

  /// The settings of the picture on screen (the last run's start).
  const RenderSettings& shownSettings() const { return shown_; }

  /// True once, after a zoom box, a wheel step, Back, Forward or an opened
  /// view of the same set and exponent asked for a run: the picture on
  /// screen, scaled into the new view, may stand in until the run paints
  /// over it. Any other change asks for a run without it.
  bool takePreviewWanted();

  /// True once, after a zoom box, a wheel step, an opened view or a raise
  /// of the limit (raiseLimit) asked for a run: a deep picture of it with
  /// many pixels at the limit may have the limit raised.
  bool takeLimitMayRise();
  /// The limit follows depth: `limit` for the current view, amending its
  /// history entry, and a run of it, from the picture on screen.
  void raiseLimit(int limit);

 signals:
  /// The settings hold a new view or limit: a run of it should start, the
  /// run in progress (if any) stopping at its next column.
  void runWanted();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool pictureEvent(QEvent* event);
  bool windowKeyEvent(QEvent* event);

  // The zoom box.
  void startBox(const QPoint& at);
  void moveBox(const QPoint& to);
  void finishBox(const QPoint& at);
  void cancelBox();
  QRect boxFor(const QPoint& to) const;

  void wheelSteps(const QPoint& at, int steps);
  void wheelSettled();
  /// Writes a pending wheel view into the settings and the history, without
  /// a run.
  void takePendingWheel();

  void goBack();
  void goForward();
  /// Home: the default settings' view, as a new view in the history.
  void goHome();
  void changeLimit(int limit);
  /// J: from a Mandelbrot view, the whole Julia set of the point under the
  /// pointer (the picture's centre when the pointer is elsewhere); from a
  /// Julia view, the view J came from (the default view when there is none).
  void toggleJulia();
  // Palettes and colouring: P steps through the built-in gradients and the
  // colour data file, S turns smooth colouring on or off.
  void nextPalette();
  void toggleSmooth();
  /// Writes `view` into the settings, records it and asks for a run.
  void goTo(const ViewEdges& view);
  void restore(const View& view);
  /// The settings and the runs' colour words as a view.
  View currentView() const;

  void showPointTip(const QPoint& at);
  void hidePointTip();

  QWidget* window_;
  QWidget* picture_;
  ProgramState& program_;
  RenderSettings& settings_;
  /// The settings the picture on screen was (is being) painted with.
  RenderSettings shown_;
  ViewHistory history_;

  QRubberBand* band_ = nullptr;
  bool dragging_ = false;
  QPoint anchor_;

  QTimer* wheelTimer_ = nullptr;
  bool wheelPending_ = false;
  ViewEdges wheelView_;
  int wheelDelta_ = 0;  ///< wheel rotation not yet a whole step (1/8 degrees)

  /// Where the pointer last moved over the picture, and whether it is
  /// still there.
  QPoint pointer_;
  bool pointerInside_ = false;
  bool tipShown_ = false;

  /// The run asked for last goes from the picture on screen to a view of it.
  bool previewWanted_ = false;
  /// The run asked for last is of a view zoomed or opened.
  bool limitMayRise_ = false;

  /// The Mandelbrot view the last J started from.
  std::optional<View> juliaFrom_;
};

}  // namespace zelvar::ui
