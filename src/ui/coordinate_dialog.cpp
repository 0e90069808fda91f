#include "ui/coordinate_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cmath>

#include "core/deep_view.h"
#include "core/deep_view_step.h"
#include "core/number_text.h"
#include "core/settings.h"
#include "core/view.h"
#include "ui/dialogs.h"
#include "ui/object_names.h"
#include "ui/program_look.h"
#include "ui/twips_layout.h"
#include "ui/window_placement.h"

namespace zelvar::ui {

namespace {

const QColor kEnabledBoxColor(255, 255, 255);
const QColor kDisabledBoxColor(192, 192, 192);
// The text of a disabled box: dark enough to read on kDisabledBoxColor
// (contrast 5.7 : 1, above the 4.5 : 1 that legible text needs), where the
// style's own disabled text would be grey on grey.
const QColor kDisabledTextColor(64, 64, 64);

// The background of an input box, the same in every state so that a
// disabled box shows the grey it was given rather than the style's own.
void SetBoxBackground(QLineEdit* box, const QColor& color) {
  QPalette palette = box->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Base, color);
  }
  box->setPalette(palette);
}

void KeepDisabledTextLegible(QLineEdit* box) {
  QPalette palette = box->palette();
  palette.setColor(QPalette::Disabled, QPalette::Text, kDisabledTextColor);
  box->setPalette(palette);
}

// Fills a box the user has not typed into: the text shown from its
// beginning, so that a number longer than the box shows its sign and first
// digits.
void ShowText(QLineEdit* box, const QString& text) {
  box->setText(text);
  box->setCursorPosition(0);
}

// Keeps a box's beginning in view when it takes the focus. Qt selects the
// whole text then (with Tab, and for the first box when the dialog opens)
// and puts the cursor at its end, which scrolls a long number to its last
// digits; the same selection is made here with the cursor at the start.
class StartInView : public QObject {
 public:
  explicit StartInView(QLineEdit* box) : QObject(box), box_(box) { box->installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != box_ || event->type() != QEvent::FocusIn) return false;
    static_cast<QObject*>(box_)->event(event);
    const auto length = static_cast<int>(box_->text().size());
    if (length > 0 && box_->selectedText() == box_->text()) box_->setSelection(length, -length);
    return true;
  }

 private:
  QLineEdit* box_;
};

// The option button that Tab stops at in its group: a group with a selected
// button is one stop, at the selected button; the others are reached with
// the arrow keys.
bool SkippedByTab(QWidget* widget) {
  auto* button = qobject_cast<QRadioButton*>(widget);
  if (button == nullptr || button->group() == nullptr || button->isChecked()) return false;
  return button->group()->checkedButton() != nullptr;
}

// Selects `chosen` in its group and clears the others; with no button chosen
// (a value the dialog does not offer) every button of the group is cleared.
void SelectInGroup(QButtonGroup* group, QAbstractButton* chosen) {
  if (chosen != nullptr) {
    chosen->setChecked(true);
    return;
  }
  group->setExclusive(false);
  for (QAbstractButton* b : group->buttons()) b->setChecked(false);
  group->setExclusive(true);
}

// The captions were measured for MS PGothic; a substitute face can run
// wider. Rather than cut a caption off, it is narrowed just enough to fit its
// box at the same size and place.
void FitCaption(QLabel* label) {
  const int needed = label->fontMetrics().horizontalAdvance(label->text());
  if (needed <= label->width()) return;
  QFont narrower = label->font();
  narrower.setStretch(std::max(50, 100 * label->width() / needed));
  label->setFont(narrower);
}

double ReadNumber(const QLineEdit* box) {
  return ParseNumber(box->text().toStdString());
}

void ShowNumber(QLineEdit* box, double value) {
  ShowText(box, QString::fromStdString(NumberText(value)));
}

}  // namespace

CoordinateDialog::CoordinateDialog(RenderSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
  setObjectName(kCoordinateDialogName);
  setWindowTitle("Coordinate setting");
  // An ordinary frame: minimise and maximise boxes beside the close box.
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setFont(ProgramFont(9.75));
  // The layout is fixed: a fixed size, so that maximising cannot turn the
  // dialog into a large empty surface.
  setFixedSize(TwipsRect(0, 0, 5940, 4575).size());
  createControls();
  setTabOrderFromTable();
  load();
  // Handlers are connected after the load step, which only mirrors what the
  // settings already hold, so nothing is written while loading.
  connectHandlers();
  for (QLineEdit* b :
       {realStartEdit_, realEndEdit_, imagStartEdit_, imagEndEdit_, colorFileEdit_}) {
    new StartInView(b);
  }
  realStartEdit_->setFocus();
}

