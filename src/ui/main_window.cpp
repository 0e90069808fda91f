#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QShowEvent>
#include <QTimer>
#include <QUrl>

#include "core/limits.h"
#include "core/png_poster.h"
#include "core/preview.h"
#include "core/view_text.h"
#include "ui/canvas_widget.h"
#include "ui/dialogs.h"
#include "ui/keys_window.h"
#include "ui/menu_access_keys.h"
#include "ui/navigator.h"
#include "ui/object_names.h"
#include "ui/program_look.h"
#include "ui/window_placement.h"

namespace zelvar::ui {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), beep_([] { QApplication::beep(); }) {
  setObjectName(kMainWindowName);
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
  navigator_ = new Navigator(this, canvasWidget_, program_, this);
  connect(navigator_, &Navigator::runWanted, this, &MainWindow::requestRun);

  createActions();
  createMenus();
  createKeysAction();
  setAcceptDrops(true);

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
  saveAct_->setObjectName(kSaveAction);
  connect(saveAct_, &QAction::triggered, this, &MainWindow::save);

  endAct_ = new QAction(tr("End(&X)"), this);
  endAct_->setObjectName(kEndAction);
  connect(endAct_, &QAction::triggered, this, &MainWindow::endProgram);

  optionAct_ = new QAction(tr("Set(&O)"), this);
  optionAct_->setObjectName(kOptionAction);
  connect(optionAct_, &QAction::triggered, this, &MainWindow::setCoordinates);

  startAct_ = new QAction(tr("Run(&R)"), this);
  startAct_->setObjectName(kStartAction);
  // Run(&R) starts from the background fill, never from a preview.
  connect(startAct_, &QAction::triggered, this, [this] {
    program_.preview = Canvas();
    limitMayRise_ = false;
    run();
  });

  verAct_ = new QAction(tr("Version(&V)"), this);
  verAct_->setObjectName(kVersionAction);
  connect(verAct_, &QAction::triggered, this, &MainWindow::showVersion);

  // Views shared as text: keys of the window, in no menu.
  copyViewAct_ = new QAction(tr("Copy view"), this);
  copyViewAct_->setObjectName(kCopyViewAction);
  copyViewAct_->setShortcut(QKeySequence::Copy);
  copyViewAct_->setShortcutContext(Qt::WindowShortcut);
  connect(copyViewAct_, &QAction::triggered, this, &MainWindow::copyView);
  addAction(copyViewAct_);

  pasteViewAct_ = new QAction(tr("Paste view"), this);
  pasteViewAct_->setObjectName(kPasteViewAction);
  pasteViewAct_->setShortcut(QKeySequence::Paste);
  pasteViewAct_->setShortcutContext(Qt::WindowShortcut);
  connect(pasteViewAct_, &QAction::triggered, this, &MainWindow::pasteView);
  addAction(pasteViewAct_);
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
  ShowSaveDialog(this, program_.canvas, [this](const std::string& path) { return savePng(path); });
}

void MainWindow::setCoordinates() {
  const std::string colorFile = program_.settings.colorFile;
  ShowCoordinateDialog(this, program_.settings);
  // Colours taken from an opened view belong to its file name; another
  // name is read from its file again, in place of any palette.
  if (program_.settings.colorFile != colorFile) {
    program_.colorWords.clear();
    program_.settings.palette.clear();
  }
  navigator_->recordSettings();
}

Status MainWindow::shownView(View* view) {
  const RenderSettings& shown = navigator_->shownSettings();
  View result = ViewOf(shown);
  const Palette& used = program_.runPalette;
  if (!result.palette.mono) {
    if (used.fileName == shown.colorFile && used.source == shown.palette &&
        used.words.size() == kPaletteWords) {
      result.palette.words = used.words;
    } else if (!program_.colorWords.empty()) {
      result.palette.words = program_.colorWords;
    } else if (Status s = ReadPaletteWords(result.palette); !s.ok()) {
      return s;
    }
  }
  *view = std::move(result);
  return Status::Ok();
}

Status MainWindow::savePng(const std::string& path) {
  View view;
  if (Status s = shownView(&view); !s.ok()) return s;
  return WritePngPoster(path, view, BandOptionsOf(scanOptions_));
}

bool MainWindow::openViewFile(const QString& path) {
  View view;
  const Status s = LoadView(QFile::encodeName(path).toStdString(), &view);
  if (!s.ok()) {
    QMessageBox::warning(this, tr("Zelvar"), QString::fromStdString(s.message()));
    return false;
  }
  openView(view);
  return true;
}

