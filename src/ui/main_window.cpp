#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QShowEvent>
#include <QTimer>

#include "ui/canvas_widget.h"
#include "ui/dialogs.h"
#include "ui/keys_window.h"
#include "ui/menu_access_keys.h"
#include "ui/navigator.h"
#include "ui/program_look.h"
#include "ui/window_placement.h"

namespace zelvar::ui {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), beep_([] { QApplication::beep(); }) {
  setObjectName("frmzelvar");
  setWindowTitle("Zelvar");
  setWindowIcon(QIcon(QPixmap::fromImage(ProgramIconImage())));
  setFont(ProgramFont(9));
  SetDefaults(program_.settings);

  // The client area is a plain grey surface with the canvas pinned to its
  // top-left corner and no layout: when the user resizes the window nothing
  // follows, and the grey shows wherever the client area is larger.
  auto* client = new QWidget(this);
  client->setObjectName("client");
  QPalette grey = client->palette();
  grey.setColor(QPalette::Window, QColor(192, 192, 192));
  client->setPalette(grey);
  client->setAutoFillBackground(true);
  canvasWidget_ = new CanvasWidget(program_.canvas, client);
  canvasWidget_->move(0, 0);
  setCentralWidget(client);

  // The mouse and the keys on the picture: zoom box, wheel, back and
  // forward, repetition limit, the point under the pointer.
  navigator_ = new Navigator(this, canvasWidget_, program_.settings, this);
  connect(navigator_, &Navigator::runWanted, this, &MainWindow::requestRun);

  createActions();
  createMenus();
  createKeysAction();

  SetClientSize(program_.canvas.width(), program_.canvas.height());
}

MainWindow::~MainWindow() {
  // The canvas widget paints from program_.canvas, a member that is gone
  // before QWidget's destructor deletes the children: remove the widgets
  // that use it while it still exists.
  delete takeCentralWidget();
}

void MainWindow::createActions() {
  // Access keys only: no action carries a shortcut, and none is ever
  // disabled, during a run neither.
  saveAct_ = new QAction(tr("Save(&S)"), this);
  saveAct_->setObjectName("save");
  connect(saveAct_, &QAction::triggered, this, &MainWindow::save);

  endAct_ = new QAction(tr("End(&X)"), this);
  endAct_->setObjectName("end");
  connect(endAct_, &QAction::triggered, this, &MainWindow::endProgram);

  optionAct_ = new QAction(tr("Set(&O)"), this);
  optionAct_->setObjectName("option");
  connect(optionAct_, &QAction::triggered, this, &MainWindow::setCoordinates);

  startAct_ = new QAction(tr("Run(&R)"), this);
  startAct_->setObjectName("start");
  connect(startAct_, &QAction::triggered, this, &MainWindow::run);

  verAct_ = new QAction(tr("Version(&V)"), this);
  verAct_->setObjectName("ver");
  connect(verAct_, &QAction::triggered, this, &MainWindow::showVersion);
}

void MainWindow::createMenus() {
  fileMenu_ = menuBar()->addMenu(tr("File(&F)"));
  fileMenu_->setObjectName("fileMenu");
  fileMenu_->menuAction()->setObjectName("file");
  fileMenu_->addAction(saveAct_);
  fileMenu_->addAction(endAct_);

  // "Set" and "Run" are commands on the menu bar itself, without a submenu.
  menuBar()->addAction(optionAct_);
  menuBar()->addAction(startAct_);

  helpMenu_ = menuBar()->addMenu(tr("Help(&H)"));
  helpMenu_->setObjectName("helpMenu");
  helpMenu_->menuAction()->setObjectName("help");
  helpMenu_->addAction(verAct_);

  // Popup menus are windows of their own and do not inherit the window's
  // font, so they are given it explicitly.
  fileMenu_->setFont(font());
  helpMenu_->setFont(font());

  ChooseCommandsAfterAlt(menuBar());
}

void MainWindow::createKeysAction() {
  // The documented menus stay as they are: F1 is a shortcut of the window
  // itself, whichever of its widgets has the focus.
  auto* keys = new QAction(tr("Mouse and keys"), this);
  keys->setObjectName(kKeysActionName);
  keys->setShortcut(QKeySequence(Qt::Key_F1));
  keys->setShortcutContext(Qt::WindowShortcut);
  addAction(keys);
  connect(keys, &QAction::triggered, this, [this] { ShowKeysWindow(this); });
}