void CoordinateDialog::createControls() {
  auto label = [this](const char* name, const char* text, QRect rect, Qt::Alignment align,
                      int tab) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    l->setGeometry(rect);
    l->setAlignment(align | Qt::AlignTop);
    FitCaption(l);
    tabTable_.append({tab, l});
  };
  auto box = [this](const char* name, const char* text, QRect rect, int tab) {
    auto* b = new QLineEdit(text, this);
    b->setObjectName(name);
    b->setGeometry(rect);
    tabTable_.append({tab, b});
    return b;
  };
  auto option = [this](QWidget* group, const char* name, const char* text, QRect rect, int tab) {
    auto* o = new QRadioButton(text, group);
    o->setObjectName(name);
    o->setGeometry(rect);
    tabTable_.append({tab, o});
    return o;
  };
  auto container = [this](const char* name, QRect rect, int tab) {
    auto* c = new QWidget(this);
    c->setObjectName(name);
    c->setGeometry(rect);
    tabTable_.append({tab, c});
    return c;
  };
  auto button = [this](const char* name, const char* text, QRect rect, int tab) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setGeometry(rect);
    // No button answers Enter, not even the focused one.
    b->setAutoDefault(false);
    b->setDefault(false);
    tabTable_.append({tab, b});
    return b;
  };

  const Qt::Alignment right = Qt::AlignRight;
  label(kRealLabel, "Real part of a complex plane=", TwipsRect(120, 120, 2895, 255), right, 0);
  realStartEdit_ = box(kRealStartBox, "-1.255", TwipsRect(3120, 120, 1215, 270), 1);
  label(kRealToLabel, "to", TwipsRect(4320, 120, 255, 255), Qt::AlignHCenter, 2);
  realEndEdit_ = box(kRealEndBox, "-1.253", TwipsRect(4560, 120, 1215, 270), 3);
  label(kImaginaryLabel, "Imaginary part of a complex plane=", TwipsRect(120, 600, 2895, 255),
        right, 4);
  imagStartEdit_ = box(kImagStartBox, "0.0237", TwipsRect(3120, 600, 1215, 270), 5);
  label(kImagToLabel, "to", TwipsRect(4320, 600, 255, 255), Qt::AlignHCenter, 7);
  imagEndEdit_ = box(kImagEndBox, "0.0257", TwipsRect(4560, 600, 1215, 270), 6);

  label(kRepeatLabel, "Max. repetition number of times=", TwipsRect(120, 1080, 2895, 255), right,
        8);
  QWidget* maxRepeatBox = container("picKai", TwipsRect(3120, 960, 2535, 375), 21);
  maxRepeat511Button_ =
      option(maxRepeatBox, kRepeat512Option, "512", TwipsRect(0, 120, 1215, 180), 22);
  maxRepeat255Button_ =
      option(maxRepeatBox, kRepeat256Option, "256", TwipsRect(1320, 120, 1095, 180), 23);

  label(kFunctionLabel, "Function=", TwipsRect(120, 1680, 2895, 255), right, 14);
  exponent2Button_ =
      option(this, kExponent2Option, "z^2 + C", TwipsRect(3120, 1560, 1215, 180), 10);
  exponent3Button_ =
      option(this, kExponent3Option, "z^3 + C", TwipsRect(4440, 1560, 1215, 180), 11);
  exponent4Button_ =
      option(this, kExponent4Option, "z^4 + C", TwipsRect(3120, 1920, 1335, 180), 30);
  exponent6Button_ =
      option(this, kExponent6Option, "z^6 + C", TwipsRect(4440, 1920, 1215, 180), 31);

  label(kSizeLabel, "Screen size=", TwipsRect(120, 2520, 2895, 255), right, 15);
  QWidget* sizeBox = container("picSize", TwipsRect(3000, 2400, 2895, 615), 16);
  size640Button_ = option(sizeBox, kSize640Option, "640x480", TwipsRect(120, 0, 1215, 255), 17);
  size1024Button_ = option(sizeBox, kSize1024Option, "1024x768", TwipsRect(1440, 0, 1335, 255), 19);
  size800Button_ = option(sizeBox, kSize800Option, "800x600", TwipsRect(120, 360, 1215, 255), 18);
  size1280Button_ =
      option(sizeBox, kSize1280Option, "1280x960", TwipsRect(1440, 360, 1335, 255), 20);

  label(kColorFileLabel, "Color data file name=", TwipsRect(120, 3120, 2895, 255), right, 12);
  colorFileEdit_ = box(kColorFileBox, "COLOR.DAT", TwipsRect(3120, 3120, 1455, 270), 13);
  monoCheck_ = new QCheckBox("B/W", this);
  monoCheck_->setObjectName(kMonoCheck);
  monoCheck_->setGeometry(TwipsRect(4800, 3120, 735, 255));
  tabTable_.append({32, monoCheck_});

  label(kBackgroundLabel, "Background color(R,G,B)=", TwipsRect(120, 3600, 2895, 255), right, 25);
  backgroundRedEdit_ = box(kBackgroundRedBox, "0", TwipsRect(3120, 3600, 615, 270), 26);
  backgroundGreenEdit_ = box(kBackgroundGreenBox, "0", TwipsRect(3840, 3600, 615, 270), 27);
  backgroundBlueEdit_ = box(kBackgroundBlueBox, "0", TwipsRect(4560, 3600, 615, 270), 28);
  backgroundSwatch_ = container("picbackcolor", TwipsRect(5280, 3600, 495, 255), 29);
  backgroundSwatch_->setAutoFillBackground(true);

  aspectButton_ = button(kAspectButton, "Aspect ADJ", TwipsRect(3120, 4080, 1335, 375), 24);
  setButton_ = button(kSetButton, "Set", TwipsRect(4560, 4080, 1215, 375), 9);

  // Explicit groups: Qt's automatic exclusivity looks at all buttons below
  // the parent, nested containers included, which would tie the exponent
  // buttons on the dialog to those inside maxRepeatBox and sizeBox.
  auto group = [this](std::initializer_list<QRadioButton*> buttons) {
    auto* g = new QButtonGroup(this);
    for (QRadioButton* b : buttons) g->addButton(b);
    return g;
  };
  exponentGroup_ = group({exponent2Button_, exponent3Button_, exponent4Button_, exponent6Button_});
  maxRepeatGroup_ = group({maxRepeat511Button_, maxRepeat255Button_});
  sizeGroup_ = group({size640Button_, size800Button_, size1024Button_, size1280Button_});

  // Design states: the first button of each group selected, the coordinate
  // and file boxes white, the background boxes in the default colour.
  maxRepeat511Button_->setChecked(true);
  exponent2Button_->setChecked(true);
  size1024Button_->setChecked(true);
  for (QLineEdit* b :
       {realStartEdit_, realEndEdit_, imagStartEdit_, imagEndEdit_, colorFileEdit_}) {
    SetBoxBackground(b, kEnabledBoxColor);
  }
  SetBoxBackground(backgroundGreenEdit_, kEnabledBoxColor);
  SetBoxBackground(backgroundBlueEdit_, kEnabledBoxColor);
  for (QLineEdit* b : {colorFileEdit_, backgroundGreenEdit_, backgroundBlueEdit_}) {
    KeepDisabledTextLegible(b);
  }
}