void MainWindow::openView(const View& view) {
  navigator_->openView(view);
}

void MainWindow::copyView() {
  View view;
  if (Status s = shownView(&view); !s.ok()) {
    QMessageBox::warning(this, tr("Zelvar"), QString::fromStdString(s.message()));
    return;
  }
  QGuiApplication::clipboard()->setText(QString::fromStdString(ViewText(view)));
}

void MainWindow::pasteView() {
  const std::string text = QGuiApplication::clipboard()->text().toStdString();
  View view;
  const Status s = LooksLikeViewText(text) ? ParseViewText(text, "clipboard", &view)
                                           : Status::Usage("The clipboard holds no Zelvar view.");
  if (!s.ok()) {
    QMessageBox::information(this, tr("Zelvar"), QString::fromStdString(s.message()));
    return;
  }
  openView(view);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.size() == 1 && urls.front().isLocalFile()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return;
  event->acceptProposedAction();
  const QString path = urls.front().toLocalFile();
  // Not inside the drop's own handling: the message box of a file that
  // holds no view would block the dragging application.
  QMetaObject::invokeMethod(
      this, [this, path] { openViewFile(path); }, Qt::QueuedConnection);
}

void MainWindow::showVersion() {
  ShowVersionDialog(this);
}

void MainWindow::run() {
  if (ending_) return;
  // A requested run already follows the runs in progress.
  if (program_.runsInProgress > 0 && runRequested_) return;
  runRequested_ = false;
  navigator_->pictureStarts();
  // A run chosen during a run starts at once, nested inside it, on the same
  // program state; the outer run carries on from wherever the inner one
  // leaves the shared scan values.
  const RunResult result = RenderRun(program_, *this, scanOptions_);
  // A run that stopped short leaves its last columns for the next events.
  canvasWidget_->showPendingChanges();
  if (result.outcome == RunOutcome::kFailed && !ending_) {
    // The window keeps its new size and the canvas its background; the
    // program goes on so that the user can correct the file name and run
    // again.
    QMessageBox::warning(this, tr("Zelvar"), QString::fromStdString(result.status.message()));
  }
  followDepth(result);
  // A run requested meanwhile stopped every run in progress; it starts once
  // the outermost one has returned.
  if (program_.runsInProgress == 0 && runRequested_) {
    QMetaObject::invokeMethod(this, &MainWindow::startRequestedRun, Qt::QueuedConnection);
  }
}

void MainWindow::followDepth(const RunResult& result) {
  const bool mayRise = limitMayRise_;
  limitMayRise_ = false;
  const double share = program_.deepShareAtLimit;
  const int limit = program_.settings.maxRepeat;
  const bool raise = mayRise && result.outcome == RunOutcome::kCompleted && !runRequested_ &&
                     program_.runsInProgress == 0 && share > kRaiseShare && limit < kRaiseCap &&
                     (raisedShare_ < 0 || share < raisedShare_ * kRaiseHelped);
  if (!raise) {
    raisedShare_ = -1;
    return;
  }
  raisedShare_ = share;
  navigator_->raiseLimit(std::min(DeeperLimit(limit), kRaiseCap));
}

void MainWindow::requestRun() {
  if (ending_ || runRequested_) return;
  runRequested_ = true;
  if (program_.runsInProgress == 0) {
    QMetaObject::invokeMethod(this, &MainWindow::startRequestedRun, Qt::QueuedConnection);
  }
}

void MainWindow::startRequestedRun() {
  if (!runRequested_ || program_.runsInProgress > 0 || ending_) return;
  // Not inside a dialog's own event loop: the run starts when it has closed.
  if (QApplication::activeModalWidget() != nullptr) {
    QTimer::singleShot(kModalPollMs, this, &MainWindow::startRequestedRun);
    return;
  }
  preparePreview();
  run();
}

void MainWindow::preparePreview() {
  program_.preview = Canvas();
  limitMayRise_ = navigator_->takeLimitMayRise();
  if (!navigator_->takePreviewWanted()) return;
  const RenderSettings& before = navigator_->shownSettings();
  const RenderSettings& next = program_.settings;
  const std::optional<PixelMap> map = PixelMapBetween(before, next);
  if (!map) return;
  Canvas preview;
  if (!preview.Resize(next.width, next.height).ok()) return;
  ScalePicture(program_.canvas, *map, EffectiveBackground(next), preview);
  program_.preview = std::move(preview);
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
  if (program_.runsInProgress > 0) QCoreApplication::exit(0);
}

}  // namespace zelvar::ui
