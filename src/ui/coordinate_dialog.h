// frmzahyou, "Coordinate setting": the one place where the user changes the
// render settings. The dialog keeps no copy of them. Its option buttons, the
// "B/W" check box and the three background boxes write into the settings the
// moment the user changes them; the four coordinate boxes and the colour data
// file box are read only by "Set" (and the coordinates also by "Aspect
// ADJ"). There is no Cancel: the close box drops only what was not written.
#pragma once

#include <QDialog>
#include <array>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zelvar {
struct RenderSettings;
}

namespace zelvar::ui {

class CoordinateDialog : public QDialog {
  Q_OBJECT

 public:
  /// Builds the dialog with its design texts, then loads it from `settings`
  /// (which must outlive the dialog). Show it with exec().
  explicit CoordinateDialog(RenderSettings& settings, QWidget* parent = nullptr);

 protected:
  /// Enter and Esc have no special meaning here: there is no default and no
  /// cancel button.
  void keyPressEvent(QKeyEvent* event) override;
  /// Tab and Shift+Tab stop once at an option group, on its selected button.
  bool focusNextPrevChild(bool next) override;
  void showEvent(QShowEvent* event) override;

 private:
  void createControls();
  void setTabOrderFromTable();
  /// The load step: boxes and buttons from the settings (the background
  /// boxes keep their design text "0").
  void load();
  void connectHandlers();

  /// Greys and disables, or whitens and enables, the boxes that "B/W" makes
  /// meaningless: txtcolordata, txtbcg and txtbcb (txtbcr is the grey level).
  void applyMonoLook(bool mono);
  /// Shows the effective background colour in the swatch.
  void repaintSwatch();
  /// Change of a background box: the component becomes floor(number),
  /// clamped to 0..255; the box keeps its text.
  void backgroundBoxChanged(double& component, const QString& text);
  /// Reads the four coordinate boxes into the settings: as numbers
  /// (ParseNumber) while every box holds a number a double can hold and the
  /// view has no precise edges; otherwise each box's text exactly (a box
  /// left as loaded keeps the view's own text), through SetEdgeTexts.
  void storeCoordinates();
  /// The coordinate boxes, realStart, realEnd, imagStart, imagEnd.
  std::array<QLineEdit*, 4> coordinateBoxes() const;
  void aspectClicked();
  void setClicked();

  RenderSettings& settings_;
  /// The texts the coordinate boxes were loaded with for a view with precise
  /// edges (empty otherwise).
  std::array<QString, 4> loadedTexts_;

  QLineEdit* realStartEdit_ = nullptr;
  QLineEdit* realEndEdit_ = nullptr;
  QLineEdit* imagStartEdit_ = nullptr;
  QLineEdit* imagEndEdit_ = nullptr;
  QLineEdit* colorFileEdit_ = nullptr;
  QLineEdit* backgroundRedEdit_ = nullptr;
  QLineEdit* backgroundGreenEdit_ = nullptr;
  QLineEdit* backgroundBlueEdit_ = nullptr;
  QCheckBox* monoCheck_ = nullptr;
  QWidget* backgroundSwatch_ = nullptr;
  QRadioButton* exponent2Button_ = nullptr;
  QRadioButton* exponent3Button_ = nullptr;
  QRadioButton* exponent4Button_ = nullptr;
  QRadioButton* exponent6Button_ = nullptr;
  QRadioButton* maxRepeat511Button_ = nullptr;
  QRadioButton* maxRepeat255Button_ = nullptr;
  QRadioButton* size640Button_ = nullptr;
  QRadioButton* size800Button_ = nullptr;
  QRadioButton* size1024Button_ = nullptr;
  QRadioButton* size1280Button_ = nullptr;
  QButtonGroup* exponentGroup_ = nullptr;
  QButtonGroup* maxRepeatGroup_ = nullptr;
  QButtonGroup* sizeGroup_ = nullptr;
  QPushButton* aspectButton_ = nullptr;
  QPushButton* setButton_ = nullptr;

  /// Every control with its tab index, in creation order.
  QList<QPair<int, QWidget*>> tabTable_;
};

}  // namespace zelvar::ui