void CoordinateDialog::setTabOrderFromTable() {
  QList<QPair<int, QWidget*>> order = tabTable_;
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // Labels and the plain containers take no focus; the chain links the rest
  // in the order of their tab indexes (a container's index places its
  // buttons).
  QWidget* previous = nullptr;
  for (const auto& [index, widget] : order) {
    if (widget->focusPolicy() == Qt::NoFocus) continue;
    if (previous != nullptr) QWidget::setTabOrder(previous, widget);
    previous = widget;
  }
}

std::array<QLineEdit*, 4> CoordinateDialog::coordinateBoxes() const {
  return {realStartEdit_, realEndEdit_, imagStartEdit_, imagEndEdit_};
}

void CoordinateDialog::load() {
  if (settings_.precise.empty()) {
    ShowNumber(realStartEdit_, settings_.realStart);
    ShowNumber(realEndEdit_, settings_.realEnd);
    ShowNumber(imagStartEdit_, settings_.imagStart);
    ShowNumber(imagEndEdit_, settings_.imagEnd);
  } else {
    // A view finer than a double: its edges with every digit it needs, the
    // box showing their beginning.
    const PreciseEdges& p = settings_.precise;
    const std::array<std::string, 4> texts = {p.realStart, p.realEnd, p.imagStart, p.imagEnd};
    const std::array<QLineEdit*, 4> boxes = coordinateBoxes();
    for (std::size_t i = 0; i < 4; ++i) {
      loadedTexts_[i] = QString::fromStdString(texts[i]);
      ShowText(boxes[i], loadedTexts_[i]);
    }
  }
  ShowText(colorFileEdit_, QFile::decodeName(QByteArray::fromStdString(settings_.colorFile)));

  const bool mono = settings_.mono;
  monoCheck_->setChecked(mono);
  applyMonoLook(mono);
  repaintSwatch();

  const int exponent = settings_.exponent;
  SelectInGroup(exponentGroup_, exponent == 2   ? exponent2Button_
                                : exponent == 3 ? exponent3Button_
                                : exponent == 4 ? exponent4Button_
                                : exponent == 6 ? exponent6Button_
                                                : nullptr);
  // Any count other than 511 is shown as "256".
  SelectInGroup(maxRepeatGroup_,
                settings_.maxRepeat == 511 ? maxRepeat511Button_ : maxRepeat255Button_);
  // Only the width is consulted; the height always comes with it.
  const int width = settings_.width;
  SelectInGroup(sizeGroup_, width == 640    ? size640Button_
                            : width == 800  ? size800Button_
                            : width == 1024 ? size1024Button_
                            : width == 1280 ? size1280Button_
                                            : nullptr);
  // The background boxes keep their design text "0": the stored colour
  // shows only in the swatch until the user edits a box.
}

