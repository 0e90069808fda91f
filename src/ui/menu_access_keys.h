// Access keys of the menu bar typed the way the program's users are used to:
// Alt pressed and released on its own, then the letter.
#pragma once

class QMenuBar;

namespace zelvar::ui {

/// Makes Alt, then a letter, choose the menu bar's commands that have no
/// submenu (such as "Run(&R)") as Alt+letter does. Qt's menu bar already
/// opens a submenu that way; a command without one it would only highlight.
/// The filter lives as long as `menuBar`.
void ChooseCommandsAfterAlt(QMenuBar* menuBar);

}  // namespace zelvar::ui
