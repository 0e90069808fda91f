// frmOpenSave, the program's own dialog for saving the picture: a file name
// box and three linked lists (drive, directory, files). Opening a directory
// or a drive moves the process's current directory, and it stays moved after
// the dialog closes: relative names used later (the next save, the colour
// data file of the next run) are resolved against it.
//
// The lists are linked by change notifications, each raised only when a
// list's value actually changes, which is what ends every chain:
//   directory list change -> file list path, the path label, current directory
//   drive list change     -> directory list to that drive's current directory
//   file list path change -> text box "*.*", drive list, directory list
#pragma once

#include <QDialog>
#include <QString>
#include <utility>

#include "ui/dialogs.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zelvar {
class Canvas;
}

namespace zelvar::ui {

class SaveDialog : public QDialog {
  Q_OBJECT

 public:
  /// The pattern the file list matches, which also resets the name box.
  static constexpr const char* kPattern = "*.*";

  /// Builds the dialog and runs its load step: the drive and directory lists
  /// move to the current directory. `canvas` must outlive the dialog. The
  /// caller gives the caption ("Save") and shows it with exec().
  explicit SaveDialog(const Canvas& canvas, QWidget* parent = nullptr);

  /// Saves names ending in ".png" (any case) with `savePng` instead of as
  /// the canvas's BMP; none set: every name is saved as a BMP.
  void setPngSaver(PngSaver savePng) { pngSaver_ = std::move(savePng); }

 public slots:
  /// Esc: the same as Cancel.
  void reject() override;

 protected:
  /// The title bar's close box: as Cancel, saving nothing; the program goes on.
  void closeEvent(QCloseEvent* event) override;
  /// Enter in the directory list opens the selected directory.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void createControls();

  /// Moves the directory list to `path` after checking that it can be
  /// listed and entered; reports the change when the path differs. Returns
  /// false, with a message shown and nothing moved, when it cannot.
  bool setDirectoryPath(const QString& path);
  void directoryChanged();
  /// Fits the directory list to its width and scrolls it: the indentation
  /// narrowed so that names show whole where the width allows (a tooltip
  /// holds any name still cut short), and the current directory with its
  /// subdirectories in view.
  void fitDirectoryList();
  /// Shows the files of `path`; reports the change when the path differs.
  void setFilePath(const QString& path);
  void filePathChanged();
  /// Selects `drive` in the drive list (its change handler runs only when
  /// the selection moves).
  void setDrive(const QString& drive);
  void driveChanged(int index);

  void openDirectoryItem(QTreeWidgetItem* item);
  void fileDoubleClicked(const QString& name);
  /// OK (0) or Cancel (1).
  void buttonClicked(int index);

  /// Writes the canvas to `path` (a PNG through the PNG saver); on failure
  /// shows the message (file and reason) and returns false.
  bool saveTo(const QString& path);
  /// Passes the reason to the close handler and closes the dialog.
  void finish(int result);
  void showFailure(const QString& message);

  const Canvas& canvas_;
  PngSaver pngSaver_;

  QLineEdit* nameEdit_ = nullptr;
  QListWidget* fileList_ = nullptr;
  QTreeWidget* directoryList_ = nullptr;
  QComboBox* driveList_ = nullptr;
  QLabel* pathLabel_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;

  /// The directory list's and the file list's paths, "/" separators.
  QString dirPath_;
  QString filePath_;
  /// The full name built by a double-click on a file, read only by that save.
  QString savePath_;
  bool closing_ = false;
};

}  // namespace zelvar::ui