void CoordinateDialog::connectHandlers() {
  // clicked() comes from the user (mouse, Space, arrow keys in a group),
  // never from the load step's setChecked().
  auto writes = [this](QRadioButton* button, auto write) {
    connect(button, &QRadioButton::clicked, this, [this, write] { write(settings_); });
  };
  writes(exponent2Button_, [](RenderSettings& s) { s.exponent = 2; });
  writes(exponent3Button_, [](RenderSettings& s) { s.exponent = 3; });
  writes(exponent4Button_, [](RenderSettings& s) { s.exponent = 4; });
  writes(exponent6Button_, [](RenderSettings& s) { s.exponent = 6; });
  writes(maxRepeat511Button_, [](RenderSettings& s) { s.maxRepeat = 511; });
  writes(maxRepeat255Button_, [](RenderSettings& s) { s.maxRepeat = 255; });
  writes(size640Button_, [](RenderSettings& s) { s.width = 640, s.height = 480; });
  writes(size800Button_, [](RenderSettings& s) { s.width = 800, s.height = 600; });
  writes(size1024Button_, [](RenderSettings& s) { s.width = 1024, s.height = 768; });
  writes(size1280Button_, [](RenderSettings& s) { s.width = 1280, s.height = 960; });

  connect(monoCheck_, &QCheckBox::clicked, this, [this] {
    const bool mono = monoCheck_->isChecked();
    settings_.mono = mono;
    applyMonoLook(mono);
    repaintSwatch();
  });

  connect(backgroundRedEdit_, &QLineEdit::textChanged, this,
          [this](const QString& text) { backgroundBoxChanged(settings_.backgroundRed, text); });
  connect(backgroundGreenEdit_, &QLineEdit::textChanged, this,
          [this](const QString& text) { backgroundBoxChanged(settings_.backgroundGreen, text); });
  connect(backgroundBlueEdit_, &QLineEdit::textChanged, this,
          [this](const QString& text) { backgroundBoxChanged(settings_.backgroundBlue, text); });

  connect(aspectButton_, &QPushButton::clicked, this, &CoordinateDialog::aspectClicked);
  connect(setButton_, &QPushButton::clicked, this, &CoordinateDialog::setClicked);
}

void CoordinateDialog::applyMonoLook(bool mono) {
  for (QLineEdit* b : {colorFileEdit_, backgroundGreenEdit_, backgroundBlueEdit_}) {
    b->setEnabled(!mono);
    SetBoxBackground(b, mono ? kDisabledBoxColor : kEnabledBoxColor);
  }
}

void CoordinateDialog::repaintSwatch() {
  const PackedColor c = EffectiveBackground(settings_);
  QPalette palette = backgroundSwatch_->palette();
  palette.setColor(QPalette::Window, QColor(RedOf(c), GreenOf(c), BlueOf(c)));
  backgroundSwatch_->setPalette(palette);
}

void CoordinateDialog::backgroundBoxChanged(double& component, const QString& text) {
  const double v = std::floor(ParseNumber(text.toStdString()));
  component = v;
  // "Not above 0" also catches a NaN, which no clamp below would.
  if (!(component > 0)) component = 0;
  if (component >= 255) component = 255;
  repaintSwatch();
}

