// The coordinate setting dialog driven as a user drives it: typing into its
// boxes, clicking its buttons, closing it with "Set" or the close box, and
// checking what reached the settings and what the dialog shows.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "core/deep_view.h"
#include "core/number_text.h"
#include "core/settings.h"
#include "core/view.h"
#include "support/dialog_driver.h"
#include "ui/dialogs.h"
#include "ui/object_names.h"
#include "ui/program_look.h"

using zelvar::RenderSettings;
using zelvar::test::ClickIndicator;
using zelvar::test::DriveDialog;
using zelvar::test::ShownColor;
using zelvar::test::TypeInto;

namespace {

// Finds a line edit of the dialog by object name; null when none matches.
QLineEdit* Box(QDialog* d, const char* name) {
  return d->findChild<QLineEdit*>(name);
}
QRadioButton* Option(QDialog* d, const char* name) {
  return d->findChild<QRadioButton*>(name);
}
QPushButton* Button(QDialog* d, const char* name) {
  return d->findChild<QPushButton*>(name);
}
QCheckBox* Mono(QDialog* d) {
  return d->findChild<QCheckBox*>(zelvar::ui::kMonoCheck);
}
// The background colour swatch, found by its literal object name because it has no named constant.
QWidget* Swatch(QDialog* d) {
  return d->findChild<QWidget*>("picbackcolor");
}

// The contrast ratio of two colours as WCAG defines it, from their relative
// luminance: (lighter + 0.05) / (darker + 0.05).
double ContrastRatio(const QColor& a, const QColor& b) {
  // Each channel is linearised, then weighted, with green counting most. White gives 1 and black
  // 0, so white on black has the largest ratio: (1 + 0.05) / (0 + 0.05) = 21.
  auto luminance = [](const QColor& c) {
    auto linear = [](double v) {
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  // Argument order does not matter: the lighter luminance always goes on top, so the ratio is at
  // least 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Whether the box, as painted, shows the start of its text: the cursor is
// at the first character and that character is at the box's left edge.
bool ShowsItsBeginning(QLineEdit* box) {
  box->grab();  // the scroll position is worked out when the box paints
  // The cursor rectangle is in the box's own coordinates, so a centre x in [0, 8) means the text
  // has not been scrolled left.
  const QRect cursor = box->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  return box->cursorPosition() == 0 && cursor.center().x() >= 0 && cursor.center().x() < 8;
}

// The names of the widgets the focus visits with `count` presses of `key`,
// starting with the one that has it.
QStringList TabWalk(QDialog* d, Qt::Key key, int count) {
  // The walk records the starting focus widget too, so `count` presses give count + 1 names.
  QStringList visited = {d->focusWidget()->objectName()};
  for (int i = 0; i < count; ++i) {
    // Backtab is sent with Shift held, as the keyboard produces it.
    QTest::keyClick(d->focusWidget(), key,
                    key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    visited << d->focusWidget()->objectName();
  }
  return visited;
}

// Opens the dialog on `settings` through the menu's entry point, runs `step`
// inside it and checks that the step ran and the dialog is gone afterwards.
void WithDialog(RenderSettings& settings, std::function<void(QDialog*)> step) {
  // Armed before the call that opens the dialog, because that call blocks in the dialog's exec()
  // until it closes.
  auto ran = DriveDialog(zelvar::ui::kCoordinateDialogName, std::move(step));
  zelvar::ui::ShowCoordinateDialog(nullptr, settings);
  // A false flag means that no dialog appeared before the poll gave up, or that the dialog had
  // another name.
  QVERIFY(*ran);
  // No modal window may stay open, or the next test's poll would find it instead of its own
  // dialog.
  QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

}  // namespace

class CoordinateDialogTest : public QObject {
  Q_OBJECT

 private slots:
  // Installs the program's font substitutions once, before any dialog opens, so the label-width
  // and font-size checks see them.
  void initTestCase() { zelvar::ui::InstallFontSubstitutions(); }

  void firstOpeningShowsTheDefaults() {
    RenderSettings settings;
    WithDialog(settings, [](QDialog* d) {
      QCOMPARE(d->windowTitle(), QString("Coordinate setting"));
      QCOMPARE(Box(d, zelvar::ui::kRealStartBox)->text(), QString("-1.255"));
      QCOMPARE(Box(d, zelvar::ui::kRealEndBox)->text(), QString("-1.253"));
      // The imaginary defaults show a leading space where the real ones show a minus sign, and
      // they drop the zero before the point.
      QCOMPARE(Box(d, zelvar::ui::kImagStartBox)->text(), QString(" .0237"));
      QCOMPARE(Box(d, zelvar::ui::kImagEndBox)->text(), QString(" .0257"));
      QCOMPARE(Box(d, zelvar::ui::kColorFileBox)->text(), QString("COLOR.DAT"));
      // Each of the three option groups starts on one button: exponent 2, 512 repeats and size
      // 1024.
      for (const char* name : {zelvar::ui::kExponent2Option, zelvar::ui::kRepeat512Option,
                               zelvar::ui::kSize1024Option}) {
        QVERIFY2(Option(d, name)->isChecked(), name);
      }
      for (const char* name :
           {zelvar::ui::kExponent3Option, zelvar::ui::kExponent4Option,
            zelvar::ui::kExponent6Option, zelvar::ui::kRepeat256Option, zelvar::ui::kSize640Option,
            zelvar::ui::kSize800Option, zelvar::ui::kSize1280Option}) {
        QVERIFY2(!Option(d, name)->isChecked(), name);
      }
      QVERIFY(!Mono(d)->isChecked());
      for (const char* name : {zelvar::ui::kBackgroundRedBox, zelvar::ui::kBackgroundGreenBox,
                               zelvar::ui::kBackgroundBlueBox}) {
        QCOMPARE(Box(d, name)->text(), QString("0"));
        QVERIFY(Box(d, name)->isEnabled());
      }
      QCOMPARE(ShownColor(Swatch(d)), QColor(0, 0, 0));
      // Focus starts in the first real box, the first stop of the tab order.
      QCOMPARE(d->focusWidget(), Box(d, zelvar::ui::kRealStartBox));
      // close() takes the close-box path, which stores no typed coordinate or file name (see
      // closeBoxDropsUnwrittenBoxes).
      d->close();
    });
  }

  void layoutFollowsTheDesign() {
    RenderSettings settings;
    WithDialog(settings, [](QDialog* d) {
      // 5940 x 4575 twips at 15 twips per pixel gives 396 x 305.
      QCOMPARE(d->size(), QSize(396, 305));  // 5940 x 4575 twips
      QVERIFY(d->windowFlags() & Qt::WindowMinimizeButtonHint);
      QVERIFY(d->windowFlags() & Qt::WindowMaximizeButtonHint);
      QCOMPARE(Box(d, zelvar::ui::kRealStartBox)->geometry(), QRect(208, 8, 81, 18));
      QCOMPARE(
          d->findChild<QLabel*>(zelvar::ui::kRealLabel)->alignment() & Qt::AlignHorizontal_Mask,
          Qt::AlignRight);
      QCOMPARE(Button(d, zelvar::ui::kSetButton)->geometry(), QRect(304, 272, 81, 25));
      // Option buttons inside the containers are placed relative to them.
      QWidget* picKai = d->findChild<QWidget*>("picKai");
      // The repeat buttons sit in the container picKai and the size buttons in picSize, while the
      // exponent buttons are direct children of the dialog, so their geometries are relative to
      // different parents.
      QCOMPARE(Option(d, zelvar::ui::kRepeat256Option)->parentWidget(), picKai);
      QCOMPARE(Option(d, zelvar::ui::kRepeat256Option)->geometry(), QRect(88, 8, 73, 12));
      QCOMPARE(Option(d, zelvar::ui::kSize1280Option)->parentWidget(),
               d->findChild<QWidget*>("picSize"));
      QCOMPARE(Option(d, zelvar::ui::kSize1280Option)->geometry(), QRect(96, 24, 89, 17));
      QCOMPARE(Option(d, zelvar::ui::kExponent2Option)->parentWidget(), d);
      // 9.75 points is the size checked on this box and on every label.
      QCOMPARE(Box(d, zelvar::ui::kRealStartBox)->font().pointSizeF(), 9.75);
      // Every caption shows whole in its box, whatever face stands in.
      for (QLabel* label : d->findChildren<QLabel*>()) {
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                 qPrintable(label->objectName()));
        QCOMPARE(label->font().pointSizeF(), 9.75);
      }

      // Tab visits the controls in the order of their tab indexes.
      const QStringList expected = {zelvar::ui::kRealStartBox,       zelvar::ui::kRealEndBox,
                                    zelvar::ui::kImagStartBox,       zelvar::ui::kImagEndBox,
                                    zelvar::ui::kSetButton,          zelvar::ui::kExponent2Option,
                                    zelvar::ui::kExponent3Option,    zelvar::ui::kColorFileBox,
                                    zelvar::ui::kSize640Option,      zelvar::ui::kSize800Option,
                                    zelvar::ui::kSize1024Option,     zelvar::ui::kSize1280Option,
                                    zelvar::ui::kRepeat512Option,    zelvar::ui::kRepeat256Option,
                                    zelvar::ui::kAspectButton,       zelvar::ui::kBackgroundRedBox,
                                    zelvar::ui::kBackgroundGreenBox, zelvar::ui::kBackgroundBlueBox,
                                    zelvar::ui::kExponent4Option,    zelvar::ui::kExponent6Option,
                                    zelvar::ui::kMonoCheck};
      // Walks once around the focus chain, keeping only widgets that accept Tab focus; the cap of
      // 40 ends the loop if the chain never returns to the start box.
      QStringList chain;
      QWidget* w = Box(d, zelvar::ui::kRealStartBox);
      do {
        if (w->focusPolicy() & Qt::TabFocus) chain << w->objectName();
        w = w->nextInFocusChain();
      } while (w != Box(d, zelvar::ui::kRealStartBox) && chain.size() < 40);
      QCOMPARE(chain, expected);

      // No button takes Enter.
      for (QPushButton* b : d->findChildren<QPushButton*>()) {
        // Neither autoDefault nor default may be set, so Enter in a box triggers no button;
        // escapeAndEnterDoNotClose checks the same with keys.
        QVERIFY2(!b->autoDefault() && !b->isDefault(), qPrintable(b->objectName()));
      }
      // Centred on the screen.
      const QPoint screenCentre = d->screen()->geometry().center();
      // A tolerance of 2 pixels in Manhattan distance allows for rounding of the centre.
      QVERIFY((d->frameGeometry().center() - screenCentre).manhattanLength() <= 2);
      d->close();
    });
  }

  // Each row types one text into one background box. `stored` is the component expected after
  // closing: a whole number clamped to 0..255, with the text read as a leading number and &H as
  // hexadecimal (&H7F is 7 × 16 + 15 = 127).
  void backgroundBoxStoresClampedWholeNumber_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::newRow("above 255") << zelvar::ui::kBackgroundRedBox << "300" << 255.0;
    QTest::newRow("exactly 255") << zelvar::ui::kBackgroundGreenBox << "255" << 255.0;
    QTest::newRow("negative") << zelvar::ui::kBackgroundRedBox << "-7" << 0.0;
    QTest::newRow("no number") << zelvar::ui::kBackgroundBlueBox << "abc" << 0.0;
    QTest::newRow("emptied") << zelvar::ui::kBackgroundRedBox << "" << 0.0;
    QTest::newRow("fraction rounds down") << zelvar::ui::kBackgroundGreenBox << "12.9" << 12.0;
    // -0.5 rounds down to -1, which the clamp raises to 0.
    QTest::newRow("small negative floors to -1") << zelvar::ui::kBackgroundBlueBox << "-0.5" << 0.0;
    QTest::newRow("number then junk") << zelvar::ui::kBackgroundRedBox << "77x" << 77.0;
    QTest::newRow("hexadecimal") << zelvar::ui::kBackgroundGreenBox << "&H7F" << 127.0;
  }

  void backgroundBoxStoresClampedWholeNumber() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(double, stored);
    RenderSettings settings;
    // All three components start at 50, so the two untouched ones must still add up to 100 after
    // the edit.
    settings.backgroundRed = settings.backgroundGreen = settings.backgroundBlue = 50;
    WithDialog(settings, [&](QDialog* d) {
      TypeInto(Box(d, qPrintable(box)), typed);
      // The box keeps exactly what was typed.
      QCOMPARE(Box(d, qPrintable(box))->text(), typed);
      // Closing with the close box still stores the background box, unlike the coordinate boxes
      // and the file name.
      d->close();
    });
    // Picks the component that matches the box under test; any box that is not red or green is
    // taken as blue.
    const double component = box == zelvar::ui::kBackgroundRedBox     ? settings.backgroundRed
                             : box == zelvar::ui::kBackgroundGreenBox ? settings.backgroundGreen
                                                                      : settings.backgroundBlue;
    QCOMPARE(component, stored);
    // The other two components are untouched.
    QCOMPARE(
        settings.backgroundRed + settings.backgroundGreen + settings.backgroundBlue - component,
        100.0);
  }

  void swatchFollowsBlackAndWhite() {
    RenderSettings settings;
    WithDialog(settings, [&](QDialog* d) {
      TypeInto(Box(d, zelvar::ui::kBackgroundRedBox), "128");
      TypeInto(Box(d, zelvar::ui::kBackgroundGreenBox), "0");
      TypeInto(Box(d, zelvar::ui::kBackgroundBlueBox), "255");
      // Before B/W is ticked, the swatch shows the three boxes as typed.
      QCOMPARE(ShownColor(Swatch(d)), QColor(128, 0, 255));

      // Ticking B/W writes settings.mono at once, while the dialog is still open.
      ClickIndicator(Mono(d));
      QCOMPARE(settings.mono, true);
      // With B/W on, the swatch is grey at the red box's level, so 128 becomes (128, 128, 128).
      QCOMPARE(ShownColor(Swatch(d)), QColor(128, 128, 128));
      for (const char* name : {zelvar::ui::kColorFileBox, zelvar::ui::kBackgroundGreenBox,
                               zelvar::ui::kBackgroundBlueBox}) {
        // The file box and the green and blue boxes are disabled and greyed to 192, but they keep
        // their text.
        QVERIFY2(!Box(d, name)->isEnabled(), name);
        QCOMPARE(Box(d, name)->palette().color(QPalette::Disabled, QPalette::Base),
                 QColor(192, 192, 192));
      }
      QCOMPARE(Box(d, zelvar::ui::kBackgroundBlueBox)->text(), QString("255"));
      QVERIFY(Box(d, zelvar::ui::kBackgroundRedBox)->isEnabled());

      // While B/W is on, the red box is the grey level.
      TypeInto(Box(d, zelvar::ui::kBackgroundRedBox), "200");
      QCOMPARE(ShownColor(Swatch(d)), QColor(200, 200, 200));

      // Unticking restores the colour from all three boxes: the new red 200 with the green 0 and
      // blue 255 typed earlier.
      ClickIndicator(Mono(d));
      QCOMPARE(settings.mono, false);
      QCOMPARE(ShownColor(Swatch(d)), QColor(200, 0, 255));
      for (const char* name : {zelvar::ui::kColorFileBox, zelvar::ui::kBackgroundGreenBox,
                               zelvar::ui::kBackgroundBlueBox}) {
        QVERIFY2(Box(d, name)->isEnabled(), name);
        QCOMPARE(Box(d, name)->palette().color(QPalette::Active, QPalette::Base),
                 QColor(255, 255, 255));
      }
      d->close();
    });
    // The close box stores all three components, including red, which was changed while B/W was
    // on.
    QCOMPARE(settings.backgroundRed, 200.0);
    QCOMPARE(settings.backgroundGreen, 0.0);
    QCOMPARE(settings.backgroundBlue, 255.0);
  }

  void reopeningShowsStoredColourButZeroTexts() {
    RenderSettings settings;
    WithDialog(settings, [](QDialog* d) {
      TypeInto(Box(d, zelvar::ui::kBackgroundRedBox), "100");
      // Set closes the dialog and stores the red component, 100.
      QTest::mouseClick(Button(d, zelvar::ui::kSetButton), Qt::LeftButton);
    });
    QCOMPARE(settings.backgroundRed, 100.0);
    WithDialog(settings, [](QDialog* d) {
      // On reopening, the background boxes show 0 rather than the stored value, while the swatch
      // shows the stored colour (100, 0, 0).
      QCOMPARE(Box(d, zelvar::ui::kBackgroundRedBox)->text(), QString("0"));
      QCOMPARE(ShownColor(Swatch(d)), QColor(100, 0, 0));
      d->close();
    });
    // Closing without typing keeps the stored 100, even though the box showed 0.
    QCOMPARE(settings.backgroundRed, 100.0);
  }

  void loadMirrorsStoredSettings() {
    RenderSettings settings;
    settings.exponent = 6;
    // 255 repeats maps to the 256 option; optionButtonWritesAtOnce checks the reverse direction.
    settings.maxRepeat = 255;
    settings.width = 800;
    settings.height = 600;
    settings.mono = true;
    settings.backgroundRed = 30;
    settings.backgroundBlue = 200;
    // The leading and trailing spaces check that the box shows and stores the name without
    // trimming.
    settings.colorFile = " my colours.dat ";
    settings.realStart = -0.5;
    WithDialog(settings, [](QDialog* d) {
      QVERIFY(Option(d, zelvar::ui::kExponent6Option)->isChecked());
      QVERIFY(!Option(d, zelvar::ui::kExponent2Option)->isChecked());
      QVERIFY(Option(d, zelvar::ui::kRepeat256Option)->isChecked());
      QVERIFY(!Option(d, zelvar::ui::kRepeat512Option)->isChecked());
      QVERIFY(Option(d, zelvar::ui::kSize800Option)->isChecked());
      QVERIFY(!Option(d, zelvar::ui::kSize1024Option)->isChecked());
      QVERIFY(Mono(d)->isChecked());
      // Numbers are shown without the leading zero, so -0.5 appears as -.5.
      QCOMPARE(Box(d, zelvar::ui::kRealStartBox)->text(), QString("-.5"));
      QCOMPARE(Box(d, zelvar::ui::kColorFileBox)->text(), QString(" my colours.dat "));
      // The file box is disabled because mono is on.
      QVERIFY(!Box(d, zelvar::ui::kColorFileBox)->isEnabled());
      // Mono greys the swatch at the red level, 30, and ignores blue 200.
      QCOMPARE(ShownColor(Swatch(d)), QColor(30, 30, 30));
      // "Set" stores the disabled box's text verbatim.
      QTest::mouseClick(Button(d, zelvar::ui::kSetButton), Qt::LeftButton);
    });
    QCOMPARE(settings.colorFile, std::string(" my colours.dat "));
    QCOMPARE(settings.realStart, -0.5);
    QCOMPARE(settings.exponent, 6);
    // Set keeps blue 200 even though mono is on and the blue box is disabled.
    QCOMPARE(settings.backgroundBlue, 200.0);
  }

  void exponentNotOfferedSelectsNoButton() {
    RenderSettings settings;
    // 5 has no option button, so none of the four exponent buttons is checked, and the value comes
    // out of the dialog unchanged.
    settings.exponent = 5;
    WithDialog(settings, [](QDialog* d) {
      for (const char* name : {zelvar::ui::kExponent2Option, zelvar::ui::kExponent3Option,
                               zelvar::ui::kExponent4Option, zelvar::ui::kExponent6Option}) {
        QVERIFY2(!Option(d, name)->isChecked(), name);
      }
      // The other groups still show their own choices.
      QVERIFY(Option(d, zelvar::ui::kRepeat512Option)->isChecked());
      d->close();
    });
    QCOMPARE(settings.exponent, 5);
  }

  void setStoresTypedCoordinatesAndFileName() {
    RenderSettings settings;
    WithDialog(settings, [](QDialog* d) {
      // Texts the dialog must read: an exponent form, a word with no number, and a number with
      // spaces inside it.
      TypeInto(Box(d, zelvar::ui::kRealStartBox), "-2.5");
      TypeInto(Box(d, zelvar::ui::kRealEndBox), "1e0");
      TypeInto(Box(d, zelvar::ui::kImagStartBox), "nothing");
      TypeInto(Box(d, zelvar::ui::kImagEndBox), " 1 . 25");
      TypeInto(Box(d, zelvar::ui::kColorFileBox), "");
      QTest::mouseClick(Button(d, zelvar::ui::kSetButton), Qt::LeftButton);
    });
    QCOMPARE(settings.realStart, -2.5);
    QCOMPARE(settings.realEnd, 1.0);
    // "nothing" holds no number and stores 0.
    QCOMPARE(settings.imagStart, 0.0);
    // The spaces in " 1 . 25" are skipped, giving 1.25.
    QCOMPARE(settings.imagEnd, 1.25);
    // An emptied file box stores an empty name.
    QCOMPARE(settings.colorFile, std::string());
  }

  void aspectAdjustsRealRangeAndSetStoresIt() {
    RenderSettings settings;
    WithDialog(settings, [&](QDialog* d) {
      TypeInto(Box(d, zelvar::ui::kRealStartBox), "-2");
      TypeInto(Box(d, zelvar::ui::kRealEndBox), "0");
      TypeInto(Box(d, zelvar::ui::kImagStartBox), "-1");
      TypeInto(Box(d, zelvar::ui::kImagEndBox), "2");
      // Clicking Aspect stores the typed coordinates in the settings, as the checks before Set
      // show. It then rewrites the real boxes. The expected texts fit a real span of imaginary
      // span × 1024 / 768 around the old centre: 3 × 4 / 3 = 4 around -1 gives -3 and 1.
      QTest::mouseClick(Button(d, zelvar::ui::kAspectButton), Qt::LeftButton);
      // Aspect leaves the dialog open.
      QVERIFY(d->isVisible());
      QCOMPARE(Box(d, zelvar::ui::kRealStartBox)->text(), QString("-3"));
      // A non-negative adjusted number gets a leading space in place of a sign, so 1 shows as "
      // 1"; the imaginary boxes keep their typed text, so "2" has no space.
      QCOMPARE(Box(d, zelvar::ui::kRealEndBox)->text(), QString(" 1"));
      QCOMPARE(Box(d, zelvar::ui::kImagStartBox)->text(), QString("-1"));
      QCOMPARE(Box(d, zelvar::ui::kImagEndBox)->text(), QString("2"));
      // Stored as typed, not as adjusted, until "Set".
      QCOMPARE(settings.realStart, -2.0);
      QCOMPARE(settings.realEnd, 0.0);
      QCOMPARE(settings.imagStart, -1.0);
      QCOMPARE(settings.imagEnd, 2.0);
      QTest::mouseClick(Button(d, zelvar::ui::kSetButton), Qt::LeftButton);
    });
    // Set stores the adjusted range.
    QCOMPARE(settings.realStart, -3.0);
    QCOMPARE(settings.realEnd, 1.0);
  }

  void aspectThenCloseBoxKeepsTypedCoordinatesOnly() {
    RenderSettings settings;
    WithDialog(settings, [](QDialog* d) {
      TypeInto(Box(d, zelvar::ui::kRealStartBox), "-2");
      TypeInto(Box(d, zelvar::ui::kRealEndBox), "0");
      TypeInto(Box(d, zelvar::ui::kImagStartBox), "-1");
      TypeInto(Box(d, zelvar::ui::kImagEndBox), "2");
      TypeInto(Box(d, zelvar::ui::kColorFileBox), "OTHER.DAT");
      QTest::mouseClick(Button(d, zelvar::ui::kAspectButton), Qt::LeftButton);
      // After Aspect, the close box keeps the coordinates that Aspect stored from the typed texts,
      // not the adjusted ones shown, and it drops the file name that was only typed.
      d->close();
    });
    QCOMPARE(settings.realStart, -2.0);
    QCOMPARE(settings.realEnd, 0.0);
    QCOMPARE(settings.imagStart, -1.0);
    QCOMPARE(settings.imagEnd, 2.0);
    QCOMPARE(settings.colorFile, std::string("COLOR.DAT"));
  }

  void closeBoxDropsUnwrittenBoxes() {
    RenderSettings settings;
    WithDialog(settings, [](QDialog* d) {
      TypeInto(Box(d, zelvar::ui::kRealStartBox), "5");
      TypeInto(Box(d, zelvar::ui::kColorFileBox), "OTHER.DAT");
      // Without Set or Aspect, neither the typed coordinate nor the file name is stored.
      d->close();
    });
    QCOMPARE(settings.realStart, -1.255);
    QCOMPARE(settings.colorFile, std::string("COLOR.DAT"));
  }

  void optionButtonWritesAtOnce_data() {
    QTest::addColumn<QString>("button");
    // The expected exponent is carried in the column named jyou.
    QTest::addColumn<int>("jyou");
    QTest::addColumn<int>("maxRepeat");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // Each row clicks one button that is not a default; the other columns hold the defaults:
    // exponent 2, 511 repeats and 1024 x 768.
    QTest::newRow("z^3") << zelvar::ui::kExponent3Option << 3 << 511 << 1024 << 768;
    QTest::newRow("z^4") << zelvar::ui::kExponent4Option << 4 << 511 << 1024 << 768;
    QTest::newRow("z^6") << zelvar::ui::kExponent6Option << 6 << 511 << 1024 << 768;
    // The 256 option stores 255 repeats.
    QTest::newRow("256 stores 255") << zelvar::ui::kRepeat256Option << 2 << 255 << 1024 << 768;
    QTest::newRow("640x480") << zelvar::ui::kSize640Option << 2 << 511 << 640 << 480;
    QTest::newRow("800x600") << zelvar::ui::kSize800Option << 2 << 511 << 800 << 600;
    QTest::newRow("1280x960") << zelvar::ui::kSize1280Option << 2 << 511 << 1280 << 960;
  }

  void optionButtonWritesAtOnce() {
    QFETCH(QString, button);
    QFETCH(int, jyou);
    QFETCH(int, maxRepeat);
    QFETCH(int, width);
    QFETCH(int, height);
    RenderSettings settings;
    WithDialog(settings, [&](QDialog* d) {
      ClickIndicator(Option(d, qPrintable(button)));
      QVERIFY(Option(d, qPrintable(button))->isChecked());
      // Written before the dialog closes, so a run that resumes sees it.
      QCOMPARE(settings.exponent, jyou);
      QCOMPARE(settings.maxRepeat, maxRepeat);
      QCOMPARE(settings.width, width);
      QCOMPARE(settings.height, height);
      // The three groups are independent: the others keep their choice.
      const int checked = int(Option(d, zelvar::ui::kExponent2Option)->isChecked()) +
                          int(Option(d, zelvar::ui::kRepeat512Option)->isChecked()) +
                          int(Option(d, zelvar::ui::kSize1024Option)->isChecked());
      // Clicking one button unchecks only the default of its own group, so two of the three
      // defaults stay checked.
      QCOMPARE(checked, 2);
      d->close();
    });
    // The close box keeps option choices, because they were written when clicked.
    QCOMPARE(settings.exponent, jyou);
    QCOMPARE(settings.width, width);
    // The next opening shows the stored choice.
    WithDialog(settings, [&](QDialog* d) {
      // The reopened dialog shows the stored choice.
      QVERIFY(Option(d, qPrintable(button))->isChecked());
      d->close();
    });
  }

  void escapeAndEnterDoNotClose() {
    RenderSettings settings;
    WithDialog(settings, [](QDialog* d) {
      QLineEdit* res = Box(d, zelvar::ui::kRealStartBox);
      TypeInto(res, "7");
      // Escape and Return in a box, Return on Aspect, Enter on Set and Escape on the dialog must
      // all leave it open, with the text as typed.
      QTest::keyClick(res, Qt::Key_Escape);
      QTest::keyClick(res, Qt::Key_Return);
      QTest::keyClick(Button(d, zelvar::ui::kAspectButton), Qt::Key_Return);
      QTest::keyClick(Button(d, zelvar::ui::kSetButton), Qt::Key_Enter);
      QTest::keyClick(d, Qt::Key_Escape);
      QVERIFY(d->isVisible());
      QCOMPARE(res->text(), QString("7"));
      d->close();
    });
    // The typed 7 is never stored, because the dialog was closed with the close box.
    QCOMPARE(settings.realStart, -1.255);
  }

  void spacePressesFocusedSet() {
    RenderSettings settings;
    WithDialog(settings, [](QDialog* d) {
      // Tab moves from the focus widget of the active window.
      d->activateWindow();
      // Waits until the dialog is active, since Tab moves focus only within the active window.
      QVERIFY(QTest::qWaitForWindowActive(d));
      TypeInto(Box(d, zelvar::ui::kImagEndBox), "0.5");
      Box(d, zelvar::ui::kImagEndBox)->setFocus();
      // Tab from the last imaginary box lands on Set, the next stop in the tab order.
      QTest::keyClick(Box(d, zelvar::ui::kImagEndBox), Qt::Key_Tab);
      QCOMPARE(d->focusWidget(), static_cast<QWidget*>(Button(d, zelvar::ui::kSetButton)));
      // Space on the focused Set presses it, which stores the typed 0.5 and closes the dialog.
      QTest::keyClick(Button(d, zelvar::ui::kSetButton), Qt::Key_Space);
    });
    QCOMPARE(settings.imagEnd, 0.5);
  }

  // "B/W" greys three boxes; their text stays readable: the darkest text
  // pixel against the grey background has a contrast of at least 4.5 : 1.
  void disabledBoxesStayLegible() {
    RenderSettings settings;
    // With mono on from the start, the three boxes are disabled as soon as the dialog opens.
    settings.mono = true;
    WithDialog(settings, [](QDialog* d) {
      for (const char* name : {zelvar::ui::kColorFileBox, zelvar::ui::kBackgroundGreenBox,
                               zelvar::ui::kBackgroundBlueBox}) {
        QLineEdit* box = Box(d, name);
        QVERIFY2(!box->isEnabled(), name);
        // Grabs the box as painted, so its pixels can be counted.
        const QImage shown = box->grab().toImage();
        // The background is the colour of most pixels; the text's own
        // colour is that of its darkest (fully covered) pixels.
        QHash<QRgb, int> counts;
        QColor darkest = Qt::white;
        for (int y = 0; y < shown.height(); ++y) {
          for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            ++counts[c.rgb()];
            // qGray ranks pixels by weighted brightness; the minimum is taken as the text's
            // colour.
            if (qGray(c.rgb()) < qGray(darkest.rgb())) darkest = c;
          }
        }
        // The loop below keeps the most frequent colour; counts.value gives 0 for a key that was
        // never counted.
        QRgb background = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
          if (it.value() > counts.value(background)) background = it.key();
        }
        QCOMPARE(QColor(background), QColor(192, 192, 192));
        const double contrast = ContrastRatio(QColor(background), darkest);
        QVERIFY2(contrast >= 4.5,
                 qPrintable(QString("%1: text %2 on %3, contrast %4")
                                .arg(name, darkest.name(), QColor(background).name())
                                .arg(contrast)));
      }
      d->close();
    });
  }

