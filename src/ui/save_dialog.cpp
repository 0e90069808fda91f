#include "ui/save_dialog.h"

#include <sys/stat.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "base/current_folder.h"
#include "base/file_replace.h"
#include "base/regular_file.h"
#include "base/status.h"
#include "canvas/bmp_file.h"
#include "canvas/canvas.h"
#include "canvas/png_file.h"
#include "ui/dialogs.h"
#include "ui/program_look.h"
#include "ui/twips_layout.h"
#include "ui/window_placement.h"

namespace zelvar::ui {

namespace {

constexpr int kPathRole = Qt::UserRole;
// The directory list's indentation per level as designed, and the least it
// is narrowed to so that deep paths keep their names whole.
constexpr int kDesignIndentation = 10;
constexpr int kMinIndentation = 3;
// The space an item takes beside its icon and text: the margins around the
// icon and between icon and text.
constexpr int kItemPadding = 12;

std::filesystem::path FsPath(const QString& path) {
  return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// The drive a path lies on: the longest entry of QDir::drives() that begins
// it ("/" on Unix, "C:/" and so on on Windows).
QString DriveOf(const QString& path) {
  QString best = QDir::rootPath();
  for (const QFileInfo& drive : QDir::drives()) {
    const QString root = drive.absoluteFilePath();
    if (root.size() > best.size() && path.startsWith(root, Qt::CaseInsensitive)) best = root;
  }
  return best;
}

// A name as messages show it: control characters and bytes that are not
// UTF-8 escaped, so that a message stays one line.
QString Shown(const QString& path) {
  return QString::fromStdString(
      PrintableName(QFile::encodeName(QDir::toNativeSeparators(path)).toStdString()));
}

// True when `name` is an existing regular file (links followed, as the save
// follows them) with content that is neither a BMP nor a PNG picture, or
// whose first bytes cannot be read to tell: a file the save would replace
// though it may be something else entirely (a palette, a text). An empty
// file holds nothing to lose. Opened without blocking and only when a
// regular file, so a FIFO's writer is never waited for.
bool HoldsSomethingElse(const std::string& name) {
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) {
    return false;
  }
  // A file that cannot be read to tell is asked about too.
  std::string head;
  if (!ReadRegularFileHead(name, 8, &head).ok()) return true;
  return !head.starts_with("BM") && !HasPngSignature(head);
}

// Before a picture replaces a file that is not one, the person says so:
// clicking a colour data file or a text in the file list and pressing OK
// is easily a slip. A name the save refuses anyway gets no question (the
// save's message follows). True when the save may go on.
bool ConfirmReplacing(QWidget* parent, const QString& path, const std::string& name) {
  if (!CheckReplaceable(name).ok() || !HoldsSomethingElse(name)) return true;
  const QString title = parent->windowTitle().isEmpty() ? QString("Save") : parent->windowTitle();
  return QMessageBox::question(
             parent, title, Shown(path) + " is not a picture.\nReplace it with the picture?",
             QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

// A directory can be shown and entered when it can be listed and made the
// current directory. Both are tried here, so that a refusal is found before
// any list moves. Returns the reason of the first refusal, or "".
QString CannotEnter(const QString& path) {
  std::error_code error;
  std::filesystem::directory_iterator listing(FsPath(path), error);
  if (!error) {
    // When the current directory is unknown (it was removed), there is
    // nothing to go back to; the lists are about to move there anyway.
    std::error_code unknown;
    const std::filesystem::path before = std::filesystem::current_path(unknown);
    std::filesystem::current_path(FsPath(path), error);
    std::error_code ignored;
    if (!error && !unknown) std::filesystem::current_path(before, ignored);
  }
  if (!error) return QString();
  return Shown(path) + ": " + QString::fromStdString(error.message());
}

// The folder itself or the nearest one above it that exists ("/" at
// worst); empty when nothing is known.
QString NearestExistingFolder(QString path) {
  while (!path.isEmpty() && !QFileInfo(path).isDir()) {
    const QString parent = QFileInfo(path).path();
    if (parent == path) break;
    path = parent;
  }
  return path.isEmpty() ? QDir::rootPath() : path;
}

}  // namespace

SaveDialog::SaveDialog(const Canvas& canvas, QWidget* parent) : QDialog(parent), canvas_(canvas) {
  setObjectName("frmOpenSave");
  // A fixed dialog frame with a close box and no minimise or maximise box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(TwipsRect(0, 0, 5805, 2895).size());
  setFont(ProgramFont(9.75));
  createControls();

  // Load step: the drive list from the current directory (its change moves
  // the directory list to that drive's current directory, which is this
  // one), then the directory list and its label.
  QString current = QDir::currentPath();
  // A current directory deleted from under the program: the lists start at
  // the nearest folder above it that still exists, and the dialog says so
  // once it shows, so that a plain name is not saved somewhere unexpected
  // without a word.
  if (const std::optional<std::string> deleted = DeletedCurrentFolder()) {
    QString former = QFile::decodeName(QByteArray::fromStdString(*deleted));
    current = NearestExistingFolder(former);
    QString notice = QString::fromStdString(DeletedCurrentFolderText(*deleted));
    notice[0] = notice[0].toUpper();
    notice += "; the save dialog shows " + QDir::toNativeSeparators(current) + " instead.";
    QTimer::singleShot(0, this, [this, notice] { showFailure(notice); });
  }
  setDrive(DriveOf(current));
  if (!current.isEmpty()) setDirectoryPath(current);
  pathLabel_->setText(QDir::toNativeSeparators(dirPath_));
  nameEdit_->setFocus();
}

void SaveDialog::createControls() {
  auto label = [this](const char* name, const QString& text, QRect rect) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    l->setGeometry(rect);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The design height is that of the letters alone; the access key's
    // underline sits below them and needs the font's full line height.
    if (text.contains('&')) {
      l->resize(l->width(), std::max(l->height(), l->fontMetrics().height() + 1));
    }
    return l;
  };

  QLabel* nameLabel = label("lblOpenSave_0", "File Name(&N):", TwipsRect(120, 120, 1455, 195));
  nameEdit_ = new QLineEdit(kPattern, this);
  nameEdit_->setObjectName("txtOpenSave");
  nameEdit_->setGeometry(TwipsRect(120, 360, 2055, 405));
  nameLabel->setBuddy(nameEdit_);

  fileList_ = new QListWidget(this);
  fileList_->setObjectName("filOpenSave");
  fileList_->setGeometry(TwipsRect(120, 840, 2055, 1845));

  QLabel* dirLabel = label("lblOpenSave_1", "Directory(&D)", TwipsRect(2400, 120, 1455, 195));
  directoryList_ = new QTreeWidget(this);
  directoryList_->setObjectName("dirOpenSave");
  directoryList_->setGeometry(TwipsRect(2280, 360, 2055, 1440));
  directoryList_->setHeaderHidden(true);
  directoryList_->setRootIsDecorated(false);
  directoryList_->setItemsExpandable(false);
  directoryList_->setIndentation(kDesignIndentation);
  directoryList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The levels are fixed by the path, so no branch shows an expand arrow.
  directoryList_->setStyleSheet("QTreeView::branch { image: none; border-image: none; }");
  directoryList_->installEventFilter(this);
  dirLabel->setBuddy(directoryList_);

  QLabel* driveLabel = label("lblOpenSave_3", "Drive(&V):", TwipsRect(2400, 2160, 1455, 195));
  // The path label shares the drive list's rectangle and lies beneath it.
  pathLabel_ = label("lblOpenSave_2", QString(), TwipsRect(2280, 2400, 3375, 315));
  pathLabel_->setFont(ProgramFont(9));
  driveList_ = new QComboBox(this);
  driveList_->setObjectName("drvOpenSave");
  driveList_->setGeometry(TwipsRect(2280, 2400, 3375, 315));
  for (const QFileInfo& drive : QDir::drives()) {
    const QString root = drive.absoluteFilePath();
    driveList_->addItem(QDir::toNativeSeparators(root), root);
  }
  // Nothing selected until the load step picks the current directory's drive.
  driveList_->setCurrentIndex(-1);
  pathLabel_->stackUnder(driveList_);
  driveLabel->setBuddy(driveList_);

  okButton_ = new QPushButton("OK", this);
  okButton_->setObjectName("cmdOpenSave_0");
  okButton_->setGeometry(TwipsRect(4560, 360, 1095, 435));
  okButton_->setFont(ProgramFont(9));
  okButton_->setDefault(true);
  cancelButton_ = new QPushButton("Cancel", this);
  cancelButton_->setObjectName("cmdOpenSave_1");
  cancelButton_->setGeometry(TwipsRect(4560, 960, 1095, 435));
  cancelButton_->setFont(ProgramFont(9));

  QWidget::setTabOrder(nameEdit_, fileList_);
  QWidget::setTabOrder(fileList_, directoryList_);
  QWidget::setTabOrder(directoryList_, driveList_);
  QWidget::setTabOrder(driveList_, okButton_);
  QWidget::setTabOrder(okButton_, cancelButton_);

  // Both buttons share one handler that is told which was clicked.
  connect(okButton_, &QPushButton::clicked, this, [this] { buttonClicked(0); });
  connect(cancelButton_, &QPushButton::clicked, this, [this] { buttonClicked(1); });
  connect(driveList_, &QComboBox::currentIndexChanged, this, &SaveDialog::driveChanged);
  connect(directoryList_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { openDirectoryItem(item); });
  // A click, or moving the selection with the keys, copies the file's name.
  connect(fileList_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { nameEdit_->setText(item->text()); });
  connect(fileList_, &QListWidget::itemSelectionChanged, this, [this] {
    const QList<QListWidgetItem*> selected = fileList_->selectedItems();
    if (!selected.isEmpty()) nameEdit_->setText(selected.first()->text());
  });
  connect(fileList_, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { fileDoubleClicked(item->text()); });
}

bool SaveDialog::setDirectoryPath(const QString& path) {
  const QString target = QDir::cleanPath(QDir(path).absolutePath());
  if (target == dirPath_) return true;
  const QString refusal = CannotEnter(target);
  if (!refusal.isEmpty()) {
    showFailure(refusal);
    return false;
  }

  // The directories above the path, each inside the one before, down to the
  // path itself, whose subdirectories hang beneath it.
  directoryList_->clear();
  const QString drive = DriveOf(target);
  auto* item = new QTreeWidgetItem(directoryList_, {QDir::toNativeSeparators(drive)});
  item->setData(0, kPathRole, drive);
  const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
  item->setIcon(0, openIcon);
  QString walked = drive;
  for (const QString& part : target.mid(drive.size()).split('/', Qt::SkipEmptyParts)) {
    walked = walked.endsWith('/') ? walked + part : walked + '/' + part;
    item = new QTreeWidgetItem(item, {part});
    item->setData(0, kPathRole, walked);
    item->setIcon(0, openIcon);
  }
  QTreeWidgetItem* current = item;
  const QDir::Filters dirs = QDir::Dirs | QDir::NoDotAndDotDot;
  for (const QFileInfo& sub : QDir(target).entryInfoList(dirs, QDir::Name | QDir::IgnoreCase)) {
    auto* child = new QTreeWidgetItem(current, {sub.fileName()});
    child->setData(0, kPathRole, sub.absoluteFilePath());
    child->setIcon(0, closedIcon);
  }
  directoryList_->expandAll();
  directoryList_->setCurrentItem(current);
  fitDirectoryList();

  dirPath_ = target;
  directoryChanged();
  return true;
}

void SaveDialog::directoryChanged() {
  setFilePath(dirPath_);
  pathLabel_->setText(QDir::toNativeSeparators(dirPath_));
  if (!QDir::setCurrent(dirPath_)) {
    // Checked a moment ago; it can still vanish in between.
    showFailure(Shown(dirPath_) + ": cannot make it the current directory");
  }
}

void SaveDialog::setFilePath(const QString& path) {
  if (path == filePath_) return;
  fileList_->clear();
  // "*.*" stands for every file: all regular files, not only dotted names.
  fileList_->addItems(QDir(path).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
  filePath_ = path;
  filePathChanged();
}

void SaveDialog::filePathChanged() {
  nameEdit_->setText(kPattern);
  setDrive(DriveOf(filePath_));
  setDirectoryPath(filePath_);
}

void SaveDialog::setDrive(const QString& drive) {
  const int index = driveList_->findData(drive, kPathRole, Qt::MatchFixedString);
  if (index < 0 || index == driveList_->currentIndex()) return;
  driveList_->setCurrentIndex(index);
}

void SaveDialog::driveChanged(int index) {
  if (index < 0) return;
  const QString drive = driveList_->itemData(index).toString();
  // A drive's current directory: the one shown or the process's when either
  // lies on it, otherwise its root.
  QString target = drive;
  if (!dirPath_.isEmpty() && DriveOf(dirPath_).compare(drive, Qt::CaseInsensitive) == 0) {
    target = dirPath_;
  } else if (!QDir::currentPath().isEmpty() &&
             DriveOf(QDir::currentPath()).compare(drive, Qt::CaseInsensitive) == 0) {
    target = QDir::currentPath();
  }
  // The directory list's move also makes this the current drive.
  if (!setDirectoryPath(target) && !dirPath_.isEmpty()) {
    // The drive cannot be used: the list goes back to the drive shown.
    const QSignalBlocker blocker(driveList_);
    driveList_->setCurrentIndex(
        driveList_->findData(DriveOf(dirPath_), kPathRole, Qt::MatchFixedString));
  }
}

void SaveDialog::openDirectoryItem(QTreeWidgetItem* item) {
  if (item == nullptr) return;
  setDirectoryPath(item->data(0, kPathRole).toString());
}

void SaveDialog::fileDoubleClicked(const QString& name) {
  // The list's path ends in a separator only at the root of a drive.
  savePath_ = filePath_.endsWith('/') ? filePath_ + name : filePath_ + '/' + name;
  if (saveTo(savePath_)) finish(QDialog::Accepted);
}

void SaveDialog::buttonClicked(int index) {
  if (index == 0) {
    // The typed name unchanged: a bare name lands in the current directory,
    // the one the directory list shows; no extension is added.
    const QString name = nameEdit_->text();
    // The box starts out holding the list's pattern "*.*". Confirming a
    // pattern is a slip, not a wish for a file literally named "*.*" (which
    // a desktop file system would refuse), so wildcards are refused here.
    if (name.contains('*') || name.contains('?')) {
      showFailure(Shown(name) + ": a file name cannot contain * or ?");
      return;
    }
    if (!saveTo(name)) return;
  }
  finish(index == 0 ? QDialog::Accepted : QDialog::Rejected);
}

bool SaveDialog::saveTo(const QString& path) {
  const std::string name = QFile::encodeName(path).toStdString();
  if (!ConfirmReplacing(this, path, name)) return false;
  const bool png = pngSaver_ && path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive);
  const Status status = png ? pngSaver_(name) : SaveBmp(canvas_, name);
  if (status.ok()) return true;
  showFailure(QString::fromStdString(status.message()));
  return false;
}

void SaveDialog::finish(int result) {
  closing_ = true;
  done(result);
}

void SaveDialog::showFailure(const QString& message) {
  QMessageBox::warning(this, windowTitle().isEmpty() ? QString("Save") : windowTitle(), message);
}

void SaveDialog::reject() {
  buttonClicked(1);
}

void SaveDialog::closeEvent(QCloseEvent* event) {
  event->accept();
  if (closing_) return;
  // The close box only closes the dialog, saving nothing, as Cancel does:
  // ending the program here would lose the picture.
  closing_ = true;
  done(QDialog::Rejected);
}

bool SaveDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == directoryList_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      openDirectoryItem(directoryList_->currentItem());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void SaveDialog::fitDirectoryList() {
  QTreeWidgetItem* current = directoryList_->currentItem();
  if (current == nullptr) return;
  // The width the names have: the list's inside, less a vertical scroll bar,
  // the icon and the space around it.
  QStyle* style = directoryList_->style();
  const int iconWidth = directoryList_->iconSize().isValid()
                            ? directoryList_->iconSize().width()
                            : style->pixelMetric(QStyle::PM_SmallIconSize);
  const int usable = directoryList_->width() - 2 * directoryList_->frameWidth() -
                     style->pixelMetric(QStyle::PM_ScrollBarExtent) - iconWidth - kItemPadding;
  const QFontMetrics metrics = directoryList_->fontMetrics();

  // Every item with its depth: the path's levels, then the subdirectories.
  QList<QPair<QTreeWidgetItem*, int>> items;
  int depth = 0;
  for (QTreeWidgetItem* level = directoryList_->topLevelItem(0); level != nullptr;
       level = level == current ? nullptr : level->child(0), ++depth) {
    items.append({level, depth});
  }
  for (int i = 0; i < current->childCount(); ++i) items.append({current->child(i), depth});

  // The indentation the design gives, narrowed (not below kMinIndentation)
  // until every name fits whole beside its level's indentation.
  int indentation = kDesignIndentation;
  for (const auto& [item, level] : items) {
    if (level == 0) continue;
    const int room = usable - metrics.horizontalAdvance(item->text(0));
    indentation = std::min(indentation, std::max(kMinIndentation, room / level));
  }
  directoryList_->setIndentation(indentation);
  // A name that still does not fit is cut short on screen; its tooltip
  // shows it whole.
  for (const auto& [item, level] : items) {
    const bool fits = level * indentation + metrics.horizontalAdvance(item->text(0)) <= usable;
    item->setToolTip(0, fits ? QString() : item->text(0));
  }

  // The current directory and as many of its subdirectories as fit in view,
  // with the levels above it where there is room for them.
  directoryList_->horizontalScrollBar()->setValue(0);
  if (current->childCount() > 0)
    directoryList_->scrollToItem(current->child(current->childCount() - 1));
  directoryList_->scrollToItem(current, QAbstractItemView::EnsureVisible);
}

void SaveDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Laid out only now: the scroll positions come out right at their final size.
  if (!event->spontaneous()) fitDirectoryList();
  if (!event->spontaneous()) CentreOnScreen(this);
}

void ShowSaveDialog(QWidget* parent, const Canvas& canvas, PngSaver savePng) {
  // The caption is given after the load step, as the menu command does.
  QPointer<SaveDialog> dialog = new SaveDialog(canvas, parent);
  dialog->setPngSaver(std::move(savePng));
  dialog->setWindowTitle("Save");
  dialog->exec();
  delete dialog;
}

}  // namespace zelvar::ui
