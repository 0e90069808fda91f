// MainWindow "frmzelvar": the program's one main window. It owns the
// program's state (settings, canvas, colour table, scan values), shows the
// canvas in "Picture1", carries the menu from which every command is reached,
// and is the RenderHost through which a render run talks to the screen.
#pragma once

#include <QMainWindow>
#include <functional>
#include <string>
#include <utility>

#include "base/time_of_day.h"
#include "core/render_run.h"
#include "core/view.h"

class QAction;
class QMenu;

namespace zelvar::ui {

class CanvasWidget;
class Navigator;

class MainWindow : public QMainWindow, public RenderHost {
  Q_OBJECT

 public:
  /// Loads the window: default settings, a black 1024 x 768 canvas filling
  /// the client area, caption "Zelvar", centred on the screen.
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  /// The values every run and every dialog share.
  ProgramState& program() { return program_; }

  /// Replaces the beep at the end of a run (QApplication::beep() by default;
  /// tests count beeps, as the offscreen platform has no sound).
  void setBeepFunction(std::function<void()> beep);

  /// Replaces the clock that runs read the time of day from (the system's
  /// clock and time zone by default; tests pass a clock of their own).
  void setTimeOfDayClock(TimeOfDayClock clock) { timeOfDay_ = std::move(clock); }

  /// Which scan "Run(&R)" uses (the fast scan by default).
  void setScanOptions(const ScanOptions& options) { scanOptions_ = options; }

  /// True once the program is ending ("End(&X)" or the window closed): every
  /// run still in progress stops at its next event-handling point.
  bool isEnding() const { return ending_; }

  // RenderHost: how a run reaches the screen.
  void SetCaption(const std::string& text) override;
  void SetClientSize(int width, int height) override;
  void CanvasChanged(int x, int y, int width, int height) override;
  bool ProcessEvents() override;
  double TimeOfDay() override;
  void Beep() override;

 public slots:
  /// "End(&X)": ends the program at once, also in the middle of a run (the
  /// runs in progress unwind without painting or beeping).
  void endProgram();

  /// Opens the view of a PNG written by Zelvar or of a view file and paints
  /// it, as a new history entry. A file that holds no view, or a damaged
  /// one, shows the message in a message box and changes nothing. Returns
  /// whether the view was opened.
  bool openViewFile(const QString& path);

  /// Ctrl+C: the view of the picture on screen onto the clipboard as text.
  void copyView();
  /// Ctrl+V: the view text on the clipboard opened and painted; other text
  /// gives a short message and changes nothing.
  void pasteView();

  /// A run of the current settings in place of whatever is painting: the
  /// runs in progress stop at their next column without a beep, and the new
  /// run starts once they have returned (at once, through the event loop,
  /// when none is in progress).
  void requestRun();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  /// Dropping a file onto the window opens its view.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private slots:
  void save();
  void setCoordinates();
  void run();
  void showVersion();
  void startRequestedRun();

 private:
  void createActions();
  void createMenus();
  /// F1, the list of mouse and keys: an action of the window, on no menu.
  void createKeysAction();

  /// The view of the picture on screen, with the colour words its run used
  /// (read from the colour data file when no run has built its colours).
  Status shownView(View* view);
  /// Writes the view of the picture on screen to `path` as a PNG, exactly as
  /// zelvar-render writes that view.
  Status savePng(const std::string& path);
  /// Goes to `view` and paints it.
  void openView(const View& view);
  /// When the navigator asked for a preview: the picture on screen scaled
  /// into the view of the run about to start, which that run starts from
  /// (ProgramState::preview).
  void preparePreview();
  /// Limits that follow depth: after a completed deep picture of a view
  /// zoomed or opened in which more than kRaiseShare of the pixels reached
  /// the limit, the limit goes one step up the ladder (at most to
  /// kRaiseCap) and the view runs again; and again while each raise leaves
  /// less than kRaiseHelped of the share before it (an inner region, which
  /// no limit resolves, stops it after one raise).
  void followDepth(const RunResult& result);

  /// Measured at 128 x 96 with DeepCounts: a boundary view at 4e-14 with
  /// 13% of its pixels at the limit 511 has none at 1023; an inner view
  /// keeps all of them at every limit, at 0.13 s for 65535 (8 s at
  /// 1024 x 768 on two threads).
  static constexpr double kRaiseShare = 0.01;
  static constexpr double kRaiseHelped = 0.75;
  static constexpr int kRaiseCap = 65535;
  /// The run about to start (or running) is of a view zoomed or opened.
  bool limitMayRise_ = false;
  /// The share at the limit before the last raise; -1 when the last run was
  /// not raised.
  double raisedShare_ = -1;

  ProgramState program_;
  ScanOptions scanOptions_;
  std::function<void()> beep_;
  TimeOfDayClock timeOfDay_;
  bool ending_ = false;
  /// Centred once, at the first show.
  bool centred_ = false;

  /// A run is requested: the runs in progress stop, and it starts after them.
  bool runRequested_ = false;
  /// How often a requested run looks again whether a dialog has closed.
  static constexpr int kModalPollMs = 50;
  Navigator* navigator_ = nullptr;

  CanvasWidget* canvasWidget_ = nullptr;
  QMenu* fileMenu_ = nullptr;
  QMenu* helpMenu_ = nullptr;
  QAction* saveAct_ = nullptr;
  QAction* endAct_ = nullptr;
  QAction* optionAct_ = nullptr;
  QAction* startAct_ = nullptr;
  QAction* verAct_ = nullptr;
  QAction* copyViewAct_ = nullptr;
  QAction* pasteViewAct_ = nullptr;
};

}  // namespace zelvar::ui
