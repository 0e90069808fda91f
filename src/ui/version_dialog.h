// frmHelp, "Version information": the program's icon, its version line and
// an author credit, closed with OK (focused, so Enter or Space presses it) or
// the close box.
#pragma once

#include <QDialog>

namespace zelvar::ui {

class VersionDialog : public QDialog {
  Q_OBJECT

 public:
  /// The version line, exactly as shown: "Zelvar.exe Ver:1.3E   8-Sep-2006",
  /// with the release taken from the build's version.
  static QString VersionLine();
  /// The author credit under it.
  static constexpr const char* kCreditLine = "Zelvar developers";

  explicit VersionDialog(QWidget* parent = nullptr);

 protected:
  /// Esc has no meaning here: the dialog has no cancel button.
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
};

}  // namespace zelvar::ui