void MainWindow::showEvent(QShowEvent* event) {
  if (!centred_) {
    centred_ = true;
    CentreOnScreen(this);
  }
  QMainWindow::showEvent(event);
}

void MainWindow::setBeepFunction(std::function<void()> beep) {
  beep_ = std::move(beep);
}

void MainWindow::SetCaption(const std::string& text) {
  setWindowTitle(QString::fromStdString(text));
}

void MainWindow::SetClientSize(int width, int height) {
  // The client area is what lies below the menu bar. Its height for this
  // width is asked of the menu bar itself, so the central widget comes out
  // exactly width x height whatever font and style are in use.
  int menuHeight = menuBar()->heightForWidth(width);
  if (menuHeight < 0) menuHeight = menuBar()->sizeHint().height();
  // A maximised window cannot take a size of its own.
  LeaveMaximised(this);
  // A window grown past the screen's free area comes back onto it, caption
  // bar first: the caption is the run's progress display.
  ResizeOnScreen(this, QSize(width, height + menuHeight));
}

void MainWindow::CanvasChanged(int x, int y, int width, int height) {
  canvasWidget_->showChange(QRect(x, y, width, height));
}

bool MainWindow::ProcessEvents() {
  // A requested run replaces the runs in progress: they stop here, as at
  // the program's end, without a beep.
  if (ending_ || runRequested_) return false;
  QCoreApplication::processEvents();
  return !ending_ && !runRequested_;
}

double MainWindow::TimeOfDay() {
  return timeOfDay_.fractionOfDay();
}

void MainWindow::Beep() {
  // The beep marks the finished picture: the last columns are on screen
  // when it sounds, not a frame later.
  canvasWidget_->paintPendingChanges();
  if (beep_) beep_();
}

void MainWindow::save() {
  ShowSaveDialog(this, program_.canvas);
}

void MainWindow::setCoordinates() {
  ShowCoordinateDialog(this, program_.settings);
  navigator_->recordSettings();
}

void MainWindow::showVersion() {
  ShowVersionDialog(this);
}

void MainWindow::run() {
  if (ending_) return;
  // A requested run already follows the runs in progress.
  if (runDepth_ > 0 && runRequested_) return;
  runRequested_ = false;
  navigator_->pictureStarts();
  // A run chosen during a run starts at once, nested inside it, on the same
  // program state; the outer run carries on from wherever the inner one
  // leaves the shared scan values.
  ++runDepth_;
  const RunResult result = RenderRun(program_, *this, scanOptions_);
  --runDepth_;
  // A run that stopped short leaves its last columns for the next events.
  canvasWidget_->showPendingChanges();
  if (result.outcome == RunOutcome::kFailed && !ending_) {
    // The window keeps its new size and the canvas its background; the
    // program goes on so that the user can correct the file name and run
    // again.
    QMessageBox::warning(this, tr("Zelvar"), QString::fromStdString(result.status.message()));
  }
  // A run requested meanwhile stopped every run in progress; it starts once
  // the outermost one has returned.
  if (runDepth_ == 0 && runRequested_) {
    QMetaObject::invokeMethod(this, &MainWindow::startRequestedRun, Qt::QueuedConnection);
  }
}

void MainWindow::requestRun() {
  if (ending_ || runRequested_) return;
  runRequested_ = true;
  if (runDepth_ == 0) {
    QMetaObject::invokeMethod(this, &MainWindow::startRequestedRun, Qt::QueuedConnection);
  }
}

void MainWindow::startRequestedRun() {
  if (!runRequested_ || runDepth_ > 0 || ending_) return;
  // Not inside a dialog's own event loop: the run starts when it has closed.
  if (QApplication::activeModalWidget() != nullptr) {
    QTimer::singleShot(kModalPollMs, this, &MainWindow::startRequestedRun);
    return;
  }
  run();
}

void MainWindow::endProgram() {
  ending_ = true;
  close();
  // Leaves every event loop, the main one included. When End was chosen in
  // the middle of a run, control is inside that run's event handling: the
  // runs see the ending flag and unwind first, and the main loop then
  // returns.
  QCoreApplication::exit(0);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Closing the window ends the program; a run in progress stops at its next
  // event-handling point instead of painting on into a closed window.
  ending_ = true;
  event->accept();
  if (runDepth_ > 0) QCoreApplication::exit(0);
}

}  // namespace zelvar::ui