  // A number longer than its box shows its sign and first digits, after the
  // opening and after "Aspect ADJ".
  void longNumbersShowTheirBeginning() {
    RenderSettings settings;
    // A value whose 15-digit text is wider than the box, so the box has to scroll.
    settings.realStart = -1.25533333333333;
    WithDialog(settings, [](QDialog* d) {
      QLineEdit* start = Box(d, zelvar::ui::kRealStartBox);
      // The text shows 15 significant digits of the value that was set.
      QCOMPARE(start->text(), QString("-1.25533333333333"));
      QVERIFY(start->fontMetrics().horizontalAdvance(start->text()) > start->width());
      // After opening, the box shows the sign and first digits, not the end of the text.
      QVERIFY(ShowsItsBeginning(start));

      TypeInto(start, "-1.255");
      TypeInto(Box(d, zelvar::ui::kRealEndBox), "-1.253");
      TypeInto(Box(d, zelvar::ui::kImagStartBox), "0.0237");
      TypeInto(Box(d, zelvar::ui::kImagEndBox), "0.0257");
      // With these texts the expected start fits a real span of 0.002 × 1024 / 768 ≈ 0.0026667
      // around -1.254, which gives -1.2553333… and is again too long for the box.
      QTest::mouseClick(Button(d, zelvar::ui::kAspectButton), Qt::LeftButton);
      QCOMPARE(start->text(), QString("-1.25533333333333"));
      QVERIFY(ShowsItsBeginning(start));
      QVERIFY(ShowsItsBeginning(Box(d, zelvar::ui::kRealEndBox)));
      d->close();
    });
  }

