#include "ui/version_dialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

#include "base/version.h"
#include "ui/dialogs.h"
#include "ui/object_names.h"
#include "ui/program_look.h"
#include "ui/twips_layout.h"
#include "ui/window_placement.h"

namespace zelvar::ui {

QString VersionDialog::VersionLine() {
  return QStringLiteral("Zelvar.exe Ver:%1   8-Sep-2006").arg(QLatin1String(kReleaseLabel));
}

VersionDialog::VersionDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(kVersionDialogName);
  setWindowTitle("Version information");
  // An ordinary frame: minimise and maximise boxes beside the close box.
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setFont(ProgramFont(9));
  // The layout is fixed: a fixed size, so that maximising cannot turn the
  // dialog into a large empty surface.
  setFixedSize(TwipsRect(0, 0, 4800, 1485).size());

  auto* picture = new QLabel(this);
  picture->setObjectName(kPictureName);
  picture->setGeometry(TwipsRect(120, 120, 495, 495));
  picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  picture->setPixmap(QPixmap::fromImage(ProgramIconImage()));

  auto* version = new QLabel(VersionLine(), this);
  version->setObjectName(kVersionLabel);
  version->setGeometry(TwipsRect(840, 120, 3855, 255));
  version->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  version->setFont(ProgramFont(12));

  auto* credit = new QLabel(kCreditLine, this);
  credit->setObjectName(kVersionCreditLabel);
  credit->setGeometry(TwipsRect(840, 480, 3855, 255));
  credit->setAlignment(Qt::AlignRight | Qt::AlignTop);
  credit->setFont(ProgramFont(12));

  auto* ok = new QPushButton("OK", this);
  ok->setObjectName(kVersionOkButton);
  ok->setGeometry(TwipsRect(2040, 960, 735, 375));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  // The only control that takes focus, so it holds it from the start.
  ok->setFocus();
}

void VersionDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    QWidget::keyPressEvent(event);
    return;
  }
  QDialog::keyPressEvent(event);
}

void VersionDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) CentreOnScreen(this);
}

void ShowVersionDialog(QWidget* parent) {
  // Watched for the same reason as the other dialogs: a parent that goes
  // away during exec() takes the dialog with it.
  QPointer<VersionDialog> dialog = new VersionDialog(parent);
  dialog->exec();
  delete dialog;
}

}  // namespace zelvar::ui