void CoordinateDialog::storeCoordinates() {
  const std::array<QLineEdit*, 4> boxes = coordinateBoxes();
  bool precise = !settings_.precise.empty();
  for (QLineEdit* box : boxes) {
    const std::string text = box->text().trimmed().toStdString();
    precise = precise || (IsEdgeText(text) && NeedsPreciseEdge(text));
  }
  if (!precise) {
    settings_.realStart = ReadNumber(realStartEdit_);
    settings_.realEnd = ReadNumber(realEndEdit_);
    settings_.imagStart = ReadNumber(imagStartEdit_);
    settings_.imagEnd = ReadNumber(imagEndEdit_);
    return;
  }
  std::array<std::string, 4> texts;
  for (std::size_t i = 0; i < 4; ++i) {
    const QString shown = boxes[i]->text();
    const std::string text = shown.trimmed().toStdString();
    if (!loadedTexts_[i].isEmpty() && shown == loadedTexts_[i]) {
      texts[i] = loadedTexts_[i].toStdString();
    } else if (IsEdgeText(text)) {
      texts[i] = StoredEdgeText(text);
    } else {
      // Anything else is read as the box has always read a number.
      texts[i] = ExactDecimal(ReadNumber(boxes[i]));
    }
  }
  View view = ViewOf(settings_);
  SetEdgeTexts(&view, texts);
  SetPlane(settings_, view.plane);
  settings_.precise = view.precise;
  // The texts as stored are what the boxes hold from now on.
  if (!settings_.precise.empty()) {
    const PreciseEdges& p = settings_.precise;
    loadedTexts_ = {QString::fromStdString(p.realStart), QString::fromStdString(p.realEnd),
                    QString::fromStdString(p.imagStart), QString::fromStdString(p.imagEnd)};
  }
}

void CoordinateDialog::aspectClicked() {
  // The typed coordinates are stored at once; the adjusted real range goes
  // only into the boxes and reaches the settings when "Set" reads them.
  storeCoordinates();
  if (!settings_.precise.empty()) {
    const PreciseEdges& p = settings_.precise;
    const std::array<std::string, 2> real =
        AspectRealTexts({p.realStart, p.realEnd, p.imagStart, p.imagEnd});
    if (real[0].empty()) return;
    loadedTexts_[0].clear();
    loadedTexts_[1].clear();
    ShowText(realStartEdit_, QString::fromStdString(real[0]));
    ShowText(realEndEdit_, QString::fromStdString(real[1]));
    return;
  }
  const double centre = (settings_.realStart + settings_.realEnd) / 2;
  const double half = (settings_.imagEnd - settings_.imagStart) * 2 / 3;
  ShowNumber(realStartEdit_, centre - half);
  // From the stored values, not read back from the rewritten txtRes.
  ShowNumber(realEndEdit_, centre + half);
}

void CoordinateDialog::setClicked() {
  storeCoordinates();
  settings_.colorFile = QFile::encodeName(colorFileEdit_->text()).toStdString();
  accept();
}

void CoordinateDialog::keyPressEvent(QKeyEvent* event) {
  // QDialog would close on Esc and press a default button on Enter; this
  // dialog has neither role, so the keys are left unhandled.
  switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter: QWidget::keyPressEvent(event); return;
    default: QDialog::keyPressEvent(event);
  }
}

bool CoordinateDialog::focusNextPrevChild(bool next) {
  // The focus chain holds every control; Tab and Shift+Tab pass over the
  // unselected buttons of an option group, as the arrow keys move within it.
  QWidget* from = focusWidget() != nullptr ? focusWidget() : this;
  for (QWidget* w = next ? from->nextInFocusChain() : from->previousInFocusChain(); w != from;
       w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
    const bool takesTab = w->window() == this && (w->focusPolicy() & Qt::TabFocus) &&
                          w->isVisibleTo(this) && w->isEnabled();
    if (takesTab && !SkippedByTab(w)) {
      w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return true;
    }
  }
  return false;
}

void CoordinateDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) CentreOnScreen(this);
}

void ShowCoordinateDialog(QWidget* parent, RenderSettings& settings) {
  // On the heap and watched: should the parent go away while the dialog
  // waits in exec(), the parent deletes it and it must not be deleted twice.
  QPointer<CoordinateDialog> dialog = new CoordinateDialog(settings, parent);
  dialog->exec();
  delete dialog;
}

}  // namespace zelvar::ui