  // Tab stops once at each option group, on its selected button, in a fresh
  // dialog and after another button was chosen; Shift+Tab goes back the same
  // way.
  void tabLandsOnTheSelectedButtonOfAGroup() {
    RenderSettings settings;
    WithDialog(settings, [](QDialog* d) {
      d->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(d));
      // Each group takes one stop, on its checked button. With exponent 2 checked, the exponent 4
      // and 6 buttons, which sit later in the tab order, add no stop of their own. The walk ends
      // back at the first box.
      const QStringList expected = {zelvar::ui::kRealStartBox,      zelvar::ui::kRealEndBox,
                                    zelvar::ui::kImagStartBox,      zelvar::ui::kImagEndBox,
                                    zelvar::ui::kSetButton,         zelvar::ui::kExponent2Option,
                                    zelvar::ui::kColorFileBox,      zelvar::ui::kSize1024Option,
                                    zelvar::ui::kRepeat512Option,   zelvar::ui::kAspectButton,
                                    zelvar::ui::kBackgroundRedBox,  zelvar::ui::kBackgroundGreenBox,
                                    zelvar::ui::kBackgroundBlueBox, zelvar::ui::kMonoCheck,
                                    zelvar::ui::kRealStartBox};
      // expected.size() - 1 presses visit all 15 names and return to the start.
      QCOMPARE(TabWalk(d, Qt::Key_Tab, expected.size() - 1), expected);
      QStringList backwards = expected;
      std::reverse(backwards.begin(), backwards.end());
      // Shift+Tab from the start retraces the walk in reverse.
      QCOMPARE(TabWalk(d, Qt::Key_Backtab, expected.size() - 1), backwards);

      ClickIndicator(Option(d, zelvar::ui::kSize1280Option));
      ClickIndicator(Option(d, zelvar::ui::kRepeat256Option));
      ClickIndicator(Option(d, zelvar::ui::kExponent6Option));
      // Focus goes back to the first box so that the walk starts from the same place.
      Box(d, zelvar::ui::kRealStartBox)->setFocus();
      // The exponent group's stop follows its checked button: it moves from after Set to after the
      // blue box once exponent 6 is chosen, while size and repeat keep their places.
      QCOMPARE(
          TabWalk(d, Qt::Key_Tab, 14),
          QStringList({zelvar::ui::kRealStartBox, zelvar::ui::kRealEndBox,
                       zelvar::ui::kImagStartBox, zelvar::ui::kImagEndBox, zelvar::ui::kSetButton,
                       zelvar::ui::kColorFileBox, zelvar::ui::kSize1280Option,
                       zelvar::ui::kRepeat256Option, zelvar::ui::kAspectButton,
                       zelvar::ui::kBackgroundRedBox, zelvar::ui::kBackgroundGreenBox,
                       zelvar::ui::kBackgroundBlueBox, zelvar::ui::kExponent6Option,
                       zelvar::ui::kMonoCheck, zelvar::ui::kRealStartBox}));
      d->close();
    });
  }

  // Within a group the arrow keys move the selection, and the setting with
  // it, in each of the three groups.
  void arrowKeysMoveWithinAGroup() {
    RenderSettings settings;
    WithDialog(settings, [&settings](QDialog* d) {
      d->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(d));
      Option(d, zelvar::ui::kSize1024Option)->setFocus();
      // Left from size 1024 moves to 640, checks it and stores its width at once.
      QTest::keyClick(Option(d, zelvar::ui::kSize1024Option), Qt::Key_Left);
      QCOMPARE(d->focusWidget()->objectName(), QString(zelvar::ui::kSize640Option));
      QVERIFY(Option(d, zelvar::ui::kSize640Option)->isChecked());
      QCOMPARE(settings.width, 640);
      // Down from 640 moves to 800 and stores its height, 600.
      QTest::keyClick(d->focusWidget(), Qt::Key_Down);
      QCOMPARE(d->focusWidget()->objectName(), QString(zelvar::ui::kSize800Option));
      QCOMPARE(settings.height, 600);

      Option(d, zelvar::ui::kRepeat512Option)->setFocus();
      // Right from 512 repeats moves to 256, which stores 255.
      QTest::keyClick(Option(d, zelvar::ui::kRepeat512Option), Qt::Key_Right);
      QCOMPARE(d->focusWidget()->objectName(), QString(zelvar::ui::kRepeat256Option));
      QCOMPARE(settings.maxRepeat, 255);

      Option(d, zelvar::ui::kExponent2Option)->setFocus();
      QTest::keyClick(Option(d, zelvar::ui::kExponent2Option), Qt::Key_Right);
      QCOMPARE(d->focusWidget()->objectName(), QString(zelvar::ui::kExponent3Option));
      QCOMPARE(settings.exponent, 3);
      d->close();
    });
  }

  // A double view's boxes show 15 digits; a deep view's boxes show its
  // edge texts whole, from their beginning, in boxes of the usual size, and
  // Set reads them back exactly; a long text typed into a box is kept as
  // typed.
  void deepViewsShowAndKeepTheirDigits() {
    RenderSettings shallow;
    // -1/3 as a double is shown with 15 significant digits and no leading zero.
    shallow.realStart = -1.0 / 3;
    WithDialog(shallow, [](QDialog* d) {
      QCOMPARE(Box(d, zelvar::ui::kRealStartBox)->text(), QString("-.333333333333333"));
      // reject() closes this dialog; nothing is checked afterwards.
      d->reject();
    });

    zelvar::View view;
    const std::array<std::string, 4> edges = {
        "-0.50629445819588922204047510099703515174147644279672614603",
        "-0.50629445819588922204047510099703515174147644279661272153",
        "0.683991968089373019217512104286088610184911491229041075565",
        "0.683991968089373019217512104286088610184911491229032568727"};
    // Edge texts with far more digits than a double holds make a deep view; SettingsOf gives the
    // settings the dialog opens on.
    zelvar::SetEdgeTexts(&view, edges);
    RenderSettings deep = zelvar::SettingsOf(view);
    const RenderSettings before = deep;
    WithDialog(deep, [&](QDialog* d) {
      const char* names[4] = {zelvar::ui::kRealStartBox, zelvar::ui::kRealEndBox,
                              zelvar::ui::kImagStartBox, zelvar::ui::kImagEndBox};
      for (int i = 0; i < 4; ++i) {
        QLineEdit* box = Box(d, names[i]);
        // Each box shows its edge text whole.
        QCOMPARE(box->text().toStdString(), edges[static_cast<std::size_t>(i)]);
        QVERIFY(ShowsItsBeginning(box));
      }
      // The box keeps its usual geometry; only the text scrolls.
      QCOMPARE(Box(d, zelvar::ui::kRealStartBox)->geometry(), QRect(208, 8, 81, 18));
      QTest::mouseClick(Button(d, zelvar::ui::kSetButton), Qt::LeftButton);
    });
    // Set with unchanged texts leaves every setting equal to its earlier value, so reading the
    // texts back loses no digit.
    QVERIFY(deep == before);

    // The first edge text with one more digit at the end.
    const std::string typed = "-0.506294458195889222040475100997035151741476442796726146031";
    WithDialog(deep, [&](QDialog* d) {
      TypeInto(Box(d, zelvar::ui::kRealStartBox), QString::fromStdString(typed));
      QTest::mouseClick(Button(d, zelvar::ui::kSetButton), Qt::LeftButton);
    });
    // The typed text is stored verbatim in the precise settings, and the other edges keep their
    // texts.
    QCOMPARE(deep.precise.realStart, typed);
    QCOMPARE(deep.precise.realEnd, edges[1]);
    QCOMPARE(deep.precise.imagEnd, edges[3]);
    // The double field holds the typed value rounded to a double.
    QCOMPARE(deep.realStart, -0.5062944581958892);
  }
};

QTEST_MAIN(CoordinateDialogTest)
#include "test_coordinate_dialog.moc"
