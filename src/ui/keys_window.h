// KeysWindow: the small window that F1 opens beside the main window, listing
// what the mouse and the keys do on the picture, so that they can be found
// from inside the program. It is not modal: the picture stays usable while
// it is open. The Help menu is not involved.
#pragma once

#include <QDialog>
#include <QString>
#include <vector>

namespace zelvar::ui {

/// The objectNames of the main window's F1 action, of the window, and of
/// its list and its button.
inline constexpr char kKeysActionName[] = "keys";
inline constexpr char kKeysWindowName[] = "frmKeys";
inline constexpr char kKeysListName[] = "lblKeys";
inline constexpr char kKeysCloseName[] = "cmdKeysClose";

/// One line of the list: what to press, and what it does.
struct KeyHelpLine {
  QString keys;
  QString action;
};

/// The lines the window shows, in order.
std::vector<KeyHelpLine> KeyHelpLines();

class KeysWindow : public QDialog {
  Q_OBJECT

 public:
  /// The caption.
  static constexpr const char* kCaption = "Mouse and keys";

  explicit KeysWindow(QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;
};

/// Shows `owner`'s keys window and brings it to the front: the one already
/// open, or a new one (centred) when there is none. The window belongs to
/// `owner` and is deleted when it closes.
void ShowKeysWindow(QWidget* owner);

}  // namespace zelvar::ui
