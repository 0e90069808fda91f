/*
 * Implements the dialog helpers. DriveDialog wraps a test step in a handler given to
 * WhenModalShown; that handler checks the modal window's type and name, then runs the step inside
 * the dialog's own event loop. The other three helpers each act on one widget, through Qt Test
 * input events or a grab of what it paints.
 */
#include "support/dialog_driver.h"

#include <QAbstractButton>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QTest>

#include "support/modal.h"

namespace zelvar::test {

std::shared_ptr<bool> DriveDialog(const char* objectName, std::function<void(QDialog*)> step,
                                  QWidget* except) {
  // Shared with the handler, so the caller can read it after the dialog's exec() has returned.
  auto ran = std::make_shared<bool>(false);
  const QString expected = objectName != nullptr ? QString(objectName) : QString();
  WhenModalShown(
      [ran, expected, step = std::move(step)](QWidget* modal) {
        // QPointer turns null if the step deletes the dialog, and the check after the step relies
        // on that.
        QPointer<QDialog> dialog = qobject_cast<QDialog*>(modal);
        if (dialog == nullptr) {
          QTest::qFail("the modal window is not a dialog", __FILE__, __LINE__);
          return;
        }
        if (!expected.isEmpty() && dialog->objectName() != expected) {
          const QByteArray what =
              ("expected dialog " + expected + ", got " + dialog->objectName()).toUtf8();
          QTest::qFail(what.constData(), __FILE__, __LINE__);
          // A dialog with the wrong name is rejected so that its exec() returns instead of
          // blocking the test.
          dialog->done(QDialog::Rejected);
          return;
        }
        step(dialog);
        *ran = true;
        if (QTest::currentTestFailed() && dialog != nullptr && dialog->isVisible()) {
          dialog->done(QDialog::Rejected);
        }
      },
      except);
  return ran;
}

void TypeInto(QLineEdit* box, const QString& text) {
  // Ctrl+A selects the whole text, so the typed keys replace it.
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  if (text.isEmpty()) {
    QTest::keyClick(box, Qt::Key_Backspace);
  } else {
    QTest::keyClicks(box, text);
  }
}

void ClickIndicator(QAbstractButton* button) {
  // x = 5 aims at the indicator on the left edge, halfway down.
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, button->height() / 2));
}

QColor ShownColor(QWidget* widget) {
  const QImage image = widget->grab().toImage();
  return image.pixelColor(image.width() / 2, image.height() / 2);
}

}  // namespace zelvar::test
