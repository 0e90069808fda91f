/*
 * Builds the F1 help window. KeyHelpLines supplies the rows, and the constructor renders them as
 * one rich-text table in a label, with a default Close button, in a grid fixed at the size it
 * needs. showEvent centres the window when the program shows it. ShowKeysWindow reuses the owner's
 * open window or creates a new one that is deleted when it closes.
 */
#include "ui/keys_window.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

#include "ui/program_look.h"
#include "ui/window_placement.h"

namespace zelvar::ui {

// The list is built afresh on each call, and its order is the order on screen.
std::vector<KeyHelpLine> KeyHelpLines() {
  return {
      {"Drag with the left button", "Zoom box: its inside becomes the new view"},
      {"Esc during the drag", "Cancel the zoom box"},
      {"Wheel away from you", "Halve the view around the pointer"},
      {"Wheel towards you", "Double the view around the pointer"},
      {"Backspace or Alt+Left", "Back to the previous view"},
      {"Alt+Right", "Forward again"},
      {"Home", "The default view"},
      {"Ctrl+Up", "Double the repetition limit"},
      {"Ctrl+Down", "Halve the repetition limit"},
      {"P", "Next palette: the built-in gradients, then the colour data file"},
      {"S", "Smooth colouring on or off"},
      {"Shift over the picture", "Show C under the pointer and the limit"},
      {"J over the picture", "Julia set of C under the pointer; J again: back"},
      {"Ctrl+C", "Copy the view as text"},
      {"Ctrl+V", "Paint the view copied as text"},
      {"Drop a PNG or view file", "Paint the view it holds"},
      {"F1", "This list"},
  };
}

KeysWindow::KeysWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(kKeysWindowName);
  setWindowTitle(kCaption);
  // A close box only: the window has one size.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFont(ProgramFont(9));

  // One label holds the whole list as a two-column table, so that the
  // columns line up in any font.
  QString table = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\">");
  // Both texts are HTML-escaped so that a "<" or "&" in a key name shows as text, not markup. The
  // empty 12-pixel cell is the gap between the two columns.
  for (const KeyHelpLine& line : KeyHelpLines()) {
    table += QStringLiteral("<tr><td><b>%1</b></td><td width=\"12\"></td><td>%2</td></tr>")
                 .arg(line.keys.toHtmlEscaped(), line.action.toHtmlEscaped());
  }
  table += QStringLiteral("</table>");
  auto* list = new QLabel(table, this);
  list->setObjectName(kKeysListName);
  list->setTextFormat(Qt::RichText);

  auto* close = new QPushButton(tr("Close"), this);
  close->setObjectName(kKeysCloseName);
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QGridLayout(this);
  layout->addWidget(list, 0, 0, 1, 3);
  layout->addWidget(close, 1, 1);
  // The size the list needs, and no other: nothing would fill a larger
  // window, and maximising it would only show an empty surface.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Close is both focused and default, so Enter closes the window at once.
  close->setFocus();
}

void KeysWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only shows that the program asks for centre the window. A spontaneous show sent by the window
  // system, such as a restore from minimised, leaves the window where the user put it.
  if (!event->spontaneous()) CentreOnScreen(this);
}

void ShowKeysWindow(QWidget* owner) {
  // A second F1 finds the open window by its objectName among the owner's direct children and
  // raises it. After a close, WA_DeleteOnClose has removed it, so the next call builds a new one.
  auto* window = owner->findChild<KeysWindow*>(kKeysWindowName, Qt::FindDirectChildrenOnly);
  if (window == nullptr) {
    window = new KeysWindow(owner);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
  }
  window->raise();
  window->activateWindow();
}

}  // namespace zelvar::ui
