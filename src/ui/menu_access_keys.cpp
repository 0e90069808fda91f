#include "ui/menu_access_keys.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenuBar>

namespace zelvar::ui {

namespace {

// Watches the menu bar while it is in its keyboard mode, which Alt pressed
// and released on its own starts: it then has the focus and an item
// highlighted (Esc ends the mode and clears the highlight).
class CommandAfterAlt : public QObject {
 public:
  explicit CommandAfterAlt(QMenuBar* menuBar) : QObject(menuBar), menuBar_(menuBar) {
    menuBar->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != menuBar_ || event->type() != QEvent::KeyPress || !menuBar_->hasFocus() ||
        menuBar_->activeAction() == nullptr) {
      return QObject::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) return false;
    QAction* command = CommandFor(key->key());
    if (command == nullptr) return false;
    // Leave the menu bar's keyboard mode first, as Esc does, so that the
    // focus is back where it was before Alt; the command then runs from the
    // event loop, as a click on it would.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(menuBar_, &escape);
    QMetaObject::invokeMethod(command, &QAction::trigger, Qt::QueuedConnection);
    return true;
  }

 private:
  // The command without a submenu whose access key is `key`, when it is the
  // only item of the menu bar with that access key.
  QAction* CommandFor(int key) const {
    const QKeySequence typed(QKeyCombination(Qt::AltModifier, Qt::Key(key)));
    QAction* found = nullptr;
    int matches = 0;
    for (QAction* action : menuBar_->actions()) {
      if (!action->isVisible() || QKeySequence::mnemonic(action->text()) != typed) continue;
      ++matches;
      if (action->menu() == nullptr && action->isEnabled()) found = action;
    }
    return matches == 1 ? found : nullptr;
  }

  QMenuBar* menuBar_;
};

}  // namespace

void ChooseCommandsAfterAlt(QMenuBar* menuBar) {
  new CommandAfterAlt(menuBar);
}

}  // namespace zelvar::ui
